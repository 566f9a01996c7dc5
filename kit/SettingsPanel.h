#pragma once

#include "kit/Palette.h"
#include "kit/VersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orv
{
// The settings overlay: a veil over the whole instrument panel with a rounded panel holding the
// DISPLAY, VERSION, UPDATES and HELP sections. It never changes a setting itself: it reports the
// user's choices through its callbacks, and its owner keeps the toggles in step through setters
// that never call back.
class SettingsPanel : public juce::Component
{
public:
    enum class Section
    {
        display,
        version,
        updates,
        help
    };

    explicit SettingsPanel(VersionChecker& checker);

    void setWindowScale(float scale);
    void setDarkMode(bool dark);
    void setTooltipsOn(bool on);

    // Re-colours every child for the current orv::darkMode and repaints.
    void applyTheme();

    // Re-reads the update checker into the update button, the UPDATES tab and the status line.
    void refreshUpdateStatus();

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void(float)> onWindowScale;
    std::function<void(bool)> onThemeChanged;
    std::function<void(bool)> onTooltipsChanged;

    // How the download page of an announced version is opened; replaceable so tests can watch it.
    std::function<void(const juce::String& url)> openDownloadPage;

private:
    friend struct SettingsPanelTestAccess;

    void showSection();
    void startVersionCheck();
    void handleUpdateResult(const VersionChecker::UpdateInfo& info, bool reachedService, bool wasAvailable);
    void setStatus(const juce::String& text, juce::Colour colour);

    void styleHeadingLabel(juce::Label& label, const juce::String& text);
    void styleBodyLabel(juce::Label& label, const juce::String& text);
    void styleTabButton(juce::TextButton& button, int radioGroup);
    void stylePlainButton(juce::TextButton& button);
    void styleCloseButton(juce::TextButton& button);
    void styleLink(juce::HyperlinkButton& link, const juce::String& text, const juce::URL& target);

    void colourTabButton(juce::TextButton& button);
    void colourPlainButton(juce::TextButton& button);

    juce::Array<juce::Component*> sectionChildren(Section section);
    juce::Array<juce::TextButton*> toggleButtons();
    juce::Array<juce::Label*> bodyLabels();

    Section currentSection = Section::display;
    VersionChecker& versionChecker;
    // The theme of the window it lies in, as of its last colouring; the update status is coloured
    // outside painting, when another window may have set the process-wide flag.
    bool darkTheme = darkMode;

    juce::TextButton closeButton;
    juce::TextButton displayTab;
    juce::TextButton versionTab;
    juce::TextButton updatesTab;
    juce::TextButton helpTab;

    juce::Label displayHeading;
    juce::Label windowSizeLabel;
    juce::TextButton scale75Button;
    juce::TextButton scale100Button;
    juce::Label appearanceLabel;
    juce::TextButton lightButton;
    juce::TextButton darkButton;
    juce::Label tooltipsLabel;
    juce::TextButton tooltipsOnButton;
    juce::TextButton tooltipsOffButton;
    juce::Label displayNote;

    juce::Label versionHeading;
    juce::Label versionText;

    juce::Label updatesHeading;
    juce::Label currentVersionLabel;
    juce::TextButton updateButton;
    juce::Label updateStatusLabel;

    juce::Label helpHeading;
    juce::Label helpText;
    juce::HyperlinkButton supportLink;
    juce::HyperlinkButton websiteLink;
    juce::HyperlinkButton manualLink;

    juce::Rectangle<int> panelBounds;
    juce::Rectangle<int> tabRowBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPanel)
};
} // namespace orv
