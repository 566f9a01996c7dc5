/*
 * Draws the loaded kick inside a disc and turns mouse presses on it into notes. setBuffer mixes
 * the kick down to monoBuffer, rebuildPeaks reduces that to one min/max pair per pixel column, and
 * paint joins the pairs into a closed outline. The mixdown is kept because the number of columns
 * follows the component's size, so each resize computes the peaks afresh. The mouse handlers share
 * pressed and dragging, which pair each press with one note-off, whether it ends by release or by
 * being dragged out.
 */
#include "kit/WaveformDisplay.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orv
{
namespace
{
constexpr int midiChannel = 1;
constexpr int padNote = 60;
constexpr float padVelocity = 1.0f;

// Geometry as proportions of the disc's diameter D.
constexpr float envelopeWidth = 0.92f;
// Half of envelopeWidth, so that the outline, drawn one pixel per column, spans the centre line.
// With a diameter of 200 there are 184 columns, starting 92 pixels left of the centre.
constexpr float traceHalfWidth = 0.46f;
constexpr float traceAmplitude = 0.31f;
// A sample of this size already reaches the full trace height; larger ones are clamped to it.
constexpr float fullScaleSample = 0.85f;
constexpr float labelOffset = 0.2f;
// Plain pixels, not scaled by the diameter, like the font height below and the line thicknesses.
constexpr float labelHeight = 16.5f;
constexpr float labelFontHeight = 12.5f;
constexpr float labelKerning = 0.16f;

constexpr float pressedDarkening = 0.25f;
// The glow over the disc is gone at a phase of 1/3, while the trace takes the whole phase to
// return to its own colour.
constexpr float flashSpeed = 3.0f;
constexpr float flashVisibleAbove = 0.001f;
constexpr float flashAlpha = 0.16f;
constexpr float ringThickness = 1.4f;
constexpr float sheenInset = 1.0f;
// Angles run clockwise from the top, so 207 to 333 degrees puts the sheen on the left side.
constexpr float sheenStart = 1.15f * juce::MathConstants<float>::pi;
constexpr float sheenEnd = 1.85f * juce::MathConstants<float>::pi;
constexpr float sheenThickness = 1.2f;
constexpr juce::uint8 sheenAlpha = 0x21;
constexpr float clipInset = 2.0f;
constexpr float centreLineBrightening = 0.25f;
constexpr float traceThickness = 1.2f;
} // namespace

WaveformDisplay::WaveformDisplay()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void WaveformDisplay::setBuffer(const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    if (channels < 1 || length < 1)
    {
        clear();
        return;
    }

    monoBuffer.setSize(1, length);
    // addFrom adds to what is there, so the mixdown has to start from silence.
    monoBuffer.clear();
    for (int channel = 0; channel < channels; ++channel)
        monoBuffer.addFrom(0, 0, buffer, channel, 0, length);
    monoBuffer.applyGain(1.0f / static_cast<float>(channels));

    rebuildPeaks();
    repaint();
}

void WaveformDisplay::clear()
{
    monoBuffer = juce::AudioBuffer<float>();
    peaks.clear();
    repaint();
}

void WaveformDisplay::rebuildPeaks()
{
    peaks.clear();
    const auto n = static_cast<juce::int64>(monoBuffer.getNumSamples());
    if (n < 1)
        return;

    // At least one column, even before the component has a size.
    const int columns = std::max(
        static_cast<int>(std::floor(static_cast<float>(std::min(getWidth(), getHeight())) * envelopeWidth)),
        1);
    peaks.reserve(static_cast<size_t>(columns));
    const float* samples = monoBuffer.getReadPointer(0);

    // 64-bit products: column x length passes 2^31 for long kicks.
    for (juce::int64 c = 0; c < columns; ++c)
    {
        // For 48000 samples in 184 columns, column 0 covers samples 0 to 259 and column 1 covers
        // 260 to 520. With fewer samples than columns, the start + 1 keeps each column at one
        // sample or more, so neighbours repeat a sample.
        const juce::int64 start = c * n / columns;
        const juce::int64 end = std::min(std::max(start + 1, (c + 1) * n / columns), n);
        // Both ends start at 0, so a column always includes the zero line, even where its samples
        // lie wholly on one side.
        Peak peak;
        for (auto i = start; i < end; ++i)
        {
            peak.min = std::min(peak.min, samples[i]);
            peak.max = std::max(peak.max, samples[i]);
        }
        peaks.push_back(peak);
    }
}

void WaveformDisplay::noteOff()
{
    if (keyboardState != nullptr)
        keyboardState->noteOff(midiChannel, padNote, 0.0f);
}

void WaveformDisplay::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    dragging = false;
    if (keyboardState != nullptr)
        keyboardState->noteOn(midiChannel, padNote, padVelocity);
    repaint();
}

