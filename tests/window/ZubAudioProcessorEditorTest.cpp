/*
 * Checks the settings that belong to the whole window: scale, theme, tooltips and the update
 * notice. A setter on the editor changes the window, the processor's copy, the stored ui.xml and
 * the option buttons, and the tests look at these together. The fixture deletes the user data
 * folder after each test, so each one starts without a file. Whether a call wrote anything is
 * therefore seen from the file's existence, after deleting it first where needed.
 */
#include "WindowFixture.h"
#include "engine/UiSettings.h"
#include "kit/ORVLookAndFeel.h"

namespace
{
juce::File uiFile()
{
    return ZubAudioProcessor::getUiSettingsFile();
}

juce::String storedAttribute(const char* name)
{
    const auto xml = juce::parseXML(uiFile());
    // The marker tells a missing file from a missing attribute, which gives an empty string. Read
    // as a number it is 0, so the scale checks fail on it as well.
    return xml != nullptr ? xml->getStringAttribute(name) : juce::String("<no file>");
}

// The settings panel's option button with this text.
juce::TextButton* optionButton(juce::Component& panel, const juce::String& text)
{
    // Looks at direct children only and needs the exact text. Most callers use the result without
    // a null check, so a renamed button crashes the test instead of failing an expectation.
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Counts instead of looking for one, so a window left over from an earlier switch is noticed.
int tooltipWindowsIn(juce::Component& editor)
{
    int count = 0;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::TooltipWindow*>(child) != nullptr)
            ++count;
    return count;
}

// True for a plain scale about the top left corner: the same factor both ways, no shear and no
// offset.
bool isScale(const juce::AffineTransform& t, float s)
{
    return juce::approximatelyEqual(t.mat00, s) && juce::approximatelyEqual(t.mat11, s) && t.mat01 == 0.0f &&
           t.mat10 == 0.0f && t.mat02 == 0.0f && t.mat12 == 0.0f;
}
} // namespace

using EditorWindowTest = WindowFixture;

TEST_F(EditorWindowTest, ScaleSetsWindowSizeTransformAndStoredSetting)
{
    openEditor();
    EXPECT_EQ(editor->getWidth(), 400);
    EXPECT_EQ(editor->getHeight(), 710);
    EXPECT_FALSE(uiFile().exists()) << "opening at the stored scale writes nothing";

    // The order matters, since each case starts from the scale the one before left. The second
    // 0.75 changes nothing and writes nothing. 0.8 and 0 are no options and fall back to 1.0,
    // which is already set by then, so they write nothing either.
    struct Case
    {
        float requested;
        int width, height;
        float shown;
        const char* stored; // nullptr: ui.xml must not be written
    } cases[] = {
        {0.75f, 300, 532, 0.75f, "0.75"}, // 532.5 rounds to even
        {0.75f, 300, 532, 0.75f, nullptr}, {1.0f, 400, 710, 1.0f, "1.0"},
        {0.8f, 400, 710, 1.0f, nullptr},   {0.0f, 400, 710, 1.0f, nullptr},
    };

    for (const auto& c : cases)
    {
        // Removed before every call, so a file found afterwards was written by this call.
        uiFile().deleteFile();
        editor->setUiScale(c.requested);
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        // The content keeps its full size at every scale; only its transform shrinks it to the
        // window.
        EXPECT_EQ(content().getBounds(), juce::Rectangle<int>(0, 0, 400, 710));
        EXPECT_TRUE(isScale(content().getTransform(), c.shown));
        EXPECT_FLOAT_EQ(editor->uiScale, c.shown);
        EXPECT_FLOAT_EQ(processor->uiScale, c.shown);
        EXPECT_EQ(optionButton(content().settingsPanel, "75%")->getToggleState(), c.shown == 0.75f);
        EXPECT_EQ(optionButton(content().settingsPanel, "100%")->getToggleState(), c.shown == 1.0f);
        // Compared as numbers, so the test does not depend on how the scale is spelled in the
        // file.
        if (c.stored == nullptr)
            EXPECT_FALSE(uiFile().exists());
        else
            EXPECT_EQ(storedAttribute("uiScale").getFloatValue(), juce::String(c.stored).getFloatValue());
    }
}

TEST_F(EditorWindowTest, AStoredScaleThatIsNeitherOptionOpensAtFullSizeAndIsWrittenBack)
{
    processor = std::make_unique<ZubAudioProcessor>();
    // Set before the editor exists, to stand for a stored value. Here the fallback to 1.0 is a
    // change, so unlike a repeated request it must be written.
    processor->uiScale = 0.8f;
    openEditor();

    EXPECT_EQ(editor->getWidth(), 400);
    EXPECT_EQ(editor->getHeight(), 710);
    EXPECT_FLOAT_EQ(processor->uiScale, 1.0f);
    EXPECT_FLOAT_EQ(storedAttribute("uiScale").getFloatValue(), 1.0f);
}

