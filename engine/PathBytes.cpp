/*
 * Cuts, joins and compares paths by their raw bytes. The private helpers look at a String's UTF-8
 * bytes in place and work out offsets; before and after turn an offset into a new text, and most
 * of the cutting functions rest on these two. fileAt builds a file from text through parts and
 * resolveDots, while isInside and relative share one prefix test. Those comparisons look at the
 * text alone and do not touch the disk.
 */
#include "PathBytes.h"

#include "Utf8Text.h"

#include <cstring>

namespace
{
struct Bytes
{
    // Keeps a pointer into the text without owning it, so the String must outlive this object and
    // stay unchanged.
    explicit Bytes(const juce::String& text)
        : begin(text.toRawUTF8()), size(static_cast<int>(Utf8Text::bytesIn(text)))
    {
    }

    int lastIndexOf(char c) const
    {
        for (int i = size; --i >= 0;)
            if (begin[i] == c)
                return i;
        return -1;
    }

    const char* begin;
    int size;
};

// The offset of the name's first byte, and of the dot that starts its extension (or -1).
struct NameParts
{
    explicit NameParts(const juce::String& path) : bytes(path)
    {
        // Without a "/" the index is -1, so the name starts at 0.
        nameStart = bytes.lastIndexOf('/') + 1;
        dot = bytes.lastIndexOf('.');
        // In "/a.b/kick" the last dot is at 2 and the name starts at 5: that dot belongs to a
        // folder, so there is no extension.
        if (dot < nameStart)
            dot = -1;
    }

    Bytes bytes;
    int nameStart = 0;
    int dot = -1;
};

// The length of the folder's path and the separator after it when the file lies inside the
// folder, else 0.
int bytesBelow(const juce::File& file, const juce::File& folder)
{
    const Bytes path(file.getFullPathName());
    const Bytes top(folder.getFullPathName());
    if (top.size == 0)
        return 0;
    // "/" ends in its separator already; every other folder path ends before it.
    const int prefix = top.begin[top.size - 1] == '/' ? top.size : top.size + 1;
    // For the folder "/a/b" the prefix is 5. "/a/bc/d" fails, as its byte 4 is "c" and not "/";
    // "/a/b/" fails because nothing follows the separator. The size test comes first, so neither
    // the index nor memcmp reads past the path.
    const bool inside = path.size > prefix && path.begin[prefix - 1] == '/' &&
                        std::memcmp(path.begin, top.begin, static_cast<size_t>(top.size)) == 0;
    return inside ? prefix : 0;
}

// No empty, "." or ".." part, and no "/" at the end unless it is all: the path as it stands.
bool isPlainAbsolute(const Bytes& bytes)
{
    // Starts after the leading "/", which the caller has checked. The loop runs one step past the
    // last byte so that the final part is tested too.
    int partStart = 1;
    for (int i = 1; i <= bytes.size; ++i)
    {
        if (i < bytes.size && bytes.begin[i] != '/')
            continue;
        const int length = i - partStart;
        const bool dots = (length == 1 || length == 2) && bytes.begin[partStart] == '.' &&
                          (length == 1 || bytes.begin[partStart + 1] == '.');
        if ((length == 0 && bytes.size > 1) || dots)
            return false;
        partStart = i + 1;
    }
    return true;
}
} // namespace

