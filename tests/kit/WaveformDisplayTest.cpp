/*
 * Drives the pad in three ways: synthetic mouse events checked through the notes and drag-outs
 * they cause, buffers checked through the peaks built from them, and rendered images checked at
 * single pixels. The keyboard state carries notes from the pad to NoteRecorder, which must be
 * constructed after it and destroyed before it. On a 214 x 214 pad the disc has its centre at
 * (107, 107) and a radius of 107, and the probe points are worked out from that.
 */
#include "kit/WaveformDisplay.h"
#include "kit/Palette.h"
#include "support/MouseEventBuilder.h"

#include <gtest/gtest.h>

namespace
{
using orv::Palette;

class WaveformDisplayTest : public testing::Test
{
protected:
    // darkMode is a global that several tests switch on; left set, it would change the colours
    // seen by later tests in the same process.
    void TearDown() override { orv::darkMode = false; }
};

struct NoteEvent
{
    bool on;
    int channel;
    int note;
    float velocity;
};

struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    explicit NoteRecorder(juce::MidiKeyboardState& s) : state(s) { state.addListener(this); }
    ~NoteRecorder() override { state.removeListener(this); }

    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back({true, channel, note, velocity});
    }
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back({false, channel, note, velocity});
    }

    juce::MidiKeyboardState& state;
    std::vector<NoteEvent> events;
};

// The image starts out fully transparent, so alpha 0 afterwards means that nothing was painted
// there.
juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

bool near(juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance &&
           std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

juce::AudioBuffer<float> constantBuffer(int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer(channels, length);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), value, length);
    return buffer;
}
} // namespace

TEST_F(WaveformDisplayTest, PressPlaysNote60AndReleaseEndsIt)
{
    juce::MidiKeyboardState keyboard;
    NoteRecorder recorder(keyboard);
    orv::WaveformDisplay pad;
    pad.setSize(214, 214);
    pad.keyboardState = &keyboard;
    int dragOuts = 0;
    pad.onDragOut = [&] { ++dragOuts; };

    // A press outside the disc but inside the rectangle counts; small drags stay inside.
    pad.mouseDown(mouseAt(pad, {3, 3}));
    // The press at (3, 3) is about 147 from the centre, beyond the radius of 107, while this point
    // is about 15 away, so no hand-over is due.
    pad.mouseDrag(mouseAt(pad, {100, 120}).dragged());
    pad.mouseUp(mouseAt(pad, {100, 120}).dragged());

    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_TRUE(recorder.events[0].on);
    EXPECT_EQ(recorder.events[0].channel, 1);
    EXPECT_EQ(recorder.events[0].note, 60);
    EXPECT_FLOAT_EQ(recorder.events[0].velocity, 1.0f);
    EXPECT_FALSE(recorder.events[1].on);
    EXPECT_EQ(recorder.events[1].channel, 1);
    EXPECT_EQ(recorder.events[1].note, 60);
    EXPECT_EQ(dragOuts, 0);
    EXPECT_FALSE(keyboard.isNoteOnForChannels(0xffff, 60));
}