void WaveformDisplay::mouseDrag(const juce::MouseEvent& event)
{
    // One press hands over at most once. Without a handler the pad simply stays pressed until the
    // mouse is released.
    if (dragging || !onDragOut)
        return;

    const juce::Point<float> centre(static_cast<float>(getWidth()) / 2.0f,
                                    static_cast<float>(getHeight()) / 2.0f);
    const float radius = static_cast<float>(std::min(getWidth(), getHeight())) / 2.0f;
    if (centre.getDistanceFrom(event.position) <= radius)
        return;

    // The note is released and the pad put back to rest before the handler runs, so neither
    // depends on what it does or on a later mouseUp.
    dragging = true;
    noteOff();
    pressed = false;
    repaint();
    onDragOut();
}

void WaveformDisplay::mouseUp(const juce::MouseEvent&)
{
    // After a drag out pressed is already false, which prevents a second note-off.
    if (pressed)
        noteOff();
    pressed = false;
    dragging = false;
    repaint();
}

void WaveformDisplay::resized()
{
    rebuildPeaks();
}

void WaveformDisplay::paint(juce::Graphics& g)
{
    const auto diameter = static_cast<float>(std::min(getWidth(), getHeight()));
    const auto r = diameter / 2.0f;
    const juce::Point<float> centre(static_cast<float>(getWidth()) / 2.0f,
                                    static_cast<float>(getHeight()) / 2.0f);
    const juce::Rectangle<float> disc(centre.x - r, centre.y - r, diameter, diameter);

    const auto panelFill = Palette::panelFill.colour();
    g.setColour(pressed ? panelFill.darker(pressedDarkening) : panelFill);
    g.fillEllipse(disc);

    if (flashPhase < 1.0f)
    {
        const float glow = std::max(1.0f - flashSpeed * flashPhase, 0.0f);
        if (glow > flashVisibleAbove)
        {
            g.setColour(Palette::accent.colour().withAlpha(glow * flashAlpha));
            g.fillEllipse(disc);
        }
    }

    g.setColour(Palette::outline.colour());
    g.drawEllipse(disc.reduced(0.5f), ringThickness);

    juce::Path sheen;
    sheen.addCentredArc(centre.x, centre.y, r - sheenInset, r - sheenInset, 0.0f, sheenStart, sheenEnd, true);
    g.setColour(Palette::grainLight.colour().withAlpha(sheenAlpha));
    g.strokePath(sheen, juce::PathStrokeType(sheenThickness, juce::PathStrokeType::mitered,
                                             juce::PathStrokeType::butt));

    // Everything drawn from here on is cut to the disc. The saved state is restored on leaving,
    // including by the early return for an empty pad.
    const juce::Graphics::ScopedSaveState clipped(g);
    juce::Path clip;
    clip.addEllipse(disc.reduced(clipInset));
    g.reduceClipRegion(clip);

    g.setColour(Palette::waveLabel.colour());
    g.setFont(Fonts::bold(labelFontHeight).withExtraKerningFactor(labelKerning));
    g.drawText(
        "KICK",
        juce::Rectangle<float>(centre.x - r, centre.y - r + labelOffset * diameter, diameter, labelHeight),
        juce::Justification::centred, true);

    const float x0 = centre.x - traceHalfWidth * diameter;
    g.setColour(Palette::outline.colour().brighter(centreLineBrightening));
    g.drawLine(x0, centre.y, centre.x + traceHalfWidth * diameter, centre.y, 1.0f);

    if (peaks.empty())
        return;

    const float amplitude = traceAmplitude * diameter;
    const auto yFor = [&](float sample)
    { return centre.y - juce::jlimit(-1.0f, 1.0f, sample / fullScaleSample) * amplitude; };
    const auto count = static_cast<int>(peaks.size());

    // Runs along the maxima from left to right and back along the minima, giving one closed shape.
    juce::Path envelope;
    envelope.startNewSubPath(x0, yFor(peaks.front().max));
    for (int i = 1; i < count; ++i)
        envelope.lineTo(x0 + static_cast<float>(i), yFor(peaks[static_cast<size_t>(i)].max));
    for (int i = count - 1; i >= 0; --i)
        envelope.lineTo(x0 + static_cast<float>(i), yFor(peaks[static_cast<size_t>(i)].min));
    envelope.closeSubPath();

    const auto accent = Palette::accent.colour();
    // Fully the highlight colour at phase 0, halfway at 0.5 and the plain accent from 1 on.
    g.setColour(flashPhase < 1.0f ? accent.interpolatedWith(Palette::highlight.colour(), 1.0f - flashPhase)
                                  : accent);
    g.strokePath(envelope, juce::PathStrokeType(traceThickness, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
}
} // namespace orv
