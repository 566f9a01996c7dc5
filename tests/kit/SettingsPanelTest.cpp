/*
 * Drives the settings panel with simulated clicks and checks its layout, texts, tabs, option
 * pairs, colours and update flow. The fixture puts the panel over a click-counting component in
 * one window and records what the panel calls back as strings, so tests can compare both the calls
 * and their order. A test sets any known update first, then calls build(), and from there reads
 * the panel's children through a struct of references that must not outlive the panel. The update
 * tests answer the version checker from a loopback HTTP server and pump the message loop until the
 * result arrives. The dark mode flag is global, so teardown puts it back to light.
 */
#include "kit/SettingsPanel.h"

#include "LoopbackHttpServer.h"
#include "kit/ORVLookAndFeel.h"
#include "kit/Palette.h"
#include "support/MouseEventBuilder.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

namespace orv
{
// The panel's children, reached by name for the tests.
struct SettingsPanelTestAccess
{
    // The references are bound once, here, so an instance belongs to one panel. A test that
    // replaces the panel has to drop this object first and make a new one afterwards.
    explicit SettingsPanelTestAccess(SettingsPanel& p)
        : panel(p), closeButton(p.closeButton), displayTab(p.displayTab), versionTab(p.versionTab),
          updatesTab(p.updatesTab), helpTab(p.helpTab), displayHeading(p.displayHeading),
          windowSizeLabel(p.windowSizeLabel), scale75Button(p.scale75Button),
          scale100Button(p.scale100Button), appearanceLabel(p.appearanceLabel), lightButton(p.lightButton),
          darkButton(p.darkButton), tooltipsLabel(p.tooltipsLabel), tooltipsOnButton(p.tooltipsOnButton),
          tooltipsOffButton(p.tooltipsOffButton), displayNote(p.displayNote),
          versionHeading(p.versionHeading), versionText(p.versionText), updatesHeading(p.updatesHeading),
          currentVersionLabel(p.currentVersionLabel), updateButton(p.updateButton),
          updateStatusLabel(p.updateStatusLabel), helpHeading(p.helpHeading), helpText(p.helpText),
          supportLink(p.supportLink), websiteLink(p.websiteLink), manualLink(p.manualLink)
    {
    }

    // These getters read the panel on each call, so a test sees the values as they stand after a
    // later resize or tab click.
    juce::Rectangle<int> panelBounds() const { return panel.panelBounds; }
    juce::Rectangle<int> tabRowBounds() const { return panel.tabRowBounds; }
    SettingsPanel::Section currentSection() const { return panel.currentSection; }

    SettingsPanel& panel;
    juce::TextButton& closeButton;
    juce::TextButton& displayTab;
    juce::TextButton& versionTab;
    juce::TextButton& updatesTab;
    juce::TextButton& helpTab;
    juce::Label& displayHeading;
    juce::Label& windowSizeLabel;
    juce::TextButton& scale75Button;
    juce::TextButton& scale100Button;
    juce::Label& appearanceLabel;
    juce::TextButton& lightButton;
    juce::TextButton& darkButton;
    juce::Label& tooltipsLabel;
    juce::TextButton& tooltipsOnButton;
    juce::TextButton& tooltipsOffButton;
    juce::Label& displayNote;
    juce::Label& versionHeading;
    juce::Label& versionText;
    juce::Label& updatesHeading;
    juce::Label& currentVersionLabel;
    juce::TextButton& updateButton;
    juce::Label& updateStatusLabel;
    juce::Label& helpHeading;
    juce::Label& helpText;
    juce::HyperlinkButton& supportLink;
    juce::HyperlinkButton& websiteLink;
    juce::HyperlinkButton& manualLink;
};
} // namespace orv

namespace
{
using orv::SettingsPanel;
using orv::VersionChecker;
using Section = SettingsPanel::Section;

// The checker is given this list as the address prefixes it accepts. An update address that starts
// with none of them leaves the panel without a download to offer.
const juce::StringArray testPrefixes{"https://downloads.example.test/"};
// Begins with the prefix above, which is what lets the panel offer it as a download.
const juce::String downloadPage = "https://downloads.example.test/zub/1.4.0";

// Builds the JSON body the loopback server sends back. replyBody("1.3.1", "") announces version
// 1.3.1 with an empty address.
juce::String replyBody(const juce::String& version, const juce::String& url)
{
    // The unique_ptr owns the object only while the properties are set. release() then hands it to
    // the juce::var, whose reference count frees it, so it must not be deleted here as well.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty("latestVersion", version);
    object->setProperty("updateUrl", url);
    return juce::JSON::toString(juce::var(object.release()));
}

// Runs the message loop in slices of 5 ms until the condition holds or the time is up. The
// condition is evaluated repeatedly, and at least twice even when it is true at once, so it must
// have no side effects.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 8000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        TestKicks::pumpMessages(5);
    // Asked once more rather than returning a timeout flag, so a condition that came true in the
    // last slice still counts as success.
    return done();
}