TEST_F(WaveformDisplayTest, DragBeyondTheRadiusHandsOverOncePerPress)
{
    juce::MidiKeyboardState keyboard;
    NoteRecorder recorder(keyboard);
    orv::WaveformDisplay pad;
    // Wider than tall: the disc is centred at (150, 107) with radius 107.
    pad.setSize(300, 214);
    pad.keyboardState = &keyboard;
    int dragOuts = 0;
    bool noteWasOffAtHandOver = false;
    // The callback runs inside mouseDrag, so it can record whether the note-off was sent before
    // the hand-over or only after it.
    pad.onDragOut = [&]
    {
        ++dragOuts;
        noteWasOffAtHandOver = !keyboard.isNoteOn(1, 60);
    };

    for (int press = 1; press <= 2; ++press)
    {
        pad.mouseDown(mouseAt(pad, {150, 107}));
        // (257, 107) and (150, 0) both lie exactly 107 from the centre and still count as inside;
        // (258, 107) is 108 away and hands over.
        pad.mouseDrag(mouseAt(pad, {257, 107}).dragged());
        pad.mouseDrag(mouseAt(pad, {150, 0}).dragged());
        EXPECT_EQ(dragOuts, press - 1) << "exactly at the radius is inside";
        pad.mouseDrag(mouseAt(pad, {258, 107}).dragged());
        EXPECT_EQ(dragOuts, press);
        // Going further out, back in and out on the other side must not hand over again; only a
        // new press does, hence the second round of the loop.
        pad.mouseDrag(mouseAt(pad, {299, 5}).dragged());
        pad.mouseDrag(mouseAt(pad, {150, 107}).dragged());
        pad.mouseDrag(mouseAt(pad, {0, 107}).dragged());
        EXPECT_EQ(dragOuts, press);
        pad.mouseUp(mouseAt(pad, {0, 107}).dragged());
    }
    EXPECT_TRUE(noteWasOffAtHandOver);

    // Two presses: on, off at the hand-over, and nothing more at the releases.
    ASSERT_EQ(recorder.events.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(recorder.events[i].on, i % 2 == 0) << i;
        EXPECT_EQ(recorder.events[i].note, 60) << i;
        EXPECT_EQ(recorder.events[i].channel, 1) << i;
    }
}

