// The whole instrument panel painted once, as after a theme switch or when the window opens, at both
// window sizes; and the narrow repaints that run while the window is idle or flashing: the meter strip
// every 33 ms and the waveform pad every 33 ms for 450 ms after each trigger.
#include "engine/ZubAudioProcessor.h"
#include "window/ZubAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct OpenWindow
{
    explicit OpenWindow(float scale)
    {
        processor.uiScale = scale;
        editor.reset(dynamic_cast<ZubAudioProcessorEditor*>(processor.createEditor()));
        editor->setShowTooltips(false);
    }

    ZubAudioProcessor processor;
    std::unique_ptr<ZubAudioProcessorEditor> editor;
};

void paintRegion(benchmark::State& state, float scale, juce::Rectangle<int> panelRegion)
{
    OpenWindow window(scale);
    auto& editor = *window.editor;
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    const auto clip = panelRegion.toFloat()
                          .transformedBy(juce::AffineTransform::scale(scale))
                          .getSmallestIntegerContainer();

    {
        juce::Graphics warmUp(image);
        editor.paintEntireComponent(warmUp, false);
    }

    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.reduceClipRegion(clip);
        editor.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(clip.getCentreX(), clip.getCentreY()));
    }
}

const juce::Rectangle<int> wholePanel{0, 0, 400, 710};
const juce::Rectangle<int> meterStrip{116, 639, 246, 9};
const juce::Rectangle<int> waveformPad{93, 317, 214, 214};

void panelPaintFullSize(benchmark::State& state)
{
    paintRegion(state, 1.0f, wholePanel);
}
BENCHMARK(panelPaintFullSize)->Unit(benchmark::kMicrosecond);

void panelPaintThreeQuarterSize(benchmark::State& state)
{
    paintRegion(state, 0.75f, wholePanel);
}
BENCHMARK(panelPaintThreeQuarterSize)->Unit(benchmark::kMicrosecond);

void meterRepaint(benchmark::State& state)
{
    paintRegion(state, 1.0f, meterStrip);
}
BENCHMARK(meterRepaint)->Unit(benchmark::kMicrosecond);

void waveformFlashRepaint(benchmark::State& state)
{
    paintRegion(state, 1.0f, waveformPad);
}
BENCHMARK(waveformFlashRepaint)->Unit(benchmark::kMicrosecond);
} // namespace
