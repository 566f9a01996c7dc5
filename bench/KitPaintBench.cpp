// Paint costs of the kit pieces drawn most often: the waveform pad (every 33 ms during a 450 ms
// flash), the panel's background grain (rebuilt on a theme switch) and one knob (four per panel).
#include "kit/GrainTexture.h"
#include "kit/ORVLookAndFeel.h"
#include "kit/Palette.h"
#include "kit/WaveformDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int padSize = 214;
constexpr int panelWidth = 400;
constexpr int panelHeight = 710;
constexpr int knobSize = 68;
constexpr double kickRate = 44100.0;

// Half a second of a decaying sine, stereo, like a long factory kick.
juce::AudioBuffer<float> makeKick()
{
    const int length = static_cast<int>(kickRate * 0.5);
    juce::AudioBuffer<float> kick(2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto t = static_cast<float>(i / kickRate);
        const float value = std::exp(-t * 8.0f) * std::sin(juce::MathConstants<float>::twoPi * 55.0f * t);
        kick.setSample(0, i, value);
        kick.setSample(1, i, value * 0.9f);
    }
    return kick;
}

void waveformPadPaint(benchmark::State& state)
{
    orv::darkMode = true;
    // The panel's look and feel keeps the typefaces alive, as in the window.
    orv::ORVLookAndFeel lookAndFeel;
    orv::WaveformDisplay pad;
    pad.setLookAndFeel(&lookAndFeel);
    pad.setSize(padSize, padSize);
    pad.setBuffer(makeKick());
    pad.flashPhase = 0.2f;
    juce::Image image(juce::Image::ARGB, padSize, padSize, true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        pad.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(padSize / 2, padSize / 2));
    }
    pad.setLookAndFeel(nullptr);
}
BENCHMARK(waveformPadPaint)->Unit(benchmark::kMicrosecond);

void grainRebuild(benchmark::State& state)
{
    orv::GrainTexture texture;
    bool dark = false;
    for (auto _ : state)
    {
        // Alternating the theme forces a full rebuild on every request.
        dark = !dark;
        orv::darkMode = dark;
        benchmark::DoNotOptimize(texture.getImage(panelWidth, panelHeight));
    }
    orv::darkMode = false;
}
BENCHMARK(grainRebuild)->Unit(benchmark::kMillisecond);

void knobPaint(benchmark::State& state)
{
    orv::ORVLookAndFeel lookAndFeel;
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel(&lookAndFeel);
    knob.setRange(0.0, 1.0);
    knob.setValue(0.65);
    knob.setSize(knobSize, knobSize);
    juce::Image image(juce::Image::ARGB, knobSize, knobSize, true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        knob.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(knobSize / 2, knobSize / 2));
    }
    knob.setLookAndFeel(nullptr);
}
BENCHMARK(knobPaint)->Unit(benchmark::kMicrosecond);
} // namespace
