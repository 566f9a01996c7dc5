#include "BoundedXmlReader.h"

#include "KickFileReader.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace
{
constexpr size_t perUserFileBytes = 64 << 20;
constexpr int perUserFileDepth = 32;
// The copying one attribute value may cost the parser. A path of 4095 bytes, every character of
// it written as a reference, copies 2 MiB as it is read; four times that leaves room for any value
// we write, while a million "&lt;" in one value would copy 125 GB.
constexpr size_t valueCopyBudget = 8 << 20;
// The framework rounds every string buffer up to a multiple of this.
constexpr size_t stringGranule = 4;
constexpr int maxHexDigits = 8;
constexpr int maxDecimalDigits = 12;

using Text = juce::String::CharPointerType;

// The parser's name characters, so that the scan and the parse end a name at the same place.
bool isNameCharacter(juce::juce_wchar c)
{
    if (c < 160)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    return juce::CharacterFunctions::isLetterOrDigit(c);
}

// An attribute value as the framework's string holds it while the parser reads it: each
// reference, and each run of plain characters between references, is appended on its own, and
// an append that does not fit the buffer makes one just large enough and copies the old one.
class GrowingValue
{
public:
    // False once the copying is over the budget.
    bool append(size_t bytes)
    {
        if (bytes == 0)
            return true;
        const auto needed = length + bytes + 1; // with the terminating zero
        if (capacity == 0)
        {
            capacity = roundUp(needed);
        }
        else if (needed > capacity)
        {
            copied += capacity;
            capacity = roundUp(needed);
        }
        length += bytes;
        return copied <= valueCopyBudget;
    }

private:
    static size_t roundUp(size_t bytes)
    {
        return (bytes + stringGranule - 1) / stringGranule * stringGranule;
    }

    size_t length = 0;
    size_t capacity = 0;
    size_t copied = 0;
};

// Walks the text the way the framework's parser does, without recursion, and refuses it at the
// first thing that parser would fail on, read differently, or be hurt by. A DTD, like every "<!"
// but a comment or a CDATA section, starts no element and is refused. Everything after the
// document element is ignored, as the parser ignores it.
class Scan
{
public:
    Scan(Text text, const BoundedXmlReader::Limits& limitsToUse) : p(text), limits(limitsToUse) {}

    bool isSafe()
    {
        if (!skipSpace() || *p != '<' || !element())
            return false;

        while (depth > 0)
        {
            if (!skipSpace() || p.isEmpty())
                return false;
            if (*p != '<')
            {
                if (!characters())
                    return false;
            }
            else if (p[1] == '/')
            {
                const int end = p.indexOf(static_cast<juce::juce_wchar>('>'));
                if (end < 0)
                    return false;
                p += end + 1;
                --depth;
            }
            else if (p[1] == '!' && (p + 2).compareUpTo(juce::CharPointer_ASCII("[CDATA["), 7) == 0)
            {
                p += 9;
                if (!skipPast("]]>"))
                    return false;
            }
            else if (!element())
            {
                return false;
            }
        }
        return true;
    }

private:
    bool atComment() const { return *p == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-'; }

    bool skipComment()
    {
        p += 4;
        return skipPast("-->");
    }

    // White space, comments and processing instructions; false when one of those never ends.
    bool skipSpace()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (atComment())
            {
                if (!skipComment())
                    return false;
            }
            else if (*p == '<' && p[1] == '?')
            {
                p += 2;
                if (!skipPast("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool skipPast(const char* terminator)
    {
        const int at = p.indexOf(juce::CharPointer_ASCII(terminator));
        if (at < 0)
            return false;
        p += at + static_cast<int>(std::strlen(terminator));
        return true;
    }

    bool skipName()
    {
        const auto start = p.getAddress();
        while (isNameCharacter(*p))
            ++p;
        names.emplace(start, static_cast<size_t>(p.getAddress() - start));
        return names.size() <= static_cast<size_t>(limits.maxDistinctNames);
    }

    // From the "<" of a start tag to its end; an element that holds content deepens the scan.
    bool element()
    {
        ++p;
        if (!isNameCharacter(*p) && (!skipSpace() || !isNameCharacter(*p)))
            return false;
        if (!skipName() || ++elements > limits.maxElements)
            return false;

        for (;;)
        {
            if (!skipSpace())
                return false;
            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                return ++depth <= limits.maxDepth;
            }
            if (!isNameCharacter(*p) || !skipName() || !skipSpace() || *p != '=')
                return false;
            ++p;
            // Without a quote the parser would end the element silently and read on as content.
            if (!skipSpace() || (*p != '"' && *p != '\'') || ++attributes > limits.maxAttributes ||
                !attributeValue())
                return false;
        }
    }

    bool attributeValue()
    {
        const auto quote = p.getAndAdvance();
        GrowingValue value;
        auto run = p.getAddress();
        while (*p != quote)
        {
            if (*p != '&')
            {
                if (p.isEmpty())
                    return false;
                ++p;
                continue;
            }
            if (!value.append(bytesSince(run)))
                return false;
            const auto decoded = reference();
            if (!decoded.has_value() || !value.append(*decoded))
                return false;
            run = p.getAddress();
        }

        const bool withinBudget = value.append(bytesSince(run));
        ++p;
        return withinBudget;
    }

    size_t bytesSince(const char* start) const { return static_cast<size_t>(p.getAddress() - start); }

    // Text up to the next tag; comments inside it are skipped as the parser skips them.
    bool characters()
    {
        for (;;)
        {
            if (atComment())
            {
                if (!skipComment())
                    return false;
            }
            else if (*p == '<')
            {
                return true;
            }
            else if (!step())
            {
                return false;
            }
        }
    }

    // Past one character or one whole reference; false at the end of the text.
    bool step()
    {
        if (*p == '&')
            return reference().has_value();
        if (p.isEmpty())
            return false;
        ++p;
        return true;
    }

    // Only the predefined entities and character references: with no DTD the parser takes any
    // other name up to the next ";" as text to read again, across quotes and tags. The bytes of
    // what it stands for, as the parser appends it.
    std::optional<size_t> reference()
    {
        ++p;
        if (*p == '#')
            return characterReference();
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const auto length = static_cast<int>(std::strlen(name));
            if (p.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), length) == 0)
            {
                p += length;
                return 1;
            }
        }
        return {};
    }

    // From the "#" on.
    std::optional<size_t> characterReference()
    {
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        juce::int64 value = 0;
        int digits = 0;
        for (; *p != ';'; ++p)
        {
            const auto c = *p;
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue(c)
                                  : (c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1);
            if (digit < 0 || ++digits > (hex ? maxHexDigits : maxDecimalDigits))
                return {};
            value = value * (hex ? 16 : 10) + digit;
        }
        // The framework's writer escapes every character past ASCII, also those that a name which
        // is not UTF-8 decodes to beyond Unicode, and its parser reads them back alike. It keeps
        // the low 32 bits of the number, and appends nothing for a zero.
        ++p;
        if (value <= 0)
            return {};
        const auto character = static_cast<juce::juce_wchar>(static_cast<juce::uint32>(value));
        return character == 0 ? 0 : juce::CharPointer_UTF8::getBytesRequiredFor(character);
    }

    Text p;
    const BoundedXmlReader::Limits& limits;
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    std::unordered_set<std::string_view> names;
};

bool isSafe(const juce::String& text, const BoundedXmlReader::Limits& limits)
{
    return Scan(text.getCharPointer(), limits).isSafe();
}

// Text in memory (a state blob) may stop inside a character or hold bytes that are no UTF-8,
// which the scan and the parser would read past the end of. Files are decoded by the framework.
bool isBoundedUtf8(const char* utf8, size_t numBytes, const BoundedXmlReader::Limits& limits)
{
    return utf8 != nullptr && numBytes <= limits.maxBytes &&
           juce::CharPointer_UTF8::isValidString(utf8, static_cast<int>(numBytes));
}

std::unique_ptr<juce::XmlElement> parseScanned(const juce::String& text,
                                               const BoundedXmlReader::Limits& limits)
{
    if (!isSafe(text, limits))
        return {};
    return juce::parseXML(text);
}
} // namespace

const BoundedXmlReader::Limits BoundedXmlReader::perUserFile{perUserFileBytes, perUserFileDepth};

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse(const juce::File& file, const Limits& limits)
{
    // A pipe or a device would block the read or never end it.
    if (!KickFileReader::isRegularFile(file))
        return {};

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};
    juce::MemoryBlock data;
    in.readIntoMemoryBlock(data, static_cast<ssize_t>(limits.maxBytes) + 1);
    if (data.getSize() > limits.maxBytes)
        return {};
    // As the framework reads a file: a UTF-16 text by its byte order mark, else UTF-8.
    return parseScanned(juce::String::createStringFromData(data.getData(), static_cast<int>(data.getSize())),
                        limits);
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse(const char* utf8, size_t numBytes,
                                                          const Limits& limits)
{
    if (!isBoundedUtf8(utf8, numBytes, limits))
        return {};
    return parseScanned(juce::String::fromUTF8(utf8, static_cast<int>(numBytes)), limits);
}

bool BoundedXmlReader::accepts(const char* utf8, size_t numBytes, const Limits& limits)
{
    return isBoundedUtf8(utf8, numBytes, limits) &&
           isSafe(juce::String::fromUTF8(utf8, static_cast<int>(numBytes)), limits);
}
