#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orv
{
// The round pad that shows the loaded kick as a min/max envelope. Pressing it plays note 60 through
// the keyboard state it is given; dragging a press out beyond the disc's edge hands over to onDragOut.
// The owner drives flashPhase from its own timer.
class WaveformDisplay : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Peak
    {
        float min = 0.0f;
        float max = 0.0f;
    };

    WaveformDisplay();

    // Not owned; null plays nothing.
    juce::MidiKeyboardState* keyboardState = nullptr;
    // 0 at a trigger, 1 for no flash. Written by the owner, who also repaints the pad.
    float flashPhase = 1.0f;
    std::function<void()> onDragOut;

    // Shows the kick averaged to one channel; an empty buffer clears the pad.
    void setBuffer(const juce::AudioBuffer<float>& buffer);
    void clear();

    // One pair per pixel column of the envelope.
    const std::vector<Peak>& getPeaks() const { return peaks; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildPeaks();
    void noteOff();

    std::vector<Peak> peaks;
    juce::AudioBuffer<float> monoBuffer;
    bool pressed = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformDisplay)
};
} // namespace orv