// Counts the clicks that get through to whatever lies behind the panel.
struct Backdrop : juce::Component
{
    // Only presses count, so one full click adds exactly one.
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// The instrument panel stand-in: a 400 x 710 window with the kit's look, something behind the
// settings panel, and the panel over all of it. Clicks go through the window's peer like real ones.
class SettingsPanelTest : public testing::Test
{
protected:
    // Whatever the panel should find at its start, such as a known update, has to be set before
    // this call. No test that keeps the default address presses the update button; those that do
    // pass the address of their own server.
    void build(const juce::String& serviceAddress = "http://127.0.0.1:9/latest.json")
    {
        checker =
            std::make_unique<VersionChecker>(VersionChecker::Service{serviceAddress, testPrefixes, 4000});
        // Applied before the panel exists, so the panel is constructed on a checker that already
        // knows the update.
        if (known)
            checker->applyUpdateInfo(*known);

        // Children without a look of their own take the one of their parent, so setting it on the
        // window covers the panel and its buttons too.
        window.setLookAndFeel(&lookAndFeel);
        window.setSize(400, 710);
        // Added before the panel and therefore behind it, which is what makes its press count show
        // whether a click got past the panel.
        window.addAndMakeVisible(backdrop);
        backdrop.setBounds(window.getLocalBounds());

        panel = std::make_unique<SettingsPanel>(*checker);
        // The callbacks append to one shared list, so a test can check the order of calls across
        // different settings.
        panel->onClose = [this] { calls.add("close"); };
        // Two decimals give entries such as "scale 0.75". The text is rounded, so a test that
        // needs the exact float has to install its own callback.
        panel->onWindowScale = [this](float scale) { calls.add("scale " + juce::String(scale, 2)); };
        panel->onThemeChanged = [this](bool dark) { calls.add(dark ? "dark" : "light"); };
        panel->onTooltipsChanged = [this](bool on) { calls.add(on ? "tooltips on" : "tooltips off"); };
        // Records the address in place of opening it, so the tests can tell whether and how often
        // a page was asked for.
        panel->openDownloadPage = [this](const juce::String& url) { opened.add(url); };
        // Goes in hidden and is shown only after the callbacks and bounds are set, so the change
        // to visible reaches a panel that is fully set up.
        window.addChildComponent(*panel);
        panel->setBounds(window.getLocalBounds());
        panel->setVisible(true);
        access = std::make_unique<orv::SettingsPanelTestAccess>(*panel);
        window.setVisible(true);
    }

    // Undoes build() in the order of dependence: the references go before the panel, and the panel
    // before the checker it was built on. Resetting an empty pointer does nothing, so a test may
    // also call this itself before the first build or between two builds. The recorded calls, the
    // opened pages and the known update are left as they are.
    void TearDown() override
    {
        access.reset();
        panel.reset();
        window.setLookAndFeel(nullptr);
        checker.reset();
        orv::darkMode = false;
    }

    // Delivers a press and release where the framework would: to the component hit at that point.
    void clickAt(juce::Point<int> position)
    {
        // Finds the topmost component at the point, which may be a child deep inside the panel,
        // the panel itself or the backdrop. A failed assertion leaves only this function, and the
        // calling test goes on.
        auto* target = window.getComponentAt(position);
        ASSERT_NE(target, nullptr);
        const auto local = target->getLocalPoint(&window, position);
        // Far apart in time, so no two clicks make a double click.
        eventTime += 1000;
        // The handlers are called directly, with the position converted to the target's own
        // coordinates and a time taken from the fixture's clock.
        target->mouseDown(mouseAt(*target, local).at(juce::Time(eventTime)));
        // The release carries no held buttons and comes 10 ms after the press at the same spot, so
        // it reads as a click and not as a drag.
        target->mouseUp(mouseAt(*target, local).withModifiers({}).at(juce::Time(eventTime + 10)));
    }

    // Clicks the centre of the target as seen in the window. The close button at (353, 27) sized
    // 24 by 24 is clicked at (365, 39). The point decides who receives the click, so a hidden
    // target, or one covered by another component, does not get it.
    void click(juce::Component& target)
    {
        clickAt(window.getLocalArea(&target, target.getLocalBounds()).getCentre());
    }

    // Lets one child stand for each section and lists the sections whose child is visible, in the
    // fixed order of the table. Comparing the result with a one-element vector therefore also
    // proves that the other three are hidden. isVisible() reads the child's own flag, so the
    // answer does not depend on whether the panel itself is shown.
    std::vector<Section> visibleSections()
    {
        std::vector<Section> shown;
        const std::pair<Section, juce::Component*> witnesses[] = {{Section::display, &access->scale75Button},
                                                                  {Section::version, &access->versionText},
                                                                  {Section::updates, &access->updateButton},
                                                                  {Section::help, &access->manualLink}};
        for (auto [section, child] : witnesses)
            if (child->isVisible())
                shown.push_back(section);
        return shown;
    }

    juce::String status() const { return access->updateStatusLabel.getText(); }
    juce::Colour statusColour() const
    {
        return access->updateStatusLabel.findColour(juce::Label::textColourId);
    }

