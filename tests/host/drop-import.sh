#!/usr/bin/env bash
# Drops a kick file onto the standalone program's window through XDND, as a file manager does, and
# checks that the kick lands in User Kicks unchanged.
#   drop-import.sh ZUB-PROGRAM XDND-SOURCE KICK-GENERATOR
set -euo pipefail
program="$1"
source_tool="$2"
generator="$3"
. "$(dirname "${BASH_SOURCE[0]}")/zub-under-x.sh"

"$generator" "$work/generated" || fail "the kick generator failed"
generated="$(find "$work/generated" -name '*.wav' | sort | head -n 1)"
[[ -n "$generated" ]] || fail "the generator wrote no kick"
# A name that needs escaping in a file URL.
kick="$work/dropped #1/My Kick (50% up).wav"
mkdir -p "$(dirname "$kick")"
cp "$generated" "$kick"

start_zub "$program"
read -r drop_x drop_y < <(panel_point 200 424)
"$source_tool" "$zub_window" $((drop_x - zub_x)) $((drop_y - zub_y)) "$kick" ||
    fail "the drag source reported status $?"

landed="$home/.config/Quarrow/ZUB/User Kicks/My Kick (50% up).wav"
for _ in $(seq 1 100); do
    cmp -s "$kick" "$landed" 2>/dev/null && break
    sleep 0.1
done
[[ -f "$landed" ]] || fail "the dropped kick did not land in User Kicks: $(ls -R "$home/.config" 2>&1)"
cmp -s "$kick" "$landed" || fail "the kick in User Kicks differs from the dropped file"
zub_still_running
echo "dropped kick landed in User Kicks"