namespace PathBytes
{
std::vector<int> slashesIn(const juce::String& text)
{
    const Bytes bytes(text);
    std::vector<int> slashes;
    for (int i = 0; i < bytes.size; ++i)
        if (bytes.begin[i] == '/')
            slashes.push_back(i);
    return slashes;
}

juce::String before(const juce::String& text, int offset)
{
    const Bytes bytes(text);
    return Utf8Text::fromBytes(bytes.begin, bytes.begin + juce::jlimit(0, bytes.size, offset));
}

juce::String after(const juce::String& text, int offset)
{
    const Bytes bytes(text);
    // An offset of -1 gives the whole text, which afterLastSlash and parts rely on when there is
    // no "/" before the piece.
    return Utf8Text::fromBytes(bytes.begin + juce::jlimit(0, bytes.size, offset + 1),
                               bytes.begin + bytes.size);
}

juce::String beforeLastSlash(const juce::String& text)
{
    const int slash = Bytes(text).lastIndexOf('/');
    return slash < 0 ? juce::String() : before(text, slash);
}

juce::String afterLastSlash(const juce::String& text)
{
    return after(text, Bytes(text).lastIndexOf('/'));
}

juce::String joined(const juce::String& first, const juce::String& second)
{
    // The top folder's relative name is empty, so joining it must not add a leading or trailing
    // "/".
    if (first.isEmpty())
        return second;
    return second.isEmpty() ? first : first + "/" + second;
}

juce::StringArray parts(const juce::String& text)
{
    juce::StringArray found;
    if (text.isEmpty())
        return found;
    // For "a//b" the slashes are at 1 and 2, and the parts come out as "a", "" and "b".
    int start = -1;
    for (const int slash : slashesIn(text))
    {
        found.add(after(before(text, slash), start));
        start = slash;
    }
    found.add(after(text, start));
    return found;
}

bool resolveDots(const juce::StringArray& parts, juce::StringArray& resolved)
{
    for (const auto& part : parts)
    {
        if (part.isEmpty() || same(part, "."))
            continue;
        if (same(part, ".."))
        {
            // "a/../../b" fails here: the first ".." removes "a" and the second finds nothing
            // left. What was resolved so far stays in the array.
            if (resolved.isEmpty())
                return false;
            resolved.remove(resolved.size() - 1);
            continue;
        }
        resolved.add(part);
    }
    return true;
}

juce::File fileAt(const juce::String& path)
{
    const Bytes bytes(path);
    if (bytes.size == 0 || bytes.begin[0] != '/')
        return {};
    if (isPlainAbsolute(bytes))
        return juce::File::createFileWithoutCheckingPath(path);

    // "/a/./b/../c" becomes "/a/c", and "/a/.." leaves no part and becomes "/".
    juce::StringArray resolved;
    if (!resolveDots(parts(path), resolved))
        return {};
    // Joining copies the parts' bytes as they are.
    return juce::File::createFileWithoutCheckingPath("/" + resolved.joinIntoString("/"));
}

bool same(const juce::String& a, const juce::String& b)
{
    return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0;
}

bool same(const juce::File& a, const juce::File& b)
{
    return same(a.getFullPathName(), b.getFullPathName());
}

int indexOf(const juce::StringArray& texts, const juce::String& text)
{
    for (int i = 0; i < texts.size(); ++i)
        if (same(texts[i], text))
            return i;
    return -1;
}

bool contains(const juce::StringArray& texts, const juce::String& text)
{
    return indexOf(texts, text) >= 0;
}

bool ByteOrder::operator()(const juce::String& a, const juce::String& b) const
{
    // Agrees with `same`: neither text comes before the other exactly when their bytes are equal.
    return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) < 0;
}

juce::String fileName(const juce::File& file)
{
    return afterLastSlash(file.getFullPathName());
}

juce::String stem(const juce::File& file)
{
    // A name that starts with its only dot is all stem, as the framework has it.
    const auto& path = file.getFullPathName();
    const NameParts parts(path);
    // "Kick.v2.wav" gives "Kick.v2". In ".wav" the dot is the name's first byte, so the stem is
    // the whole name, although extension gives ".wav" as well.
    const int end = parts.dot > parts.nameStart ? parts.dot : parts.bytes.size;
    return Utf8Text::fromBytes(parts.bytes.begin + parts.nameStart, parts.bytes.begin + end);
}

juce::String extension(const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const NameParts parts(path);
    // after leaves out the byte at its offset, so one less keeps the dot.
    return parts.dot < 0 ? juce::String() : after(path, parts.dot - 1);
}

juce::File parent(const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const int slash = Bytes(path).lastIndexOf('/');
    if (slash > 0)
        return juce::File::createFileWithoutCheckingPath(before(path, slash));
    // "/kick" and "/" both give "/". Code that climbs by parents stops when a folder equals its
    // own parent.
    if (slash == 0)
        return juce::File("/");
    return file;
}

bool isInside(const juce::File& file, const juce::File& folder)
{
    return bytesBelow(file, folder) > 0;
}

juce::String relative(const juce::File& file, const juce::File& folder)
{
    const int prefix = bytesBelow(file, folder);
    // The prefix counts the separator, so prefix - 1 is the separator's offset and the result
    // starts without a "/".
    return prefix > 0 ? after(file.getFullPathName(), prefix - 1) : juce::String();
}
} // namespace PathBytes
