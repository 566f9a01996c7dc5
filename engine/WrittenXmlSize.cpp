#include "WrittenXmlSize.h"

#include <algorithm>

namespace
{
// The writer indents each level by two spaces.
constexpr size_t childIndentation = 2;

// Counts the bytes written to it, and the line ends among them.
class CountingStream final : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return static_cast<juce::int64>(bytes); }

    bool write(const void* data, size_t size) override
    {
        const auto* text = static_cast<const char*>(data);
        bytes += size;
        lineEnds += static_cast<size_t>(std::count(text, text + size, '\n'));
        return true;
    }

    bool writeByte(char byte) override
    {
        ++bytes;
        lineEnds += byte == '\n' ? 1 : 0;
        return true;
    }

    size_t bytes = 0;
    size_t lineEnds = 0;
};
} // namespace

size_t WrittenXmlSize::ofChild(const juce::XmlElement& child)
{
    // Written on its own, the element ends with a line end, which inside the document stands
    // before it instead; there each of its lines is indented further. Its attribute values hold
    // no line ends: the writer escapes them.
    CountingStream out;
    child.writeTo(out, juce::XmlElement::TextFormat().withoutHeader());
    return out.bytes + childIndentation * out.lineEnds;
}

size_t WrittenXmlSize::ofFrame(const juce::String& rootTag)
{
    juce::XmlElement root(rootTag);
    const auto* child = root.createNewChildElement("child");
    CountingStream out;
    root.writeTo(out);
    return out.bytes - ofChild(*child);
}
