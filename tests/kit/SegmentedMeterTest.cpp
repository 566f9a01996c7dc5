/*
 * Steps a level meter by hand and checks both the level it holds and the pixels it draws. Each
 * test gives the meter a lambda over a local reading, changes that reading, then calls
 * timerCallback() to advance one step without waiting for the real timer. The paint test renders
 * the meter to an image and counts accent-coloured segments, while the global orv::darkMode
 * decides which unlit colour is expected.
 */
#include "kit/SegmentedMeter.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
class SegmentedMeterTest : public testing::Test
{
protected:
    // darkMode is global and a failed ASSERT leaves a test early, so the reset sits here, where it
    // still runs.
    void TearDown() override { orv::darkMode = false; }
};

juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1),
                      std::max(component.getHeight(), 1), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

int litSegments(const juce::Image& image)
{
    // One pixel is sampled per segment, 2 px past its left edge to miss the gap. At width 246 the
    // pitch is about 8.79, so segment 1 is read at x = 10.
    const float pitch = image.getWidth() / 28.0f;
    int lit = 0;
    for (int i = 0; i < 28; ++i)
        lit += image.getPixelAt(static_cast<int>(i * pitch + 2.0f), image.getHeight() / 2) ==
                       orv::Palette::accent.colour()
                   ? 1
                   : 0;
    return lit;
}
} // namespace

TEST_F(SegmentedMeterTest, ReadingSequencesRiseFastFallSlowAndSnapToZero)
{
    struct Step
    {
        float reading;
        float expectedLevel;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const float minus24dB = std::pow(10.0f, -24.0f / 20.0f);
    // Steps within a case share one meter, so each level builds on the last. For -24 dB the target
    // is (48 - 24) / 48 = 0.5, giving 0.6 x 0.5 = 0.3, then 0.3 + 0.6 x (0.5 - 0.3) = 0.42.
    const Case cases[] = {
        {"full scale from silence", {{1.0f, 0.6f}, {1.0f, 0.84f}, {1.0f, 0.936f}}},
        {"above full scale fills the bar", {{4.0f, 0.6f}, {4.0f, 0.84f}}},
        {"at or below the silence threshold", {{1.0e-6f, 0.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f}}},
        {"-48 dB and below show nothing", {{std::pow(10.0f, -48.0f / 20.0f), 0.0f}, {1.0e-5f, 0.0f}}},
        {"-24 dB is halfway", {{minus24dB, 0.3f}, {minus24dB, 0.42f}}},
        {"release by 0.88 a step", {{1.0f, 0.6f}, {0.0f, 0.528f}, {0.0f, 0.46464f}}},
    };

    for (const auto& c : cases)
    {
        std::size_t index = 0;
        float reading = 0.0f;
        orv::SegmentedMeter meter([&] { return reading; });
        for (const auto& step : c.steps)
        {
            reading = step.reading;
            meter.timerCallback();
            EXPECT_NEAR(meter.getLevel(), step.expectedLevel, 1.0e-5f) << c.name << ", step " << index;
            ++index;
        }
    }
}

TEST_F(SegmentedMeterTest, DecaysToExactZeroAndAnEmptySourceIsSilence)
{
    float reading = 1.0f;
    orv::SegmentedMeter meter([&] { return reading; });
    meter.timerCallback();
    reading = 0.0f;

    float previous = meter.getLevel();
    int steps = 0;
    // The cap of 200 keeps a meter that never reaches zero from hanging the test.
    while (meter.getLevel() > 0.0f && steps < 200)
    {
        meter.timerCallback();
        if (meter.getLevel() > 0.0f)
        {
            EXPECT_NEAR(meter.getLevel(), previous * 0.88f, 1.0e-6f);
            EXPECT_GE(meter.getLevel(), 0.0015f);
        }
        else
            EXPECT_LT(previous * 0.88f, 0.0015f);
        previous = meter.getLevel();
        ++steps;
    }
    // 0.6 x 0.88^k falls below 0.0015 at k = 47.
    EXPECT_EQ(steps, 47);

    orv::SegmentedMeter empty({});
    empty.timerCallback();
    EXPECT_EQ(empty.getLevel(), 0.0f);
    // Both start true so the checks fail unless the call writes false.
    bool clicksHere = true, clicksOnChildren = true;
    empty.getInterceptsMouseClicks(clicksHere, clicksOnChildren);
    EXPECT_FALSE(clicksHere);
    EXPECT_FALSE(clicksOnChildren);
    EXPECT_TRUE(empty.isTimerRunning());
    EXPECT_EQ(empty.getTimerInterval(), 33);
}

TEST_F(SegmentedMeterTest, PaintsLitAndUnlitSegments)
{
    orv::darkMode = true;
    float reading = 0.0f;
    orv::SegmentedMeter meter([&] { return reading; });
    meter.setSize(246, 9);

    auto image = render(meter);
    EXPECT_EQ(litSegments(image), 0);
    EXPECT_EQ(image.getPixelAt(2, 4).getARGB(), 0xff5f5952u);
    // The gap after each segment is left clear: 5.8 px lit of an 8.79 px pitch.
    EXPECT_EQ(image.getPixelAt(7, 4).getAlpha(), 0);

    // One step at -8 dB gives 0.6 x 40/48 = 0.5: 14 segments.
    reading = std::pow(10.0f, -8.0f / 20.0f);
    meter.timerCallback();
    ASSERT_NEAR(meter.getLevel(), 0.5f, 1.0e-5f);
    image = render(meter);
    EXPECT_EQ(litSegments(image), 14);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(14 * 246 / 28.0f + 2), 4).getARGB(), 0xff5f5952u);

    reading = 1.0f;
    // Each step closes 60% of the remaining gap, so after 20 steps from 0.5 only about 0.5 x
    // 0.4^20 is left.
    for (int i = 0; i < 20; ++i)
        meter.timerCallback();
    EXPECT_EQ(litSegments(render(meter)), 28);

    orv::darkMode = false;
    reading = 0.0f;
    // From full level, 0.88^k falls below 0.0015 at k = 51, so 60 steps are enough to reach zero.
    for (int i = 0; i < 60; ++i)
        meter.timerCallback();
    image = render(meter);
    EXPECT_EQ(image.getPixelAt(2, 4).getARGB(), 0xff585853u);

    for (const auto size : {juce::Point<int>(0, 9), juce::Point<int>(246, 0)})
    {
        meter.setSize(size.x, size.y);
        juce::Image blank(juce::Image::ARGB, 10, 10, true);
        juce::Graphics g(blank);
        // Calling paint() directly on a larger, cleared image means stray drawing outside the
        // empty bounds would show up as ink.
        meter.paint(g);
        int ink = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ink += blank.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ(ink, 0) << size.toString();
    }
}