TEST_F(WaveformDisplayTest, WithoutCallbackOrKeyboardOnlyTheLookChanges)
{
    orv::darkMode = true;
    juce::MidiKeyboardState keyboard;
    NoteRecorder recorder(keyboard);
    orv::WaveformDisplay pad;
    pad.setSize(214, 214);
    pad.keyboardState = &keyboard;

    // No onDragOut: a drag out keeps the note until release.
    pad.mouseDown(mouseAt(pad, {107, 107}));
    pad.mouseDrag(mouseAt(pad, {213, 213}).dragged());
    EXPECT_TRUE(keyboard.isNoteOn(1, 60));
    // The probe sits in the disc below the centre line, clear of the label; the dark value is the
    // fill while pressed.
    EXPECT_EQ(render(pad).getPixelAt(107, 160).getARGB(), 0xff11100fu);
    pad.mouseUp(mouseAt(pad, {213, 213}).dragged());
    EXPECT_FALSE(keyboard.isNoteOn(1, 60));
    EXPECT_EQ(recorder.events.size(), 2u);

    // No keyboard state: presses darken the disc and send nothing.
    pad.keyboardState = nullptr;
    int dragOuts = 0;
    pad.onDragOut = [&] { ++dragOuts; };
    pad.mouseDown(mouseAt(pad, {107, 107}));
    EXPECT_EQ(render(pad).getPixelAt(107, 160).getARGB(), 0xff11100fu);
    pad.mouseDrag(mouseAt(pad, {213, 213}).dragged());
    EXPECT_EQ(dragOuts, 1);
    // The hand-over ends the pressed look although the button is still down.
    EXPECT_EQ(render(pad).getPixelAt(107, 160).getARGB(), Palette::panelFill.colour().getARGB());
    pad.mouseUp(mouseAt(pad, {213, 213}).dragged());
    EXPECT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(pad.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST_F(WaveformDisplayTest, PeaksCoverEveryColumnWithoutOverlap)
{
    orv::WaveformDisplay pad;
    pad.setSize(214, 214);
    EXPECT_TRUE(pad.getPeaks().empty());

    // Channels x and -x average to silence: a flat envelope.
    juce::AudioBuffer<float> opposite(2, 5000);
    for (int i = 0; i < 5000; ++i)
    {
        const float x = std::sin(static_cast<float>(i) * 0.05f);
        opposite.setSample(0, i, x);
        opposite.setSample(1, i, -x);
    }
    pad.setBuffer(opposite);
    ASSERT_EQ(pad.getPeaks().size(), 196u);
    for (const auto& peak : pad.getPeaks())
    {
        EXPECT_EQ(peak.min, 0.0f);
        EXPECT_EQ(peak.max, 0.0f);
    }

    // Ten samples over 196 columns: each column shows the sample it starts on.
    juce::AudioBuffer<float> shortKick(1, 10);
    // The values are 0.1, -0.2, 0.3 and so on to -1.0, each different, so a column that reads the
    // wrong sample is noticed.
    for (int i = 0; i < 10; ++i)
        shortKick.setSample(
            0, i, i % 2 == 0 ? 0.1f * static_cast<float>(i + 1) : -0.1f * static_cast<float>(i + 1));
    pad.setBuffer(shortKick);
    ASSERT_EQ(pad.getPeaks().size(), 196u);
    for (int c = 0; c < 196; ++c)
    {
        // Integer division picks the sample: columns 0 to 19 show sample 0, column 20 shows 200 /
        // 196 = 1, and column 195 shows 1950 / 196 = 9.
        const float sample = shortKick.getSample(0, c * 10 / 196);
        // Each range includes zero: a sample of 0.3 gives max 0.3 and min 0, one of -0.2 gives max
        // 0 and min -0.2.
        EXPECT_EQ(pad.getPeaks()[size_t(c)].max, std::max(sample, 0.0f)) << c;
        EXPECT_EQ(pad.getPeaks()[size_t(c)].min, std::min(sample, 0.0f)) << c;
    }

    // Columns follow the size: a new size rebuilds them; the smallest pad still has one.
    struct Case
    {
        int width, height;
        size_t columns;
    };
    // The shorter side sets the count, so 300 x 214 gives the same 196 columns as 214 x 214.
    for (const auto& c : {Case{300, 214, 196}, Case{100, 50, 46}, Case{1, 1, 1}, Case{0, 0, 1}})
    {
        pad.setSize(c.width, c.height);
        EXPECT_EQ(pad.getPeaks().size(), c.columns) << c.width << "x" << c.height;
    }

    pad.clear();
    EXPECT_TRUE(pad.getPeaks().empty());
    // A kick is loaded first, so the empty result shows that a buffer without samples removes the
    // old peaks.
    pad.setBuffer(shortKick);
    pad.setBuffer(juce::AudioBuffer<float>(2, 0));
    EXPECT_TRUE(pad.getPeaks().empty());
}

TEST_F(WaveformDisplayTest, PeaksOfAVeryLongKickReachItsLastSample)
{
    // 11 million samples: column x length passes 2^31, so the index must be 64-bit.
    constexpr int length = 11'000'000;
    // The last column ends at 196 x 11000000 = 2156000000, just past 2^31 = 2147483648, while its
    // start at 195 x 11000000 still fits.
    juce::AudioBuffer<float> kick(2, length);
    kick.clear();
    kick.setSample(0, 0, -0.5f);
    kick.setSample(1, 0, -0.5f);
    // The channels are averaged, so the last peak is (0.8 + 0.4) / 2 = 0.6.
    kick.setSample(0, length - 1, 0.8f);
    kick.setSample(1, length - 1, 0.4f);

    orv::WaveformDisplay pad;
    pad.setSize(214, 214);
    pad.setBuffer(kick);

    const auto& peaks = pad.getPeaks();
    ASSERT_EQ(peaks.size(), 196u);
    EXPECT_FLOAT_EQ(peaks.front().min, -0.5f);
    EXPECT_FLOAT_EQ(peaks.back().max, 0.6f);
    // The first and last columns hold the only two impulses; anything elsewhere would mean that
    // columns overlap or are shifted.
    for (size_t c = 1; c + 1 < peaks.size(); ++c)
    {
        EXPECT_EQ(peaks[c].min, 0.0f) << c;
        EXPECT_EQ(peaks[c].max, 0.0f) << c;
    }
}

TEST_F(WaveformDisplayTest, PaintsDiscFlashAndTrace)
{
    orv::darkMode = true;
    orv::WaveformDisplay pad;
    pad.setSize(214, 214);
    // A constant 0.72392 puts the upper trace on row 50 (107 - 0.72392 / 0.85 x 66.34 = 50.5).
    pad.setBuffer(constantBuffer(1, 4000, 0.72392f));

    const auto panelFill = Palette::panelFill.colour();
    const auto accent = Palette::accent.colour();
    const auto highlight = Palette::highlight.colour();
    // discProbe lies 53 below the centre, clear of trace and label; traceProbe lies left of the
    // label on the upper trace; outside is in a corner that the disc does not reach.
    const juce::Point<int> discProbe(107, 160), traceProbe(40, 50), outside(2, 2);

    auto image = render(pad);
    EXPECT_EQ(image.getPixelAt(discProbe.x, discProbe.y), panelFill);
    EXPECT_EQ(image.getPixelAt(outside.x, outside.y).getAlpha(), 0);
    EXPECT_TRUE(near(image.getPixelAt(traceProbe.x, traceProbe.y), accent, 3));

    // At the trigger the glow is strongest and the trace is the highlight.
    pad.flashPhase = 0.0f;
    image = render(pad);
    EXPECT_TRUE(
        near(image.getPixelAt(discProbe.x, discProbe.y), panelFill.overlaidWith(accent.withAlpha(0.16f)), 1));
    EXPECT_TRUE(near(image.getPixelAt(traceProbe.x, traceProbe.y), highlight, 3));

    // Halfway: the glow is gone, the trace is halfway between accent and highlight.
    pad.flashPhase = 0.5f;
    image = render(pad);
    EXPECT_EQ(image.getPixelAt(discProbe.x, discProbe.y), panelFill);
    EXPECT_TRUE(
        near(image.getPixelAt(traceProbe.x, traceProbe.y), accent.interpolatedWith(highlight, 0.5f), 3));

    // An alpha of 0.064 is 0.4 of the full 0.16. A straight fall to zero at phase 0.5 would still
    // leave 0.096 here, so the glow has to fade faster than that.
    pad.flashPhase = 0.2f;
    image = render(pad);
    EXPECT_TRUE(near(image.getPixelAt(discProbe.x, discProbe.y),
                     panelFill.overlaidWith(accent.withAlpha(0.064f)), 1));

    // Without a kick: disc, label and centre line, no trace.
    pad.flashPhase = 1.0f;
    pad.clear();
    image = render(pad);
    EXPECT_EQ(image.getPixelAt(traceProbe.x, traceProbe.y), panelFill);
    const auto centreLine = image.getPixelAt(60, 107);
    EXPECT_NE(centreLine, panelFill);
    EXPECT_LT(std::abs(centreLine.getRed() - centreLine.getGreen()), 12);
    int labelInk = 0;
    // Exact glyph pixels depend on the font rendering, so bright pixels are counted in a 54 x 9
    // box instead of being compared.
    for (int y = 50; y < 59; ++y)
        for (int x = 80; x < 134; ++x)
            labelInk += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
    EXPECT_GT(labelInk, 10);
}

TEST_F(WaveformDisplayTest, WidePadCentresTheDiscAndAFlatKickLiesOnTheCentreLine)
{
    orv::darkMode = true;
    orv::WaveformDisplay pad;
    pad.setSize(300, 214);
    juce::AudioBuffer<float> opposite(2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        opposite.setSample(0, i, 0.5f);
        opposite.setSample(1, i, -0.5f);
    }
    pad.setBuffer(opposite);

    const auto image = render(pad);
    // The disc spans x from 150 - 107 = 43 to 257, so columns 40 and 260 stay unpainted, while
    // (60, 60) is about 102 from the centre and inside.
    EXPECT_EQ(image.getPixelAt(40, 107).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(260, 107).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(60, 60), Palette::panelFill.colour());
    // The flat trace is drawn in accent over the centre line.
    const auto onLine = image.getPixelAt(100, 107);
    EXPECT_GT(onLine.getRed(), onLine.getBlue() + 60);
    // Seven rows above the line there is plain fill, so the trace has no height.
    EXPECT_EQ(image.getPixelAt(100, 100), Palette::panelFill.colour());
}
