/*
 * Hosts the panel and applies scale, theme and tooltip changes to the window, the settings panel
 * and the processor together. The panel reports a user's choice through callbacks, and the setters
 * here carry it out and hand the value to the processor, from which the constructor reads it when
 * a window opens. Update news arrives as a change message from the version checker and is passed
 * to the settings panel.
 */
#include "ZubAudioProcessorEditor.h"

#include "ThemedPainting.h"
#include "engine/UiSettings.h"

namespace
{
constexpr int tooltipDelayMs = 700;
} // namespace

ZubAudioProcessorEditor::ZubAudioProcessorEditor(ZubAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor(processorToUse), audioProcessor(processorToUse), content(processorToUse)
{
    addAndMakeVisible(content);

    content.onUiScaleChanged = [this](float scale) { setUiScale(scale); };
    content.onDarkModeChanged = [this](bool dark) { setDarkMode(dark); };
    content.onShowTooltipsChanged = [this](bool on) { setShowTooltips(on); };

    setUiScale(audioProcessor.uiScale);
    content.settingsPanel.setDarkMode(audioProcessor.uiDarkMode);
    setShowTooltips(audioProcessor.showTooltips);

    audioProcessor.versionChecker.addChangeListener(this);
}

ZubAudioProcessorEditor::~ZubAudioProcessorEditor()
{
    audioProcessor.versionChecker.removeChangeListener(this);
    removeTooltipWindow();
}

void ZubAudioProcessorEditor::setUiScale(float scale)
{
    // The sanitised value, not the argument, goes to the transform, the window size, the settings
    // panel and the processor, so they agree. At 0.75 the window is 300 pixels wide.
    uiScale = sanitiseUiScale(scale);
    content.setTransform(juce::AffineTransform::scale(uiScale));
    setSize(juce::roundToInt(static_cast<float>(ZubEditorContent::panelWidth) * uiScale),
            juce::roundToInt(static_cast<float>(ZubEditorContent::panelHeight) * uiScale));
    content.settingsPanel.setWindowScale(uiScale);
    audioProcessor.setUiScale(uiScale);
}

void ZubAudioProcessorEditor::setDarkMode(bool dark)
{
    orv::darkMode = dark;
    content.applyTheme();
    content.settingsPanel.setDarkMode(dark);
    audioProcessor.setUiDarkMode(dark);
}

void ZubAudioProcessorEditor::setShowTooltips(bool on)
{
    if (on && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow>(this, tooltipDelayMs);
        // A tip that alone needs repainting is painted without the panel, so it sets the theme too.
        tooltipWindow->setCachedComponentImage(new ThemedPainting(*tooltipWindow, content.darkTheme));
        // The editor has no look and feel of its own; the tips are drawn by the panel's.
        tooltipWindow->setLookAndFeel(&content.lookAndFeel);
    }
    else if (!on)
    {
        removeTooltipWindow();
    }

    content.settingsPanel.setTooltipsOn(on);
    audioProcessor.setShowTooltips(on);
}

void ZubAudioProcessorEditor::removeTooltipWindow()
{
    if (tooltipWindow == nullptr)
        return;
    // Detached first, so the tip window holds no pointer to the panel's look and feel while it is
    // destroyed.
    tooltipWindow->setLookAndFeel(nullptr);
    tooltipWindow.reset();
}

void ZubAudioProcessorEditor::resized()
{
    // The transform does the scaling; the content keeps its own unscaled size.
    content.setBounds(0, 0, content.getWidth(), content.getHeight());
}

void ZubAudioProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &audioProcessor.versionChecker)
        content.settingsPanel.refreshUpdateStatus();
}
