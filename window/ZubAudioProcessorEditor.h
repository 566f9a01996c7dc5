#pragma once

#include "ZubEditorContent.h"
#include "engine/ZubAudioProcessor.h"
#include "kit/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The instrument window: shows the fixed 400 x 710 panel at 75 % or 100 % and carries out the
// interface settings that the settings panel changes.
class ZubAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::ChangeListener
{
public:
    explicit ZubAudioProcessorEditor(ZubAudioProcessor& processorToUse);
    ~ZubAudioProcessorEditor() override;

    void setUiScale(float scale);
    void setDarkMode(bool dark);
    void setShowTooltips(bool on);

    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    ZubAudioProcessor& audioProcessor;
    ZubEditorContent content;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    float uiScale = 1.0f;

private:
    void removeTooltipWindow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZubAudioProcessorEditor)
};