    // Read only by build(), and kept through TearDown(), so a test that builds repeatedly has to
    // assign it each time.
    std::optional<VersionChecker::ServiceReply> known;
    std::unique_ptr<VersionChecker> checker;
    // Declared before the window and the panel, so it is destroyed after the components that use
    // it.
    orv::ORVLookAndFeel lookAndFeel;
    juce::Component window;
    Backdrop backdrop;
    std::unique_ptr<SettingsPanel> panel;
    std::unique_ptr<orv::SettingsPanelTestAccess> access;
    juce::StringArray calls;
    juce::StringArray opened;
    // Starts at the current time and moves forward with each click, which keeps the events in
    // order within a test.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Pins the exact bounds for one window size. A deliberate change to the layout means working out
// the affected rows again.
TEST_F(SettingsPanelTest, LaysOutEveryChildAt400By710)
{
    build();
    struct Case
    {
        const char* name;
        juce::Component* child;
        juce::Rectangle<int> expected;
    };
    // The panel sits at (10, 14) with size 380 by 682, and an inner margin of 12 gives x 22 and
    // width 356. Three tabs of 114 with gaps of 6 start at 22, 142 and 262. The fourth is centred
    // below: 22 + (356 - 114) / 2 = 143. Option pairs split the width around a gap of 10, (356 -
    // 10) / 2 = 173, so the right one starts at 205. The version text and the status run down to
    // 684, which is 12 above the panel's lower edge at 696.
    const Case cases[] = {
        {"close", &access->closeButton, {353, 27, 24, 24}},
        {"display tab", &access->displayTab, {22, 52, 114, 30}},
        {"version tab", &access->versionTab, {142, 52, 114, 30}},
        {"updates tab", &access->updatesTab, {262, 52, 114, 30}},
        {"help tab", &access->helpTab, {143, 88, 114, 30}},
        {"display heading", &access->displayHeading, {22, 136, 356, 26}},
        {"version heading", &access->versionHeading, {22, 136, 356, 26}},
        {"updates heading", &access->updatesHeading, {22, 136, 356, 26}},
        {"help heading", &access->helpHeading, {22, 136, 356, 26}},
        {"window size", &access->windowSizeLabel, {22, 176, 356, 20}},
        {"75%", &access->scale75Button, {22, 202, 173, 36}},
        {"100%", &access->scale100Button, {205, 202, 173, 36}},
        {"appearance", &access->appearanceLabel, {22, 256, 356, 20}},
        {"light", &access->lightButton, {22, 282, 173, 36}},
        {"dark", &access->darkButton, {205, 282, 173, 36}},
        {"tooltips", &access->tooltipsLabel, {22, 336, 356, 20}},
        {"on", &access->tooltipsOnButton, {22, 362, 173, 36}},
        {"off", &access->tooltipsOffButton, {205, 362, 173, 36}},
        {"note", &access->displayNote, {22, 414, 356, 60}},
        {"version text", &access->versionText, {22, 176, 356, 508}},
        {"current version", &access->currentVersionLabel, {22, 176, 356, 22}},
        {"update button", &access->updateButton, {22, 210, 356, 36}},
        {"status", &access->updateStatusLabel, {22, 260, 356, 424}},
        {"help text", &access->helpText, {22, 176, 356, 215}},
        {"support", &access->supportLink, {22, 399, 356, 24}},
        {"website", &access->websiteLink, {22, 429, 356, 24}},
        {"manual", &access->manualLink, {22, 459, 356, 24}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(c.child->getBounds(), c.expected) << c.name;
    EXPECT_EQ(access->panelBounds(), juce::Rectangle<int>(10, 14, 380, 682));
    // The height covers both rows of tabs: 30 + 6 + 30 = 66.
    EXPECT_EQ(access->tabRowBounds(), juce::Rectangle<int>(22, 52, 356, 66));

    // Bounds with nothing inside leave every child where it was.
    panel->setBounds(0, 0, 0, 710);
    EXPECT_EQ(access->closeButton.getBounds(), juce::Rectangle<int>(353, 27, 24, 24));
    EXPECT_EQ(access->manualLink.getBounds(), juce::Rectangle<int>(22, 459, 356, 24));
    EXPECT_EQ(access->panelBounds(), juce::Rectangle<int>(10, 14, 380, 682));
}

TEST_F(SettingsPanelTest, HoldsTheTextsOfEverySection)
{
    build();
    EXPECT_EQ(access->closeButton.getButtonText(), "X");
    EXPECT_EQ(access->displayHeading.getText(), "Display");
    EXPECT_EQ(access->displayNote.getText(),
              "All three are remembered for new instances, and saved with each project.");
    EXPECT_EQ(access->versionHeading.getText(), "Version");
    // The running version is spelled out here and in the label below, so a version bump has to
    // change both. The update tests also need 1.4.0 to stay newer than the running version.
    EXPECT_EQ(access->versionText.getText(),
              "ZUB -- Kick Instrument\nVersion 1.3.1\nFormats: VST3, Standalone\nQuarrow");
    EXPECT_EQ(access->updatesHeading.getText(), "Check for Updates");
    EXPECT_EQ(access->currentVersionLabel.getText(), "Current version: 1.3.1");
    EXPECT_EQ(access->helpHeading.getText(), "Help");
    EXPECT_EQ(
        access->helpText.getText(),
        "Pick a kick from the list at the top, then play any MIDI note or click the big circle to fire it. "
        "Every note plays the kick at its own recorded pitch.\n\nTRANSIENT adds attack snap. PUNCH adds body "
        "and low-end weight. Both are off at 0%.\n\nNeed a hand? Reach out any time:");

    // The expected addresses come from the same build-time macros, so changing one of them needs
    // no change here. The website link shows just the domain, and the check for a slash catches a
    // path that slips into the label.
    EXPECT_EQ(access->supportLink.getButtonText(), ZUB_SUPPORT_EMAIL);
    EXPECT_EQ(access->supportLink.getURL().toString(false), juce::String("mailto:") + ZUB_SUPPORT_EMAIL);
    EXPECT_EQ(access->websiteLink.getButtonText(), juce::URL(ZUB_WEBSITE_URL).getDomain());
    EXPECT_FALSE(access->websiteLink.getButtonText().contains("/"));
    EXPECT_EQ(access->websiteLink.getURL().toString(false), ZUB_WEBSITE_URL);
    EXPECT_EQ(access->manualLink.getButtonText(), "Download the ZUB User Manual (PDF)");
    EXPECT_EQ(access->manualLink.getURL().toString(false), ZUB_MANUAL_URL);
}

// Walks through the tabs with real clicks, then hides and shows the panel to prove that the chosen
// section is kept.
TEST_F(SettingsPanelTest, TabsShowOneSectionAtATimeAndTheLastSectionSurvivesHiding)
{
    build();
    EXPECT_EQ(visibleSections(), std::vector<Section>{Section::display});
    EXPECT_TRUE(access->displayTab.getToggleState());
    // No setter has run yet, so neither button of any pair may be lit. The panel must not assume a
    // scale, theme or tooltip state it has not been told.
    for (auto* option : {&access->scale75Button, &access->scale100Button, &access->lightButton,
                         &access->darkButton, &access->tooltipsOnButton, &access->tooltipsOffButton})
        EXPECT_FALSE(option->getToggleState()) << option->getButtonText();

    struct Case
    {
        juce::TextButton* tab;
        Section section;
    };
    // The updates tab is clicked twice in a row because a lit tab must stay lit when clicked
    // again. The list ends on help, so the check after hiding cannot pass merely by falling back
    // to the initial display section.
    const Case cases[] = {{&access->versionTab, Section::version}, {&access->updatesTab, Section::updates},
                          {&access->updatesTab, Section::updates}, {&access->helpTab, Section::help},
                          {&access->displayTab, Section::display}, {&access->helpTab, Section::help}};

    for (const auto& c : cases)
    {
        click(*c.tab);
        EXPECT_EQ(access->currentSection(), c.section) << c.tab->getButtonText();
        EXPECT_EQ(visibleSections(), std::vector<Section>{c.section}) << c.tab->getButtonText();
        for (auto* tab : {&access->displayTab, &access->versionTab, &access->updatesTab, &access->helpTab})
            EXPECT_EQ(tab->getToggleState(), tab == c.tab) << c.tab->getButtonText();
        for (auto* always :
             {static_cast<juce::Component*>(&access->closeButton), static_cast<juce::Component*>(c.tab)})
            EXPECT_TRUE(always->isVisible());
    }

    panel->setVisible(false);
    panel->setVisible(true);
    EXPECT_EQ(visibleSections(), std::vector<Section>{Section::help});
    // Switching tabs is internal to the panel and must not reach the owner's callbacks.
    EXPECT_TRUE(calls.isEmpty()) << calls.joinIntoString(", ");
}

// Clicking the unlit button of a pair produces two reports, first the value of the button that
// goes off, then the value of the one that goes on. An owner that applies each report as it comes
// ends on the right value only because the new one is last.
TEST_F(SettingsPanelTest, RadioPairsReportTheButtonTurnedOffThenTheOneTurnedOn)
{
    build();
    struct Case
    {
        std::function<void(SettingsPanel&)> set;
        juce::TextButton* clicked;
        juce::TextButton* partner;
        juce::StringArray expectedCalls;
    };
    auto& a = *access;
    // From light, a click on dark reports "light" and then "dark". If dark is already lit, nothing
    // turns off and only "dark" is reported. A scale of 0.9 matches neither button, so both start
    // unlit and a click on 75% reports just "scale 0.75".
    const Case cases[] = {
        {[](SettingsPanel& p) { p.setDarkMode(false); }, &a.darkButton, &a.lightButton, {"light", "dark"}},
        {[](SettingsPanel& p) { p.setDarkMode(true); }, &a.darkButton, &a.lightButton, {"dark"}},
        {[](SettingsPanel& p) { p.setDarkMode(true); }, &a.lightButton, &a.darkButton, {"dark", "light"}},
        {[](SettingsPanel& p) { p.setWindowScale(1.0f); },
         &a.scale75Button,
         &a.scale100Button,
         {"scale 1.00", "scale 0.75"}},
        {[](SettingsPanel& p) { p.setWindowScale(0.75f); },
         &a.scale100Button,
         &a.scale75Button,
         {"scale 0.75", "scale 1.00"}},
        {[](SettingsPanel& p) { p.setWindowScale(0.9f); },
         &a.scale75Button,
         &a.scale100Button,
         {"scale 0.75"}},
        {[](SettingsPanel& p) { p.setTooltipsOn(true); },
         &a.tooltipsOffButton,
         &a.tooltipsOnButton,
         {"tooltips on", "tooltips off"}},
        {[](SettingsPanel& p) { p.setTooltipsOn(false); },
         &a.tooltipsOnButton,
         &a.tooltipsOffButton,
         {"tooltips off", "tooltips on"}},
    };

    for (const auto& c : cases)
    {
        c.set(*panel);
        // Emptied after the setter and before the click, so the list holds the calls of this click
        // alone.
        calls.clear();
        auto& clicked = *c.clicked;
        auto& partner = *c.partner;
        click(clicked);
        EXPECT_EQ(calls, c.expectedCalls) << clicked.getButtonText();
        EXPECT_TRUE(clicked.getToggleState()) << clicked.getButtonText();
        EXPECT_FALSE(partner.getToggleState()) << clicked.getButtonText();
    }

    // The values themselves are exact.
    std::vector<float> scales;
    // Replaces the recording callback to get the raw floats. It refers to a local vector while the
    // panel lives on until teardown, so no scale button may be clicked once this test has
    // returned.
    panel->onWindowScale = [&](float scale) { scales.push_back(scale); };
    panel->setWindowScale(0.9f);
    click(access->scale75Button);
    click(access->scale100Button);
    // At 0.9 nothing is lit, so the first click reports 0.75 alone. The second turns 75% off and
    // 100% on, reporting 0.75 and then 1.0. Both values are exact in binary, so comparing floats
    // for equality is sound here.
    EXPECT_EQ(scales, (std::vector<float>{0.75f, 0.75f, 1.0f}));

    // Without callbacks a click only moves the toggles.
    panel->onThemeChanged = nullptr;
    // Calling an empty std::function throws, so the click below gets through only if the panel
    // checks the callback before using it.
    panel->setDarkMode(false);
    click(access->darkButton);
    EXPECT_TRUE(access->darkButton.getToggleState());
    EXPECT_FALSE(access->lightButton.getToggleState());
}

// Setters let the owner bring the panel in line with its state. If they called back, the owner
// would be told of its own change, so silence is part of their contract.
TEST_F(SettingsPanelTest, SettersThemeAndRefreshNeverCallBack)
{
    build();
    struct Case
    {
        std::function<void(SettingsPanel&)> set;
        bool on75, on100, light, dark, tipsOn, tipsOff;
    };
    // The rows build on one another, since the panel is not rebuilt between them. The scale of 0.9
    // in the third row clears the pair lit before it, and light, set in the fifth row, is still
    // expected in the last. Moving a row means working out the expected flags again.
    const Case cases[] = {
        {[](SettingsPanel& p) { p.setWindowScale(0.75f); }, true, false, false, false, false, false},
        {[](SettingsPanel& p) { p.setWindowScale(1.0f); }, false, true, false, false, false, false},
        {[](SettingsPanel& p) { p.setWindowScale(0.9f); }, false, false, false, false, false, false},
        {[](SettingsPanel& p) { p.setDarkMode(true); }, false, false, false, true, false, false},
        {[](SettingsPanel& p) { p.setDarkMode(false); }, false, false, true, false, false, false},
        {[](SettingsPanel& p) { p.setTooltipsOn(false); }, false, false, true, false, false, true},
        {[](SettingsPanel& p) { p.setTooltipsOn(true); }, false, false, true, false, true, false},
        {[](SettingsPanel& p) { p.applyTheme(); }, false, false, true, false, true, false},
        {[](SettingsPanel& p) { p.refreshUpdateStatus(); }, false, false, true, false, true, false},
    };

    for (const auto& c : cases)
    {
        c.set(*panel);
        EXPECT_EQ(access->scale75Button.getToggleState(), c.on75);
        EXPECT_EQ(access->scale100Button.getToggleState(), c.on100);
        EXPECT_EQ(access->lightButton.getToggleState(), c.light);
        EXPECT_EQ(access->darkButton.getToggleState(), c.dark);
        EXPECT_EQ(access->tooltipsOnButton.getToggleState(), c.tipsOn);
        EXPECT_EQ(access->tooltipsOffButton.getToggleState(), c.tipsOff);
    }
    EXPECT_TRUE(calls.isEmpty()) << calls.joinIntoString(", ");
}

TEST_F(SettingsPanelTest, OnlyTheCloseButtonClosesAndTheVeilSwallowsClicks)
{
    build();
    // With the panel body spanning x 10 to 390 and y 14 to 696, the first two points lie on the
    // veil above and below it. The third is inside, in the margin left of the children.
    clickAt({4, 4});
    clickAt({200, 702});
    clickAt({16, 400});
    EXPECT_TRUE(calls.isEmpty()) << calls.joinIntoString(", ");
    EXPECT_EQ(backdrop.presses, 0);
    EXPECT_TRUE(panel->isVisible());

    click(access->closeButton);
    EXPECT_EQ(calls, juce::StringArray{"close"});
    EXPECT_EQ(backdrop.presses, 0);

    // Without the panel the same spot reaches what lies behind it.
    panel->setVisible(false);
    // Shows that the backdrop does count presses at this point, without which the zeros above
    // would prove nothing.
    clickAt({4, 4});
    EXPECT_EQ(backdrop.presses, 1);
}

// JUCE buttons want keyboard focus by default, so a new button or link has to turn that off and be
// added to this list.
TEST_F(SettingsPanelTest, NoButtonOrLinkWantsKeyboardFocus)
{
    build();
    const juce::Component* const children[] = {
        &access->closeButton, &access->displayTab,       &access->versionTab,        &access->updatesTab,
        &access->helpTab,     &access->scale75Button,    &access->scale100Button,    &access->lightButton,
        &access->darkButton,  &access->tooltipsOnButton, &access->tooltipsOffButton, &access->updateButton,
        &access->supportLink, &access->websiteLink,      &access->manualLink};

    for (auto* child : children)
        EXPECT_FALSE(child->getWantsKeyboardFocus()) << child->getBounds().toString();
    EXPECT_FALSE(panel->getWantsKeyboardFocus());
}

TEST_F(SettingsPanelTest, ThemeRecoloursChildrenAndPaintFollowsTheFlag)
{
    using orv::Palette;
    build();

    // Going dark, light, dark covers the switch in both directions, so a colour that is set once
    // and never updated fails in one of the passes.
    for (bool dark : {true, false, true})
    {
        orv::darkMode = dark;
        panel->applyTheme();

        for (auto* heading : {&access->displayHeading, &access->versionHeading, &access->updatesHeading,
                              &access->helpHeading})
            EXPECT_EQ(heading->findColour(juce::Label::textColourId), Palette::text.forTheme(dark));
        for (auto* body : {&access->windowSizeLabel, &access->appearanceLabel, &access->tooltipsLabel,
                           &access->displayNote, &access->versionText, &access->currentVersionLabel,
                           &access->updateStatusLabel, &access->helpText})
            EXPECT_EQ(body->findColour(juce::Label::textColourId), Palette::mutedText.forTheme(dark));
        for (auto* toggle : {&access->displayTab, &access->versionTab, &access->updatesTab, &access->helpTab,
                             &access->scale75Button, &access->scale100Button, &access->lightButton,
                             &access->darkButton, &access->tooltipsOnButton, &access->tooltipsOffButton})
        {
            EXPECT_EQ(toggle->findColour(juce::TextButton::buttonColourId), Palette::outline.forTheme(dark));
            EXPECT_EQ(toggle->findColour(juce::TextButton::buttonOnColourId), Palette::accent.forTheme(dark));
            EXPECT_EQ(toggle->findColour(juce::TextButton::textColourOffId), Palette::text.forTheme(dark));
            EXPECT_EQ(toggle->findColour(juce::TextButton::textColourOnId),
                      Palette::textOnAccent.forTheme(dark));
        }
        // The update button is not a toggle, so just its unlit colours are checked.
        EXPECT_EQ(access->updateButton.findColour(juce::TextButton::buttonColourId),
                  Palette::outline.forTheme(dark));
        EXPECT_EQ(access->updateButton.findColour(juce::TextButton::textColourOffId),
                  Palette::text.forTheme(dark));
        EXPECT_EQ(access->closeButton.findColour(juce::TextButton::buttonColourId), juce::Colour(0x00000000));
        EXPECT_EQ(access->closeButton.findColour(juce::TextButton::textColourOffId),
                  Palette::mutedText.forTheme(dark));
        for (auto* link : {&access->supportLink, &access->websiteLink, &access->manualLink})
            EXPECT_EQ(link->findColour(juce::HyperlinkButton::textColourId), Palette::accent.forTheme(dark));
        // Checked inside the loop so that a theme switch which disturbs the font sizes is caught
        // too.
        EXPECT_EQ(access->displayHeading.getFont().getHeight(), 19.0f);
        EXPECT_EQ(access->versionText.getFont().getHeight(), 16.0f);
        EXPECT_EQ(access->helpText.getFont().getHeight(), 15.0f);
    }

    // Veil, panel fill and divider are read at paint time, without applyTheme.
    for (bool dark : {false, true})
    {
        orv::darkMode = dark;
        // At scale 1 a pixel position in the image is the same as a position in the panel.
        const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
        // The image starts out transparent and nothing else is drawn here, so the veil's own alpha
        // remains: 0x8c is 140 of 255, about 55 percent black.
        EXPECT_EQ(image.getPixelAt(4, 4), juce::Colour(0x8c000000)) << dark;
        EXPECT_EQ(image.getPixelAt(16, 400), Palette::panelFill.forTheme(dark)) << dark;
        // Lies in the gap of 10 pixels between the light button, which ends at x 195, and the dark
        // button, which starts at 205, so it shows the bare panel fill.
        EXPECT_EQ(image.getPixelAt(200, 300), Palette::panelFill.forTheme(dark)) << dark;
        // The divider is expected to spread evenly over rows 125 and 126, so each is halfway
        // between fill and divider colour. The tolerance of 3 per channel allows for rounding in
        // the blend.
        const auto dividerRow =
            Palette::panelFill.forTheme(dark).interpolatedWith(Palette::divider.forTheme(dark), 0.5f);
        for (auto y : {125, 126})
        {
            const auto pixel = image.getPixelAt(200, y);
            EXPECT_NEAR(pixel.getRed(), dividerRow.getRed(), 3) << dark << " row " << y;
            EXPECT_NEAR(pixel.getGreen(), dividerRow.getGreen(), 3) << dark << " row " << y;
            EXPECT_NEAR(pixel.getBlue(), dividerRow.getBlue(), 3) << dark << " row " << y;
        }
    }
}

TEST_F(SettingsPanelTest, WithoutAKnownUpdateTheButtonChecksAndTheStatusIsEmpty)
{
    build();
    EXPECT_EQ(access->updateButton.getButtonText(), "CHECK FOR UPDATES");
    EXPECT_EQ(access->updatesTab.findColour(juce::TextButton::textColourOffId), orv::Palette::text.colour());
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(access->updateButton.isEnabled());
}

TEST_F(SettingsPanelTest, AKnownUpdateShowsOnTheButtonTabAndStatusThroughThemeSwitches)
{
    known = VersionChecker::ServiceReply{true, "1.4.0", downloadPage};
    build();
    // Read once and compared under both themes below, so the test also requires the highlight
    // colour to be the same in dark and light.
    const auto highlight = orv::Palette::highlight.colour();

    EXPECT_EQ(access->updateButton.getButtonText(), "GET VERSION 1.4.0");
    EXPECT_EQ(access->updatesTab.findColour(juce::TextButton::textColourOffId), highlight);

    // Hiding and showing must leave the announcement in place, with the status line still offering
    // the page.
    panel->setVisible(false);
    panel->setVisible(true);
    EXPECT_EQ(status(), "Version 1.4.0 is available.\nPress the button to open the download page.");
    EXPECT_EQ(statusColour(), highlight);

    for (bool dark : {true, false})
    {
        orv::darkMode = dark;
        panel->applyTheme();
        EXPECT_EQ(access->updatesTab.findColour(juce::TextButton::textColourOffId), highlight);
        EXPECT_EQ(statusColour(), highlight);
        EXPECT_EQ(status(), "Version 1.4.0 is available.\nPress the button to open the download page.");
    }

    // An announced version without a usable address offers no download.
    checker->applyUpdateInfo({true, "1.4.0", "https://evil.test/zub"});
    // The checker was changed directly, so the panel has to be told to read it again. The address
    // matches no accepted prefix: the version is still announced, but the second status line and
    // the download button are gone.
    panel->refreshUpdateStatus();
    EXPECT_EQ(access->updateButton.getButtonText(), "CHECK FOR UPDATES");
    EXPECT_EQ(status(), "Version 1.4.0 is available.");
}

// Runs one check per case against a local server. The page opens only if the button already
// offered it when it was pressed, so a first press that discovers an update changes the button and
// opens nothing.
TEST_F(SettingsPanelTest, StatusAfterACheckAndWhenTheDownloadPageOpens)
{
    struct Case
    {
        const char* name;
        // What the checker knows before the press, which decides whether the button starts as a
        // download button.
        std::optional<VersionChecker::ServiceReply> knownBefore;
        // The HTTP status of the server's answer; the cases with 500 count as an unreachable
        // service even though their body is valid.
        int status;
        juce::String reply;
        const char* statusText;
        bool highlighted;
        const char* buttonText;
        bool opens;
    };

    const auto newer = replyBody("1.4.0", downloadPage);
    const auto newerUntrusted = replyBody("1.4.0", "https://evil.test/zub/1.4.0");
    const VersionChecker::ServiceReply knownWithPage{true, "1.4.0", downloadPage};
    const VersionChecker::ServiceReply knownWithoutPage{true, "1.4.0", ""};

    // With a known page and an answer of 1.3.1, the update is withdrawn: the button goes back to
    // checking and nothing opens. With a known page and a status of 500, the earlier announcement
    // still holds, so the page opens all the same. Without a usable page, a failed check leaves
    // the announcement standing and opens nothing.
    const Case cases[] = {
        {"answered, latest",
         {},
         200,
         replyBody("1.3.1", ""),
         "You are running the latest version.",
         false,
         "CHECK FOR UPDATES",
         false},
        {"answered, update withdrawn", knownWithPage, 200, replyBody("1.3.1", ""),
         "You are running the latest version.", false, "CHECK FOR UPDATES", false},
        {"answered, newer without page", knownWithoutPage, 200, newerUntrusted, "Version 1.4.0 is available.",
         true, "CHECK FOR UPDATES", false},
        {"answered, newer found by a first press",
         {},
         200,
         newer,
         "Version 1.4.0 is available.\nPress the button to open the download page.",
         true,
         "GET VERSION 1.4.0",
         false},
        {"answered, newer pressed again", knownWithPage, 200, newer,
         "Version 1.4.0 is available.\nPress the button to open the download page.", true,
         "GET VERSION 1.4.0", true},
        {"unreachable, nothing known",
         {},
         500,
         newer,
         "Could not reach the update service. Check your internet connection.",
         false,
         "CHECK FOR UPDATES",
         false},
        {"unreachable, newer without page", knownWithoutPage, 500, newer, "Version 1.4.0 is available.", true,
         "CHECK FOR UPDATES", false},
        {"unreachable, newer with page", knownWithPage, 500, newer,
         "Could not reach the update service. Opening the page for the version last announced.", true,
         "GET VERSION 1.4.0", true},
    };

    for (const auto& c : cases)
    {
        // The answer is held back until the test signals, which keeps the check running long
        // enough to observe the waiting state. The handler refers to the current case, so the
        // server must not outlive this pass of the loop, and it does not.
        LoopbackHttpServer server(
            [&c](LoopbackHttpServer& self, juce::StreamingSocket& client, const juce::String&)
            {
                if (self.holdUntilReleased(client, 5000))
                    LoopbackHttpServer::send(client, LoopbackHttpServer::response(c.status, c.reply));
            });
        // Starts each case with a fresh checker and panel, so that nothing learned in one case
        // reaches the next. The opened pages are cleared by hand because teardown leaves them.
        TearDown();
        opened.clear();
        known = c.knownBefore;
        build(server.address());
        // A rebuilt panel starts on the display section, and the update button can be clicked only
        // while its own section is showing.
        click(access->updatesTab);

        click(access->updateButton);
        // Checked without pumping messages, so the panel has to switch to the waiting state within
        // the click itself.
        EXPECT_EQ(status(), "Checking...") << c.name;
        EXPECT_EQ(statusColour(), orv::Palette::mutedText.colour()) << c.name;
        EXPECT_FALSE(access->updateButton.isEnabled()) << c.name;

        // A second click while the check runs starts nothing.
        click(access->updateButton);
        server.released.signal();
        // The button becoming enabled again is the sign that the result has reached the panel.
        ASSERT_TRUE(pumpUntil([&] { return access->updateButton.isEnabled(); })) << c.name;
        // Leaves time for late effects, such as the outcome of a second check or a page opened
        // twice, before the results are compared.
        TestKicks::pumpMessages(50);

        EXPECT_EQ(status(), c.statusText) << c.name;
        EXPECT_EQ(statusColour(),
                  c.highlighted ? orv::Palette::highlight.colour() : orv::Palette::mutedText.colour())
            << c.name;
        EXPECT_EQ(access->updateButton.getButtonText(), c.buttonText) << c.name;
        EXPECT_EQ(opened, c.opens ? juce::StringArray{downloadPage} : juce::StringArray{}) << c.name;
        // Exactly one request shows that the click on the disabled button was ignored.
        EXPECT_EQ(server.getRequests().size(), 1) << c.name;
    }
}

TEST_F(SettingsPanelTest, APanelClosedDuringACheckIsLeftAlone)
{
    LoopbackHttpServer server(
        [](LoopbackHttpServer& self, juce::StreamingSocket& client, const juce::String&)
        {
            if (self.holdUntilReleased(client, 5000))
                LoopbackHttpServer::send(client,
                                         LoopbackHttpServer::response(200, replyBody("1.4.0", downloadPage)));
        });
    // With this page known beforehand, a panel still alive when the check ends would open it. The
    // empty list further down therefore shows that the result did not act on the destroyed panel.
    known = VersionChecker::ServiceReply{true, "1.4.0", downloadPage};
    build(server.address());
    click(access->updatesTab);
    click(access->updateButton);
    // Makes sure the check is really in flight, as otherwise destroying the panel would test
    // nothing.
    ASSERT_FALSE(access->updateButton.isEnabled());

    access.reset();
    panel.reset();
    // Released only after the panel is gone, while the checker lives on, so the answer has to
    // arrive without a panel to receive it.
    server.released.signal();
    TestKicks::pumpMessages(500);
    EXPECT_TRUE(opened.isEmpty());

    // The next panel starts ready, on the state the checker kept.
    panel = std::make_unique<SettingsPanel>(*checker);
    // The new panel is neither added to the window nor given callbacks. The checks below need just
    // what its constructor takes from the checker.
    access = std::make_unique<orv::SettingsPanelTestAccess>(*panel);
    EXPECT_TRUE(access->updateButton.isEnabled());
    EXPECT_EQ(access->updateButton.getButtonText(), "GET VERSION 1.4.0");
}
} // namespace

// The panel remembers the theme of its last applyTheme() and uses it when refreshing, whereas its
// painting reads the global flag. Following the flag here would mix colours of two themes among
// the children.
TEST_F(SettingsPanelTest, TheUpdateStatusKeepsThePanelsThemeWhateverAnotherWindowSetTheFlagTo)
{
    build();
    orv::darkMode = true;
    panel->applyTheme();

    orv::darkMode = false;
    panel->refreshUpdateStatus();
    // No update is known, so the tab takes the normal text colour. It must be the dark variant,
    // although the flag has been light since the line before the refresh.
    EXPECT_EQ(access->updatesTab.findColour(juce::TextButton::textColourOffId),
              orv::Palette::text.forTheme(true));
}