TEST_F(EditorWindowTest, ASecondEditorOpensWithTheSettingsTheFirstStored)
{
    // The file comes before openEditor(), because the processor is created there and has to find
    // the setting. 400 * 0.75 gives the width of 300.
    UiSettings::write(uiFile(), "uiScale", 0.75);
    openEditor();
    EXPECT_EQ(editor->getWidth(), 300);

    editor->setDarkMode(true);
    editor->setShowTooltips(false);
    editor->setUiScale(1.0f);
    editor.reset();
    // The processor stays alive but the global flag is cleared, so only opening the second editor
    // can turn it on again.
    orv::darkMode = false;

    openEditor();
    EXPECT_TRUE(orv::darkMode) << "createEditor applies the stored theme";
    EXPECT_EQ(editor->getWidth(), 400);
    EXPECT_EQ(editor->tooltipWindow, nullptr);
    EXPECT_TRUE(optionButton(content().settingsPanel, "DARK")->getToggleState());
    EXPECT_FALSE(optionButton(content().settingsPanel, "LIGHT")->getToggleState());
    EXPECT_TRUE(optionButton(content().settingsPanel, "OFF")->getToggleState());
}

TEST_F(EditorWindowTest, ClickingAScaleOptionResizesAtOnce)
{
    openEditor();
    optionButton(content().settingsPanel, "75%")->triggerClick();
    // triggerClick() only posts the click, so nothing has changed until the message loop has run.
    TestKicks::pumpMessages(50);
    EXPECT_EQ(editor->getWidth(), 300);
    EXPECT_EQ(editor->getHeight(), 532);
    EXPECT_FLOAT_EQ(processor->uiScale, 0.75f);
    EXPECT_FLOAT_EQ(storedAttribute("uiScale").getFloatValue(), 0.75f);

    optionButton(content().settingsPanel, "100%")->triggerClick();
    TestKicks::pumpMessages(50);
    EXPECT_EQ(editor->getWidth(), 400);
    EXPECT_FLOAT_EQ(storedAttribute("uiScale").getFloatValue(), 1.0f);
}

TEST_F(EditorWindowTest, ThemeSwitchesTheFlagAndIsStoredOnlyWhenItChanges)
{
    openEditor();
    ASSERT_FALSE(orv::darkMode);

    // Light is already the current theme, so this must not create the file.
    editor->setDarkMode(false);
    EXPECT_FALSE(uiFile().exists());

    editor->setDarkMode(true);
    EXPECT_TRUE(orv::darkMode);
    EXPECT_TRUE(processor->uiDarkMode);
    EXPECT_EQ(storedAttribute("uiDarkMode"), "1");
    EXPECT_TRUE(optionButton(content().settingsPanel, "DARK")->getToggleState());
    EXPECT_EQ(content().kickNameLabel.findColour(juce::Label::textColourId),
              orv::Palette::text.forTheme(true));

    // Without the file, setting the same theme again must leave it missing.
    uiFile().deleteFile();
    editor->setDarkMode(true);
    EXPECT_FALSE(uiFile().exists());
}

TEST_F(EditorWindowTest, TooltipsKeepOneWindowDrawnByThePanelsLook)
{
    openEditor();
    ASSERT_NE(editor->tooltipWindow, nullptr) << "tooltips are on by default";

    // Tooltips are already on: a second window would show every tip twice, and there is nothing
    // new to store.
    editor->setShowTooltips(true);
    EXPECT_EQ(tooltipWindowsIn(*editor), 1);
    EXPECT_FALSE(uiFile().exists());
    // The editor has no look of its own; without this the kit's tooltip drawing would never run.
    EXPECT_EQ(&editor->tooltipWindow->getLookAndFeel(), &content().lookAndFeel);

    editor->setShowTooltips(false);
    // Switching off destroys the window instead of hiding it, so switching on again has to create
    // a new one.
    EXPECT_EQ(editor->tooltipWindow, nullptr);
    EXPECT_EQ(tooltipWindowsIn(*editor), 0);
    EXPECT_EQ(storedAttribute("showTooltips"), "0");
    EXPECT_TRUE(optionButton(content().settingsPanel, "OFF")->getToggleState());

    editor->setShowTooltips(true);
    EXPECT_EQ(tooltipWindowsIn(*editor), 1);
    EXPECT_EQ(storedAttribute("showTooltips"), "1");
}

TEST_F(EditorWindowTest, UpdateCheckerChangesRefreshTheSettingsPanel)
{
    openEditor();
    // The reply is filled in by hand, so no request is sent. It must be accepted as an update, or
    // the panel would have no version to show.
    orv::VersionChecker::ServiceReply reply;
    reply.reachedService = true;
    reply.latestVersion = "9.0.0";
    reply.updateUrl = ZUB_TRUSTED_DOWNLOAD_PREFIX_1 "zub";
    ASSERT_TRUE(processor->versionChecker.applyUpdateInfo(reply));
    // Change messages are delivered through the message loop, so the panel's button has its new
    // text only after pumping.
    processor->versionChecker.sendChangeMessage();
    TestKicks::pumpMessages(50);

    EXPECT_NE(optionButton(content().settingsPanel, "GET VERSION 9.0.0"), nullptr);
}
