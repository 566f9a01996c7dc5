#include "engine/WrittenXmlSize.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Attributes = std::vector<std::pair<const char*, juce::String>>;

// An attribute whose text in the tag, with the space before it, takes the given columns.
std::pair<const char*, juce::String> attributeOfColumns(const char* name, int columns)
{
    const auto frame = static_cast<int>(std::strlen(name)) + 4; // space, name, '=' and quotes
    return {name, juce::String::repeatedString("x", columns - frame)};
}
} // namespace

// Children of every shape that the writer lays out differently; the sizes worked out add up to
// the size of the file the writer makes, for each child alone and for all of them in one file.
TEST(WrittenXmlSize, AddsUpToTheSizeOfTheFileTheWriterMakes)
{
    struct Case
    {
        const char* what;
        Attributes attributes;
    };
    const Case cases[] = {
        {"no attributes", {}},
        {"one short attribute", {{"a", "1"}}},
        {"a line of exactly 60 columns", {attributeOfColumns("a", 60), {"b", "2"}}},
        {"a line of 61 columns, which wraps", {attributeOfColumns("a", 61), {"b", "2"}}},
        {"a long path and numbers that wrap twice",
         {{"path", juce::String::repeatedString("/Kick Collection", 30)},
          {"size", "1000.0"},
          {"modified", "1.7e12"},
          {"valid", "1"},
          {"hz", "55.0"},
          {"note", "33"},
          {"cents", "1.5"},
          {"glide", "0.5"},
          {"settled", "0.05"},
          {"approx", "0"}}},
        {"every escape", {{"a", "&<>\"'\r\n\t\x01 plain"}, {"b", ""}}},
        {"Cyrillic, CJK and characters past the basic plane",
         {{"a", ForeignNames::cyrillic(40, 1)},
          {"b", ForeignNames::cjk(40, 2)},
          {"c", juce::String::fromUTF8("😀")}}},
        {"a name that is not UTF-8", {{"id", "Kick " + ForeignNames::notUtf8(3) + ".wav"}}},
    };

    const auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("sizes");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("doc.xml");
    const juce::String rootTag("ZUBKeyCache");
    juce::XmlElement all(rootTag);
    size_t allSize = WrittenXmlSize::ofFrame(rootTag);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::XmlElement one(rootTag);
        for (auto* root : {&one, &all})
        {
            auto* child = root->createNewChildElement("KEY");
            for (const auto& [name, value] : c.attributes)
                child->setAttribute(name, value);
        }
        const auto childSize = WrittenXmlSize::ofChild(*one.getFirstChildElement());
        allSize += childSize;
        ASSERT_TRUE(one.writeTo(file));
        EXPECT_EQ(static_cast<size_t>(file.getSize()), WrittenXmlSize::ofFrame(rootTag) + childSize);
    }
    ASSERT_TRUE(all.writeTo(file));
    EXPECT_EQ(static_cast<size_t>(file.getSize()), allSize);
}
