/*
 * Checks how interface settings are sanitised, located, read and written. A processor takes them
 * from one per-user XML file when it is built, and its setters write a changed value back to that
 * file, one attribute at a time. Reading is lenient and falls back to defaults, while writing
 * keeps what it does not know as long as the root is its own.
 */
#include "engine/UiSettings.h"
#include "engine/ZubAudioProcessor.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

namespace
{
juce::File settingsFile()
{
    return ZubAudioProcessor::getUiSettingsFile();
}

std::unique_ptr<juce::XmlElement> readBack()
{
    return juce::parseXML(settingsFile());
}
} // namespace

TEST(UiSettings, KeepsOnlyTheTwoScales)
{
    struct Case
    {
        float scale, expected;
    };
    // One float step above 0.75 still counts as that scale and is handed back as it came, not
    // rounded, which is why the comparison is exact. Any other value here, even the nearby 0.8,
    // becomes 1.
    const Case cases[] = {
        {0.75f, 0.75f},
        {1.0f, 1.0f},
        {std::nextafter(0.75f, 1.0f), std::nextafter(0.75f, 1.0f)},
        {0.8f, 1.0f},
        {0.5f, 1.0f},
        {0.0f, 1.0f},
        {2.0f, 1.0f},
        {-0.75f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitiseUiScale(c.scale), c.expected) << c.scale;
}

TEST(UiSettings, PathsLieInThePerUserDataFolder)
{
    const auto folder =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config/Quarrow/ZUB");
    EXPECT_EQ(settingsFile(), folder.getChildFile("ui.xml"));
    EXPECT_EQ(ZubAudioProcessor::getKeyCacheFile(), folder.getChildFile("keycache.xml"));
}

TEST(UiSettings, ReadsTheFileIntoTheProcessor)
{
    struct Case
    {
        const char* text; // nullptr: no file
        float scale;
        bool dark, tooltips;
    };
    // Without a usable value the defaults hold: scale 1, light, tooltips on. Reading does not look
    // at the root's name, and a flag is true for "1", "true", "yes" and "T" but false for "0",
    // "no" and an empty text.
    const Case cases[] = {
        {nullptr, 1.0f, false, true},
        {"not xml at all", 1.0f, false, true},
        {"<ZUB_UI/>", 1.0f, false, true},
        {"<ZUB_UI uiScale=\"0.75\" uiDarkMode=\"1\" showTooltips=\"0\"/>", 0.75f, true, false},
        {"<ZUB_UI uiScale=\"0.8\" uiDarkMode=\"true\" showTooltips=\"\"/>", 1.0f, true, false},
        {"<ZUB_UI uiDarkMode=\"yes\" showTooltips=\"no\"/>", 1.0f, true, false},
        {"<ZUB_UI uiDarkMode=\"0\" showTooltips=\"T\"/>", 1.0f, false, true},
        {"<Other uiScale=\"0.75\"/>", 0.75f, false, true},
        {"<zub_ui uiScale=\"0.75\" uiDarkMode=\"1\"/>", 0.75f, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no file");
        settingsFile().deleteFile();
        if (c.text != nullptr)
        {
            ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
            ASSERT_TRUE(settingsFile().replaceWithText(c.text));
        }

        ZubAudioProcessor processor;
        EXPECT_FLOAT_EQ(processor.uiScale, c.scale);
        EXPECT_EQ(processor.uiDarkMode, c.dark);
        EXPECT_EQ(processor.showTooltips, c.tooltips);

        float scale = 0.0f;
        // The variables start out different from what is expected, so the call has to set all
        // three, even when there is no file.
        bool dark = !c.dark, tooltips = !c.tooltips;
        ZubAudioProcessor::readUiSettings(scale, dark, tooltips);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_EQ(dark, c.dark);
        EXPECT_EQ(tooltips, c.tooltips);
    }
}

TEST(UiSettings, SettersWriteOnlyChangedValuesOneAttributeAtATime)
{
    ZubAudioProcessor processor;
    processor.setUiDarkMode(false);
    processor.setUiScale(1.0f);
    processor.setShowTooltips(true);
    // Needs a home folder without settings. Setting the values already held creates neither the
    // file nor its folder.
    EXPECT_FALSE(settingsFile().exists());
    EXPECT_FALSE(settingsFile().getParentDirectory().exists());

    processor.setUiDarkMode(true);
    auto xml = readBack();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "ZUB_UI");
    ASSERT_EQ(xml->getNumAttributes(), 1);
    EXPECT_EQ(xml->getAttributeName(0), "uiDarkMode");
    EXPECT_EQ(xml->getAttributeValue(0), "1");
    EXPECT_TRUE(settingsFile().loadFileAsString().startsWith("<?xml"));

    processor.setUiScale(0.75f);
    // Going back to the default is a change like any other: the attribute stays and now reads
    // "1.0".
    processor.setUiScale(1.0f);
    processor.setShowTooltips(false);
    xml = readBack();
    ASSERT_EQ(xml->getNumAttributes(), 3);
    EXPECT_EQ(xml->getAttributeName(1), "uiScale");
    EXPECT_EQ(xml->getAttributeValue(1), "1.0");
    EXPECT_EQ(xml->getAttributeValue(2), "0");

    // An unchanged value, or a scale that sanitises to the held one, writes nothing.
    ASSERT_TRUE(settingsFile().setLastModificationTime(juce::Time(2000, 0, 1, 0, 0)));
    const auto written = settingsFile().getLastModificationTime();
    processor.setUiDarkMode(true);
    // 0.9 sanitises to 1, the scale already held.
    processor.setUiScale(0.9f);
    processor.setShowTooltips(false);
    EXPECT_EQ(settingsFile().getLastModificationTime(), written);

    // A new processor reads back what was written.
    ZubAudioProcessor next;
    EXPECT_FLOAT_EQ(next.uiScale, 1.0f);
    EXPECT_TRUE(next.uiDarkMode);
    EXPECT_FALSE(next.showTooltips);
}

TEST(UiSettings, WritesKeepForeignAttributesButReplaceAForeignRoot)
{
    // A path as long as paths go, which the writer escapes letter by letter.
    const auto kept =
        ForeignNames::repeatedUpTo(juce::String::fromUTF8("鼓"), ForeignNames::longestPathBytes);
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile().replaceWithText("<Zub_Ui uiScale=\"0.75\" extra=\"" + kept + "\"/>"));
    // The root's name differs from the written one only in case, so it counts as its own: the
    // other attributes stay and the new one joins them.
    ZubAudioProcessor::writeUiSetting("uiDarkMode", true);
    auto xml = readBack();
    EXPECT_EQ(xml->getStringAttribute("extra"), kept);
    EXPECT_EQ(xml->getStringAttribute("uiScale"), "0.75");
    EXPECT_EQ(xml->getStringAttribute("uiDarkMode"), "1");
    EXPECT_TRUE(UiSettings::read(settingsFile()).uiDarkMode);

    ASSERT_TRUE(settingsFile().replaceWithText("<Other uiScale=\"0.75\" extra=\"dropped\"/>"));
    // A foreign root is read but not written into. The file starts afresh with this one attribute,
    // and "extra" goes with the old root.
    ZubAudioProcessor::writeUiSetting("uiScale", 0.75);
    xml = readBack();
    EXPECT_EQ(xml->getTagName(), "ZUB_UI");
    ASSERT_EQ(xml->getNumAttributes(), 1);
    EXPECT_EQ(xml->getStringAttribute("uiScale"), "0.75");
}
