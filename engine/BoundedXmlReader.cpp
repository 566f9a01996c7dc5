#include "BoundedXmlReader.h"

#include "KickFileReader.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace
{
constexpr size_t perUserFileBytes = 64 << 20;
constexpr int perUserFileDepth = 32;
// The parser grows an attribute value by exactly what each piece between references needs, so
// every reference copies the value so far; this bounds the copying of the whole document.
constexpr size_t referenceCopyBudget = 256 << 20;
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
        const auto start = p.getAddress();
        size_t references = 0;
        while (*p != quote)
        {
            if (*p == '&')
                ++references;
            if (!step())
                return false;
        }

        const auto bytes = static_cast<size_t>(p.getAddress() - start);
        ++p;
        if (references > 0 && bytes > (referenceCopyBudget - copyCost) / references)
            return false;
        copyCost += references * bytes;
        return true;
    }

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
            return reference();
        if (p.isEmpty())
            return false;
        ++p;
        return true;
    }

    // Only the predefined entities and character references: with no DTD the parser takes any
    // other name up to the next ";" as text to read again, across quotes and tags.
    bool reference()
    {
        ++p;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const auto length = static_cast<int>(std::strlen(name));
            if (p.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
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
                return false;
            value = value * (hex ? 16 : 10) + digit;
        }
        // The framework's writer escapes every character past ASCII, also those that a name which
        // is not UTF-8 decodes to beyond Unicode, and its parser reads them back alike.
        ++p;
        return value > 0;
    }

    Text p;
    const BoundedXmlReader::Limits& limits;
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    size_t copyCost = 0;
    std::unordered_set<std::string_view> names;
};

std::unique_ptr<juce::XmlElement> parseScanned(const juce::String& text,
                                               const BoundedXmlReader::Limits& limits)
{
    if (!Scan(text.getCharPointer(), limits).isSafe())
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
    if (utf8 == nullptr || numBytes > limits.maxBytes)
        return {};
    return parseScanned(juce::String::fromUTF8(utf8, static_cast<int>(numBytes)), limits);
}
