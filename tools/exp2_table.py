#!/usr/bin/env python3
"""Writes engine/Exp2Table.h: for i = 0..127, 2^(i/128) rounded to a double (stored less i << 45,
so that adding the integer part of the exponent shifted the same way gives the scale) and the
relative error of that rounding, rounded to a double. Computed with 80-digit decimals; the output
is the same on every run and is committed, so this is run by hand."""
import pathlib
import struct
from decimal import Decimal, getcontext

getcontext().prec = 80
entries = 128
ln2 = Decimal(2).ln()


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


cells = []
for i in range(entries):
    exact = (ln2 * i / entries).exp()
    scale = float(exact)
    tail = float((exact - Decimal(scale)) / Decimal(scale))
    cells.append("{0x%016x, 0x%016x}," % (bits(tail), (bits(scale) - (i << 45)) % (1 << 64)))
# Two entries a line, as the project's clang-format lays them out.
rows = ["    " + " ".join(cells[i : i + 2]) for i in range(0, entries, 2)]

header = """#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Written by tools/exp2_table.py. Entry i: the bits of the relative error of 2^(i/128) rounded to
// a double, and the bits of that double less i << 45.
namespace Exp2Table
{
struct Entry
{
    std::uint64_t tail;
    std::uint64_t scaleBits;
};

inline constexpr std::size_t size = %d;

inline constexpr std::array<Entry, size> entries{{
%s
}};
} // namespace Exp2Table
""" % (entries, "\n".join(rows))

out = pathlib.Path(__file__).resolve().parent.parent / "engine" / "Exp2Table.h"
out.write_text(header)
