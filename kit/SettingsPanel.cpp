/*
 * Shows a settings overlay with four tabbed sections and passes the user's choices to callbacks
 * without applying or storing them. All widgets are created in the constructor and laid out
 * together in resized; currentSection then decides which are visible, with sectionChildren as the
 * table that ties widgets to sections. The set methods bring the outside state back to the option
 * buttons without triggering the callbacks. An update check runs from startVersionCheck through
 * the version checker to handleUpdateResult, while refreshUpdateStatus shows what the checker
 * reports at that moment. Widgets hold copies of their colours, so applyTheme has to follow a
 * palette change.
 */
#include "kit/SettingsPanel.h"

#include "kit/Fonts.h"
#include "kit/PageOpener.h"
#include "kit/Palette.h"

#include "engine/ApproximatelyEqual.h"

namespace orv
{
namespace
{
// A radio group spans the buttons with the same id under one parent, and all these buttons are
// direct children of the panel. The ids must therefore differ, or choosing a theme would switch
// off the selected tab.
constexpr int tabGroup = 501;
constexpr int scaleGroup = 502;
constexpr int themeGroup = 503;
constexpr int tooltipsGroup = 504;

constexpr float headingFontHeight = 19.0f;
constexpr float bodyFontHeight = 15.0f;
constexpr float versionFontHeight = 16.0f;
constexpr float linkFontHeight = 15.0f;

// Black at alpha 0x8c of 0xff, about 55%, so whatever lies behind the panel is dimmed but still
// visible.
const juce::Colour veilColour(0x8c000000);
constexpr float panelCornerSize = 10.0f;
constexpr float panelOutlineThickness = 1.2f;
constexpr float dividerThickness = 1.0f;
constexpr int dividerGap = 8;

// Layout of the panel frame, the header and the tabs.
constexpr int panelInsetX = 10;
constexpr int panelInsetY = 14;
constexpr int workInset = 12;
constexpr int headerHeight = 26;
constexpr int closeStripWidth = 26;
constexpr int closeSize = 24;
// Holds two tab rows and the gap between them: 30 + 6 + 30 = 66. It has to change along with
// tabRowHeight or tabGap.
constexpr int tabRowsHeight = 66;
constexpr int tabRowHeight = 30;
constexpr int tabGap = 6;
constexpr int tabsPerRow = 3;
constexpr int gapAboveHeading = 18;
constexpr int headingHeight = 26;
constexpr int gapBelowHeading = 14;

// DISPLAY section.
constexpr int optionLabelHeight = 20;
constexpr int gapBelowOptionLabel = 6;
constexpr int optionRowHeight = 36;
constexpr int gapBetweenOptionBlocks = 18;
constexpr int gapAboveNote = 16;
constexpr int noteHeight = 60;
constexpr int optionGap = 10;

// UPDATES section.
constexpr int currentVersionHeight = 22;
constexpr int gapAboveUpdateButton = 12;
constexpr int updateButtonHeight = 36;
constexpr int gapAboveStatus = 14;

// HELP section.
constexpr int helpTextHeight = 215;
constexpr int gapAboveLinks = 8;
constexpr int linkHeight = 24;
constexpr int gapBetweenLinks = 6;

// The text starts as a juce::String so that + joins the pieces; two plain literals cannot be
// added.
const juce::String displayNoteText =
    juce::String("All three are remembered for new instances, and ") + "saved with each project.";

juce::String versionTextFor(const juce::String& version)
{
    return juce::String("ZUB -- Kick Instrument\n") + "Version " + version + "\n" +
           "Formats: VST3, Standalone\n" + "Quarrow";
}

const juce::String helpTextText = juce::String("Pick a kick from the list at the top, then play any MIDI ") +
                                  "note or click the big circle to fire it. Every note plays the " +
                                  "kick at its own recorded pitch.\n\n" +
                                  "TRANSIENT adds attack snap. PUNCH adds body and low-end weight. " +
                                  "Both are off at 0%.\n\n" + "Need a hand? Reach out any time:";

const juce::String checkForUpdatesText = "CHECK FOR UPDATES";
const juce::String checkingText = "Checking...";
const juce::String latestVersionText = "You are running the latest version.";
const juce::String unreachableText = "Could not reach the update service. Check your internet connection.";
const juce::String openingLastAnnouncedText =
    "Could not reach the update service. Opening the page for the version last announced.";

// The second line appears only with a page address, because without one the button keeps its check
// text and a press opens no page.
juce::String availableText(const VersionChecker::UpdateInfo& info)
{
    auto text = "Version " + info.latestVersion + " is available.";
    if (info.updateUrl.isNotEmpty())
        text << "\nPress the button to open the download page.";
    return text;
}

// A click handler that hands a fixed value to a callback of the panel, when the callback is set.
template <typename Value>
std::function<void()> reportTo(const std::function<void(Value)>& callback, Value value)
{
    // The callback is captured by reference and looked up at click time, so it can be assigned
    // after the constructor has built the handlers; a copy made there would miss a later
    // assignment. The function object passed in must live as long as the handler, so pass a member
    // of the panel, not a temporary.
    return [&callback, value]
    {
        if (callback)
            callback(value);
    };
}

// Both components get the same width, and a pixel left over by the halving stays free at the
// right. A row of 301 gives half = (301 - 10) / 2 = 145, which uses 145 + 10 + 145 = 300.
void layOutOptionRow(juce::Rectangle<int> row, int half, juce::Component& first, juce::Component& second)
{
    first.setBounds(row.removeFromLeft(half));
    row.removeFromLeft(optionGap);
    second.setBounds(row.removeFromLeft(half));
}
} // namespace

SettingsPanel::SettingsPanel(VersionChecker& checker) : versionChecker(checker)
{
    // handleUpdateResult opens the download page through this function and skips that step when it
    // is empty.
    openDownloadPage = [](const juce::String& url) { PageOpener::open(url); };

    styleCloseButton(closeButton);
    closeButton.setButtonText("X");
    addAndMakeVisible(closeButton);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    const struct
    {
        juce::TextButton& tab;
        const char* text;
        Section section;
    } tabs[] = {{displayTab, "DISPLAY", Section::display},
                {versionTab, "VERSION", Section::version},
                {updatesTab, "UPDATES", Section::updates},
                {helpTab, "HELP", Section::help}};

    for (const auto& t : tabs)
    {
        t.tab.setButtonText(t.text);
        addAndMakeVisible(t.tab);
        styleTabButton(t.tab, tabGroup);
        // The section is copied into the handler, since the table it comes from is gone once the
        // constructor returns.
        t.tab.onClick = [this, section = t.section]
        {
            currentSection = section;
            showSection();
        };
    }
    // No tab has been clicked yet, so this one is lit by hand; showSection changes visibility only
    // and leaves the tabs' toggle states alone.
    displayTab.setToggleState(true, juce::dontSendNotification);

    styleHeadingLabel(displayHeading, "Display");
    styleBodyLabel(windowSizeLabel, "Window size");
    styleBodyLabel(appearanceLabel, "Appearance");
    styleBodyLabel(tooltipsLabel, "Tooltips");
    styleBodyLabel(displayNote, displayNoteText);

    // The two buttons of a pair share a group, so switching one on switches the other off. None is
    // lit here: that is left to setWindowScale, setDarkMode and setTooltipsOn.
    const struct
    {
        juce::TextButton& option;
        const char* text;
        int group;
        std::function<void()> report;
    } options[] = {
        {scale75Button, "75%", scaleGroup, reportTo(onWindowScale, 0.75f)},
        {scale100Button, "100%", scaleGroup, reportTo(onWindowScale, 1.0f)},
        {lightButton, "LIGHT", themeGroup, reportTo(onThemeChanged, false)},
        {darkButton, "DARK", themeGroup, reportTo(onThemeChanged, true)},
        {tooltipsOnButton, "ON", tooltipsGroup, reportTo(onTooltipsChanged, true)},
        {tooltipsOffButton, "OFF", tooltipsGroup, reportTo(onTooltipsChanged, false)},
    };

    for (const auto& o : options)
    {
        o.option.setButtonText(o.text);
        styleTabButton(o.option, o.group);
        o.option.onClick = o.report;
    }

    for (auto* child : sectionChildren(Section::display))
        addAndMakeVisible(child);

    styleHeadingLabel(versionHeading, "Version");
    styleBodyLabel(versionText, versionTextFor(VersionChecker::getCurrentVersion()));
    // Has to follow styleBodyLabel, which sets the smaller body font.
    versionText.setFont(Fonts::regular(versionFontHeight));

    styleHeadingLabel(updatesHeading, "Check for Updates");
    styleBodyLabel(currentVersionLabel, "Current version: " + VersionChecker::getCurrentVersion());
    stylePlainButton(updateButton);
    updateButton.setButtonText(checkForUpdatesText);
    updateButton.onClick = [this] { startVersionCheck(); };
    // The status stays empty until a check starts or refreshUpdateStatus finds an available
    // update.
    styleBodyLabel(updateStatusLabel, {});

    styleHeadingLabel(helpHeading, "Help");
    styleBodyLabel(helpText, helpTextText);
    const juce::String supportAddress(ZUB_SUPPORT_EMAIL);
    const juce::URL website(ZUB_WEBSITE_URL);
    styleLink(supportLink, supportAddress, juce::URL("mailto:" + supportAddress));
    // The link shows just the domain, while a click opens the full address.
    styleLink(websiteLink, website.getDomain(), website);
    styleLink(manualLink, "Download the ZUB User Manual (PDF)", juce::URL(ZUB_MANUAL_URL));

    for (auto section : {Section::version, Section::updates, Section::help})
        for (auto* child : sectionChildren(section))
            addAndMakeVisible(child);

    // These two calls come last. refreshUpdateStatus replaces texts and colours set by the styling
    // above, and showSection hides the children that addAndMakeVisible has just shown outside the
    // current section.
    refreshUpdateStatus();
    showSection();
}

// Each button is tested on its own, so a scale that matches neither leaves both unlit. With a
// notification, the change would act as a click and send the value straight back out through
// onWindowScale.
void SettingsPanel::setWindowScale(float scale)
{
    scale75Button.setToggleState(orv::approximatelyEqual(scale, 0.75f), juce::dontSendNotification);
    scale100Button.setToggleState(orv::approximatelyEqual(scale, 1.0f), juce::dontSendNotification);
}

void SettingsPanel::setDarkMode(bool dark)
{
    // Both buttons are set, because switching a radio button off does not switch its partner on.
    lightButton.setToggleState(!dark, juce::dontSendNotification);
    darkButton.setToggleState(dark, juce::dontSendNotification);
}

void SettingsPanel::setTooltipsOn(bool on)
{
    tooltipsOnButton.setToggleState(on, juce::dontSendNotification);
    tooltipsOffButton.setToggleState(!on, juce::dontSendNotification);
}

// Labels and buttons keep the colours they were given, so each is coloured again here. The panel's
// own frame reads the palette in paint and needs only the repaint at the end.
void SettingsPanel::applyTheme()
{
    // Set first, because refreshUpdateStatus below picks the colour of the UPDATES tab by it.
    darkTheme = darkMode;
    for (auto* heading : {&displayHeading, &versionHeading, &updatesHeading, &helpHeading})
        heading->setColour(juce::Label::textColourId, Palette::text.colour());

    for (auto* label : bodyLabels())
        label->setColour(juce::Label::textColourId, Palette::mutedText.colour());

    // This loop and the one above also reset the UPDATES tab and the status label to their
    // ordinary colours. refreshUpdateStatus must run after both, or the highlight for an available
    // update would be lost on a theme change.
    for (auto* button : toggleButtons())
        colourTabButton(*button);

    colourPlainButton(updateButton);
    closeButton.setColour(juce::TextButton::textColourOffId, Palette::mutedText.colour());

    for (auto* link : {&supportLink, &websiteLink, &manualLink})
        link->setColour(juce::HyperlinkButton::textColourId, Palette::accent.colour());

    refreshUpdateStatus();
    repaint();
}

// Shows what the checker reports now, without starting a check. The status is written only when an
// update is available; otherwise the earlier text stays, so a caller that wants a different
// message has to set it itself.
void SettingsPanel::refreshUpdateStatus()
{
    const auto info = versionChecker.getUpdateInfo();

    // An update without a page address still highlights the tab and fills the status, but the
    // button keeps its check text as there is no page to offer. With an address and version 1.2.0
    // it reads GET VERSION 1.2.0.
    updateButton.setButtonText(info.updateAvailable && info.updateUrl.isNotEmpty()
                                   ? "GET VERSION " + info.latestVersion
                                   : checkForUpdatesText);

    updatesTab.setColour(juce::TextButton::textColourOffId, info.updateAvailable
                                                                ? Palette::highlight.forTheme(darkTheme)
                                                                : Palette::text.forTheme(darkTheme));

    if (info.updateAvailable)
        setStatus(availableText(info), Palette::highlight.colour());
}

void SettingsPanel::visibilityChanged()
{
    // The checker's result may have changed while the panel was hidden, so it is read again on
    // showing.
    if (isVisible())
        refreshUpdateStatus();
}

void SettingsPanel::paint(juce::Graphics& g)
{
    g.fillAll(veilColour);

    const auto panel = panelBounds.toFloat();
    g.setColour(Palette::panelFill.colour());
    g.fillRoundedRectangle(panel, panelCornerSize);
    g.setColour(Palette::outline.colour());
    g.drawRoundedRectangle(panel, panelCornerSize, panelOutlineThickness);

    // The tab row is empty until resized has run with a usable size, and the divider is left out
    // until then.
    if (tabRowBounds.getWidth() >= 1 && tabRowBounds.getHeight() >= 1)
    {
        const auto y = (float)(tabRowBounds.getBottom() + dividerGap);
        g.setColour(Palette::divider.colour());
        g.drawLine((float)tabRowBounds.getX(), y, (float)tabRowBounds.getRight(), y, dividerThickness);
    }
}

// Cuts strips off the top of the work area for header, tabs and heading, then lays out all four
// sections over the same remaining area, hidden ones included. That way showSection can switch
// sections without a new layout.
void SettingsPanel::resized()
{
    const auto bounds = getLocalBounds();
    // An empty component keeps its earlier layout instead of passing negative sizes on.
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return;

    panelBounds = bounds.reduced(panelInsetX, panelInsetY);
    auto work = panelBounds.reduced(workInset);

    const auto header = work.removeFromTop(headerHeight);
    // Centres the 24 pixel button in a strip 26 wide at the right end of the header, which leaves
    // (26 - 24) / 2 = 1 pixel on each side.
    closeButton.setBounds(header.getRight() - closeStripWidth + (closeStripWidth - closeSize) / 2,
                          header.getY() + (header.getHeight() - closeSize) / 2, closeSize, closeSize);

    tabRowBounds = work.removeFromTop(tabRowsHeight);
    auto tabArea = tabRowBounds;
    // A third of what remains after the two gaps: a row of 300 gives (300 - 12) / 3 = 96.
    const int tabWidth = (tabRowBounds.getWidth() - tabGap * (tabsPerRow - 1)) / tabsPerRow;
    auto firstRow = tabArea.removeFromTop(tabRowHeight);
    for (auto* tab : {&displayTab, &versionTab, &updatesTab})
    {
        tab->setBounds(firstRow.removeFromLeft(tabWidth));
        // The gap taken after the last tab has no effect, because firstRow is not used again.
        firstRow.removeFromLeft(tabGap);
    }
    tabArea.removeFromTop(tabGap);
    // The fourth tab sits alone in the second row, centred at the same width as the others. Its
    // height is what is left of the tab area: 66 - 30 - 6 = 30.
    helpTab.setBounds(tabArea.getX() + (tabArea.getWidth() - tabWidth) / 2, tabArea.getY(), tabWidth,
                      tabArea.getHeight());

    work.removeFromTop(gapAboveHeading);
    const auto headingStrip = work.removeFromTop(headingHeight);
    // The headings can share one strip because only the current section's heading is visible.
    for (auto* heading : {&displayHeading, &versionHeading, &updatesHeading, &helpHeading})
        heading->setBounds(headingStrip);
    work.removeFromTop(gapBelowHeading);
    const auto content = work;

    {
        // Each section starts from its own copy of content, so cutting strips here leaves the full
        // area for the next one.
        auto area = content;
        const int half = (content.getWidth() - optionGap) / 2;
        const std::tuple<juce::Label*, juce::TextButton*, juce::TextButton*> blocks[] = {
            {&windowSizeLabel, &scale75Button, &scale100Button},
            {&appearanceLabel, &lightButton, &darkButton},
            {&tooltipsLabel, &tooltipsOnButton, &tooltipsOffButton}};

        for (size_t i = 0; i < std::size(blocks); ++i)
        {
            auto& [label, first, second] = blocks[i];
            // The gap goes between blocks only, so three blocks take 3 * (20 + 6 + 36) + 2 * 18 =
            // 222 pixels. With the note the section needs 222 + 16 + 60 = 298; in a lower area
            // removeFromTop gives the last parts less height, down to none.
            if (i > 0)
                area.removeFromTop(gapBetweenOptionBlocks);
            label->setBounds(area.removeFromTop(optionLabelHeight));
            area.removeFromTop(gapBelowOptionLabel);
            layOutOptionRow(area.removeFromTop(optionRowHeight), half, *first, *second);
        }
        area.removeFromTop(gapAboveNote);
        displayNote.setBounds(area.removeFromTop(noteHeight));
    }

    versionText.setBounds(content);

    {
        auto area = content;
        currentVersionLabel.setBounds(area.removeFromTop(currentVersionHeight));
        area.removeFromTop(gapAboveUpdateButton);
        updateButton.setBounds(area.removeFromTop(updateButtonHeight));
        area.removeFromTop(gapAboveStatus);
        // The status gets all the remaining height, as its messages can run over several lines.
        updateStatusLabel.setBounds(area);
    }

    {
        // This section needs 215 + 8 + 3 * 24 + 2 * 6 = 307 pixels of height, the most of the
        // fixed layouts here, so it is the first to run short in a low window.
        auto area = content;
        helpText.setBounds(area.removeFromTop(helpTextHeight));
        area.removeFromTop(gapAboveLinks);
        supportLink.setBounds(area.removeFromTop(linkHeight));
        area.removeFromTop(gapBetweenLinks);
        websiteLink.setBounds(area.removeFromTop(linkHeight));
        area.removeFromTop(gapBetweenLinks);
        manualLink.setBounds(area.removeFromTop(linkHeight));
    }
}

void SettingsPanel::showSection()
{
    // Goes through all sections each time, so the one being left is hidden without having to be
    // remembered.
    for (auto section : {Section::display, Section::version, Section::updates, Section::help})
        for (auto* child : sectionChildren(section))
            child->setVisible(section == currentSection);
}

void SettingsPanel::startVersionCheck()
{
    // Read before the check starts, so that the reply can tell a newly found update from one
    // already on offer when the button was pressed.
    const bool wasAvailable = versionChecker.getUpdateInfo().updateAvailable;
    // Blocks a second check while this one runs. Only handleUpdateResult enables the button again,
    // so it relies on the checker calling back after a failure too.
    updateButton.setEnabled(false);
    setStatus(checkingText, Palette::mutedText.colour());

    // The panel may be gone by the time the reply comes; the SafePointer is then null and the
    // reply is dropped.
    versionChecker.checkForUpdates(
        [panel = juce::Component::SafePointer<SettingsPanel>(this),
         wasAvailable](VersionChecker::UpdateInfo info, bool reachedService)
        {
            if (panel != nullptr)
                panel->handleUpdateResult(info, reachedService, wasAvailable);
        });
}

void SettingsPanel::handleUpdateResult(const VersionChecker::UpdateInfo& info, bool reachedService,
                                       bool wasAvailable)
{
    updateButton.setEnabled(true);

    // The order of the two steps differs on purpose. After a successful check the latest-version
    // text is written only if there is no update. After a failed one the unreachable text goes
    // first, so that an update the checker still reports replaces it.
    if (reachedService)
    {
        refreshUpdateStatus();
        if (!info.updateAvailable)
            setStatus(latestVersionText, Palette::mutedText.colour());
    }
    else
    {
        setStatus(unreachableText, Palette::mutedText.colour());
        refreshUpdateStatus();
    }

    // The page opens only on a press made while an update was already on offer. The check that
    // first finds version 1.2.0 has wasAvailable false and just relabels the button; the next
    // press has it true and opens the page, provided the new reply still offers the update with an
    // address.
    if (wasAvailable && info.updateAvailable && info.updateUrl.isNotEmpty())
    {
        if (openDownloadPage)
            openDownloadPage(info.updateUrl);

        // Replaces the text alone, so the label keeps the colour it was given above.
        if (!reachedService)
            updateStatusLabel.setText(openingLastAnnouncedText, juce::dontSendNotification);
    }
}

// Text and colour are set together, so a message does not inherit the colour of the one before it.
void SettingsPanel::setStatus(const juce::String& text, juce::Colour colour)
{
    updateStatusLabel.setText(text, juce::dontSendNotification);
    updateStatusLabel.setColour(juce::Label::textColourId, colour);
}

void SettingsPanel::styleHeadingLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(Fonts::bold(headingFontHeight));
    label.setColour(juce::Label::textColourId, Palette::text.colour());
    label.setJustificationType(juce::Justification::topLeft);
}

