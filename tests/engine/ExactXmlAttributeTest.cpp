/*
 * Checks that a text stored in an XML attribute comes back byte for byte, valid UTF-8 or not. The
 * first test goes through set, the framework's writer, the bounded reader and get; the second
 * builds the two attributes by hand and calls get alone.
 */
#include "engine/ExactXmlAttribute.h"
#include "engine/BoundedXmlReader.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

using ForeignNames::bytesOf;
using ForeignNames::ofBytes;

namespace
{
const juce::Identifier pathAttribute{"path"};

// The element as the framework writes it and the per-user reader reads it back.
std::unique_ptr<juce::XmlElement> writtenAndRead(const juce::XmlElement& element)
{
    const auto text = element.toString();
    return BoundedXmlReader::parse(text.toRawUTF8(), text.getNumBytesAsUTF8(), BoundedXmlReader::perUserFile);
}
} // namespace

TEST(ExactXmlAttribute, ATextComesBackByteForByteAndOnlyOneNotUtf8TakesASecondAttribute)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    // A hex escape takes in all the hex digits after it, so two literals are split, before the "5"
    // and the "b".
    const Case cases[] = {
        {"/k/Kick 01.wav", true},
        {"/k/caf\xc3\xa9 & <\"\xe4\xb8\x80\">.wav", true},
        {"/k/caf\xe9.wav", false},
        {"/k/\xe9", false},
        {"/k/\xa3"
         "5 & <\xe9>.wav",
         false},
        {"/k/a\xc0\x80"
         "b.wav",
         false},
        {"/k/\xed\xa0\x80.wav", false},
        {"/k/\xf8\x80\x80\xa3.wav", false},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element("E");
        ExactXmlAttribute::set(element, pathAttribute, ofBytes(c.bytes));
        EXPECT_EQ(element.hasAttribute("pathBytes"), !c.valid) << c.bytes;

        const auto read = writtenAndRead(element);
        ASSERT_NE(read, nullptr) << c.bytes;
        EXPECT_EQ(bytesOf(ExactXmlAttribute::get(*read, pathAttribute)), c.bytes) << c.bytes;
    }
}

TEST(ExactXmlAttribute, ASecondAttributeThatDisagreesWithTheFirstIsIgnored)
{
    struct Case
    {
        const char* written;
        const char* bytes;
        const char* read;
    };
    // The second attribute counts when its decoded bytes, read as the framework reads them, give
    // the first: a stray E9 reads as a tab, so "caf%E9" matches "caf\t" but not "other". A cut-off
    // escape, an encoded null or an empty first attribute leaves the first one standing.
    const Case cases[] = {
        {"/k/caf\t.wav", "/k/caf%E9.wav", "/k/caf\xe9.wav"},
        {"/k/other.wav", "/k/caf%E9.wav", "/k/other.wav"},
        {"/k/caf\t.wav", "/k/caf%E", "/k/caf\t.wav"},
        {"/k/caf\t.wav", "/k/caf%00.wav", "/k/caf\t.wav"},
        {"", "/k/caf%E9.wav", ""},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element("E");
        element.setAttribute(pathAttribute, c.written);
        element.setAttribute("pathBytes", c.bytes);
        EXPECT_EQ(bytesOf(ExactXmlAttribute::get(element, pathAttribute)), c.read) << c.bytes;
    }
}
