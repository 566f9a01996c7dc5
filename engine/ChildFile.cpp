/*
 * Joins child paths byte by byte and looks for a file name that is still free. The plain stem and
 * suffix are tried first; only when that file exists is the stem split into a prefix and a number,
 * which then counts up until a candidate is missing on disk. Nothing is created or reserved, so a
 * name is free only as of the check.
 */
#include "ChildFile.h"

#include "Utf8Text.h"

#include <cstring>
#include <string>

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    // strchr also finds the terminating zero, so without the first test a zero byte would count as
    // white space.
    return c != 0 && std::strchr(" \t\n\r\f\v", c) != nullptr;
}

// What comes before the number, and the number to count on from.
struct Numbering
{
    juce::String prefix;
    int last = 1;
    bool inBrackets = false;
};

// A stem that ends in ")" is numbered in brackets; one that ends in "(digits)" counts on from them.
Numbering numberingOf(const juce::String& stem)
{
    const auto* bytes = stem.toRawUTF8();
    auto end = std::strlen(bytes);
    // Trailing spaces are passed over only to find the bracket: "Kick (2) " goes on as "Kick (3)",
    // but a stem without one keeps them.
    while (end > 0 && isSpace(bytes[end - 1]))
        --end;
    if (end == 0 || bytes[end - 1] != ')')
        return {stem};

    const auto* open = std::strrchr(bytes, '(');
    const auto* close = std::strrchr(bytes, ')');
    if (open == nullptr || close < open)
        return {stem, 1, true};
    // Brackets around other text stay in the prefix: "Kick (ZUB)" goes on as "Kick (ZUB)(2)".
    for (const auto* p = open + 1; p < close; ++p)
        if (!isDigit(*p))
            return {stem, 1, true};

    const auto digits = Utf8Text::fromBytes(open + 1, close);
    return {Utf8Text::fromBytes(bytes, open), digits.getIntValue(), true};
}
} // namespace

namespace ChildFile
{
juce::File named(const juce::File& folder, const juce::String& name)
{
    const auto* folderBytes = folder.getFullPathName().toRawUTF8();
    const auto* nameBytes = name.toRawUTF8();
    const auto folderSize = std::strlen(folderBytes);
    const auto nameSize = std::strlen(nameBytes);

    std::string path;
    path.reserve(folderSize + 1 + nameSize);
    path.append(folderBytes, folderSize);
    // "/" ends in its separator already.
    if (folderSize == 0 || folderBytes[folderSize - 1] != '/')
        path += '/';
    path.append(nameBytes, nameSize);
    return juce::File::createFileWithoutCheckingPath(
        Utf8Text::fromBytes(path.data(), path.data() + path.size()));
}

juce::File nonexistent(const juce::File& folder, const juce::String& stem, const juce::String& suffix)
{
    auto file = named(folder, stem + suffix);
    if (!file.exists())
        return file;

    const auto numbering = numberingOf(stem);
    const auto* prefix = numbering.prefix.toRawUTF8();
    const auto prefixBytes = std::strlen(prefix);
    // The underscore keeps the counter apart from the stem's own digits: "Kick1" becomes
    // "Kick1_2", not "Kick12".
    const bool endsInDigit = prefixBytes > 0 && isDigit(prefix[prefixBytes - 1]);
    for (int number = numbering.last + 1;; ++number)
    {
        auto name = numbering.prefix;
        if (numbering.inBrackets)
            name << '(' << number << ')';
        else
            name << (endsInDigit ? "_" : "") << number;
        file = named(folder, name + suffix);
        if (!file.exists())
            return file;
    }
}
} // namespace ChildFile