void SettingsPanel::styleBodyLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(Fonts::regular(bodyFontHeight));
    label.setColour(juce::Label::textColourId, Palette::mutedText.colour());
    label.setJustificationType(juce::Justification::topLeft);
}

// With both toggling and a radio group set, a click lights the button and puts out the others in
// its group, and a click on the lit button leaves it lit.
void SettingsPanel::styleTabButton(juce::TextButton& button, int radioGroup)
{
    button.setWantsKeyboardFocus(false);
    button.setClickingTogglesState(true);
    button.setRadioGroupId(radioGroup);
    colourTabButton(button);
}

// No colours for the on state are needed, as this button is not set to toggle.
void SettingsPanel::stylePlainButton(juce::TextButton& button)
{
    button.setWantsKeyboardFocus(false);
    colourPlainButton(button);
}

void SettingsPanel::styleCloseButton(juce::TextButton& button)
{
    button.setWantsKeyboardFocus(false);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour(juce::TextButton::textColourOffId, Palette::mutedText.colour());
}

void SettingsPanel::styleLink(juce::HyperlinkButton& link, const juce::String& text, const juce::URL& target)
{
    link.setButtonText(text);
    // The false keeps the given font height instead of fitting it to the height of the link.
    link.setFont(Fonts::regular(linkFontHeight), false, juce::Justification::topLeft);
    link.setColour(juce::HyperlinkButton::textColourId, Palette::accent.colour());
    link.setURL(target);
    link.setWantsKeyboardFocus(false);
}

// Kept apart from styleTabButton so that applyTheme can recolour a button without touching its
// group or toggle state.
void SettingsPanel::colourTabButton(juce::TextButton& button)
{
    button.setColour(juce::TextButton::buttonColourId, Palette::outline.colour());
    button.setColour(juce::TextButton::buttonOnColourId, Palette::accent.colour());
    button.setColour(juce::TextButton::textColourOffId, Palette::text.colour());
    button.setColour(juce::TextButton::textColourOnId, Palette::textOnAccent.colour());
}

void SettingsPanel::colourPlainButton(juce::TextButton& button)
{
    button.setColour(juce::TextButton::buttonColourId, Palette::outline.colour());
    button.setColour(juce::TextButton::textColourOffId, Palette::text.colour());
}

// The constructor adds children from these lists and showSection shows and hides them by the same
// lists. A section widget missing here would be neither added nor shown.
juce::Array<juce::Component*> SettingsPanel::sectionChildren(Section section)
{
    switch (section)
    {
    case Section::display:
        return {&displayHeading,   &windowSizeLabel,   &scale75Button, &scale100Button,
                &appearanceLabel,  &lightButton,       &darkButton,    &tooltipsLabel,
                &tooltipsOnButton, &tooltipsOffButton, &displayNote};
    case Section::version:
        return {&versionHeading, &versionText};
    case Section::updates:
        return {&updatesHeading, &currentVersionLabel, &updateButton, &updateStatusLabel};
    case Section::help:
        return {&helpHeading, &helpText, &supportLink, &websiteLink, &manualLink};
    }
    // Reached only for a value outside the four sections; callers then loop over nothing.
    return {};
}

// The buttons that applyTheme recolours with colourTabButton; a new tab or option missing here
// would keep the old theme's colours.
juce::Array<juce::TextButton*> SettingsPanel::toggleButtons()
{
    return {&displayTab,     &versionTab,  &updatesTab, &helpTab,          &scale75Button,
            &scale100Button, &lightButton, &darkButton, &tooltipsOnButton, &tooltipsOffButton};
}

// The labels that applyTheme sets to the muted colour. Headings are left out because they use the
// main text colour.
juce::Array<juce::Label*> SettingsPanel::bodyLabels()
{
    return {&windowSizeLabel, &appearanceLabel,     &tooltipsLabel,     &displayNote,
            &versionText,     &currentVersionLabel, &updateStatusLabel, &helpText};
}
} // namespace orv
