/*
 * Checks the look and feel by asking it for layouts, bounds and fonts, and by drawing components
 * into images and reading single pixels. render paints a component on a transparent image and
 * pixelIs compares one pixel with a palette colour, so the tests pick points whose colour follows
 * from the geometry. Palette colours depend on the global theme flag, which has to be set before
 * drawing. A look and feel must outlive the components it is installed on, so it is detached from
 * them before they go away.
 */
#include "kit/ORVLookAndFeel.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using orv::Palette;

// Each case may switch the theme; the next one starts from light again.
class ORVLookAndFeelTest : public testing::Test
{
protected:
    void TearDown() override { orv::darkMode = false; }
};

// Paints without a window. The image starts out transparent, so alpha 0 later means that nothing
// was drawn there.
juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

// Channels within a tolerance, so antialiased edges and blending rounding do not matter.
bool near(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance &&
           std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// Coordinates are cut to whole pixels, so 93.9 reads column 93. The result carries both colours,
// so a failure shows what was found.
testing::AssertionResult pixelIs(const juce::Image& image, float x, float y, juce::Colour expected)
{
    const auto actual = image.getPixelAt(static_cast<int>(x), static_cast<int>(y));
    if (near(actual, expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString(true) << ", expected "
           << expected.toDisplayString(true);
}

// A slider from -12 to 12 and 20 px high, so its track is centred on y 10. The look and feel
// passed in must live longer than this object, whose destructor detaches it.
struct HorizontalSlider
{
    explicit HorizontalSlider(orv::ORVLookAndFeel& lookAndFeel, bool bipolar, double value, int width = 360)
    {
        slider.setLookAndFeel(&lookAndFeel);
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        if (bipolar)
            slider.getProperties().set(orv::ORVLookAndFeel::bipolarProperty, true);
        slider.setRange(-12.0, 12.0);
        slider.setValue(value, juce::dontSendNotification);
        slider.setBounds(0, 0, width, 20);
    }
    ~HorizontalSlider() { slider.setLookAndFeel(nullptr); }

    juce::Slider slider;
};
} // namespace

TEST_F(ORVLookAndFeelTest, SliderLayoutKeepsTheThumbInsideAndShowsNoTextBox)
{
    struct Case
    {
        const char* name;
        juce::Slider::SliderStyle style;
        bool bipolar;
        int width;
        juce::Rectangle<int> expected;
    };
    // Expected bounds leave the thumb radius free at both ends: 360 - 2 * 8 = 344 and 360 - 2 * 6
    // = 348. The tiny ones would come out negative, 12 - 16 = -4 and 11 - 12 = -1, and are held at
    // 0.
    const Case cases[] = {
        {"plain", juce::Slider::LinearHorizontal, false, 360, {8, 0, 344, 20}},
        {"bipolar", juce::Slider::LinearHorizontal, true, 360, {6, 0, 348, 20}},
        {"tiny", juce::Slider::LinearHorizontal, false, 12, {8, 0, 0, 20}},
        {"tiny bipolar", juce::Slider::LinearHorizontal, true, 11, {6, 0, 0, 20}},
    };

    orv::ORVLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        // A text box is asked for, so the empty bounds below show that the look and feel drops it.
        // In the plain cases the property is present but false, which must count as unipolar.
        juce::Slider slider(c.style, juce::Slider::TextBoxBelow);
        slider.getProperties().set(orv::ORVLookAndFeel::bipolarProperty, c.bipolar);
        slider.setSize(c.width, 20);

        const auto layout = lookAndFeel.getSliderLayout(slider);
        EXPECT_EQ(layout.sliderBounds, c.expected) << c.name;
        EXPECT_TRUE(layout.textBoxBounds.isEmpty()) << c.name;
        EXPECT_EQ(orv::ORVLookAndFeel::thumbRadius(slider), c.bipolar ? 6 : 8) << c.name;
    }

    // Other styles are left to the framework's look and feel, text box included.
    juce::LookAndFeel_V4 framework;
    for (const auto style : {juce::Slider::LinearVertical, juce::Slider::RotaryHorizontalVerticalDrag})
    {
        juce::Slider slider(style, juce::Slider::TextBoxBelow);
        slider.setSize(60, 200);
        const auto ours = lookAndFeel.getSliderLayout(slider);
        const auto theirs = framework.getSliderLayout(slider);
        EXPECT_EQ(ours.sliderBounds, theirs.sliderBounds);
        EXPECT_EQ(ours.textBoxBounds, theirs.textBoxBounds);
        // Without this, two empty text boxes would pass as equal.
        EXPECT_FALSE(ours.textBoxBounds.isEmpty());
    }
}

TEST_F(ORVLookAndFeelTest, UnipolarSliderFillsFromTheLeftWithTheWideThumb)
{
    orv::darkMode = true;
    orv::ORVLookAndFeel lookAndFeel;
    HorizontalSlider fixture(lookAndFeel, false, -6.0); // a quarter of the way: x = 8 + 86 = 94
    const auto image = render(fixture.slider);

    const float trackMiddle = 10.0f;
    // Column 40 lies in the filled part left of the thumb, 200 in the empty part right of it.
    EXPECT_TRUE(pixelIs(image, 40, trackMiddle, Palette::accent.colour()));
    EXPECT_TRUE(pixelIs(image, 200, trackMiddle, Palette::sliderTrack.colour()));
    EXPECT_TRUE(pixelIs(image, 94, trackMiddle, Palette::text.colour()));
    // The wide thumb reaches 6 px above the track's middle; above and below the track is clear.
    EXPECT_TRUE(pixelIs(image, 94, trackMiddle - 6, Palette::text.colour()));
    // Rows 5 and 14 are clear away from the thumb, so the track has to fit in rows 6 to 13.
    EXPECT_EQ(image.getPixelAt(200, 5).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(200, 14).getAlpha(), 0);
}

TEST_F(ORVLookAndFeelTest, BipolarSliderFillsFromTheCentreWithTheNarrowThumb)
{
    orv::ORVLookAndFeel lookAndFeel;
    const float trackMiddle = 10.0f;
    // Slider area 6..354: the centre is x 180, -6 lies at 93 and +9 at 310.5.
    {
        // -6 is a quarter of the way: 6 + 0.25 * 348 = 93. The fill runs from there to the centre
        // at 180, so 140 is filled while 40 and 220 are bare track.
        HorizontalSlider fixture(lookAndFeel, true, -6.0);
        const auto image = render(fixture.slider);
        EXPECT_TRUE(pixelIs(image, 140, trackMiddle, Palette::accent.colour()));
        EXPECT_TRUE(pixelIs(image, 40, trackMiddle, Palette::neutral.colour()));
        EXPECT_TRUE(pixelIs(image, 220, trackMiddle, Palette::neutral.colour()));
        EXPECT_TRUE(pixelIs(image, 93, trackMiddle - 4, Palette::accent.colour()));
        EXPECT_EQ(image.getPixelAt(93, 3).getAlpha(), 0);
    }
    {
        // 9 is 21 of 24 units along: 6 + 0.875 * 348 = 310.5. The fill now lies right of the
        // centre, so 250 is filled, and 140 and 340 are bare.
        HorizontalSlider fixture(lookAndFeel, true, 9.0);
        const auto image = render(fixture.slider);
        EXPECT_TRUE(pixelIs(image, 250, trackMiddle, Palette::accent.colour()));
        EXPECT_TRUE(pixelIs(image, 140, trackMiddle, Palette::neutral.colour()));
        EXPECT_TRUE(pixelIs(image, 340, trackMiddle, Palette::neutral.colour()));
    }
    {
        // At the centre value there is no fill, only the thumb.
        HorizontalSlider fixture(lookAndFeel, true, 0.0);
        const auto image = render(fixture.slider);
        // 8 px to either side of the centre is just outside the thumb radius of 6, so a fill would
        // show there.
        EXPECT_TRUE(pixelIs(image, 172, trackMiddle, Palette::neutral.colour()));
        EXPECT_TRUE(pixelIs(image, 188, trackMiddle, Palette::neutral.colour()));
        EXPECT_TRUE(pixelIs(image, 180, trackMiddle, Palette::accent.colour()));
    }
}

TEST_F(ORVLookAndFeelTest, VerticalSliderIsDrawnByTheFramework)
{
    orv::ORVLookAndFeel ours;
    juce::LookAndFeel_V4 framework;
    juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setValue(0.3);
    slider.setSize(30, 120);

    // One slider is drawn twice with just the look and feel changed, so value, range and size
    // cannot cause a difference. The pixels are then compared without tolerance.
    slider.setLookAndFeel(&framework);
    const auto expected = render(slider);
    slider.setLookAndFeel(&ours);
    const auto actual = render(slider);
    slider.setLookAndFeel(nullptr);

    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 30; ++x)
            differing += actual.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ORVLookAndFeelTest, KnobDrawsTicksBackdropFaceAndPointer)
{
    orv::darkMode = true;
    ASSERT_TRUE(orv::ORVLookAndFeel::getKnobImage().isValid());
    EXPECT_EQ(orv::ORVLookAndFeel::getKnobImage().getWidth(), 512);

    orv::ORVLookAndFeel lookAndFeel;
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel(&lookAndFeel);
    // The sweep goes clockwise from 1.25 pi at the lower left to 2.75 pi at the lower right, 1.5
    // pi in all. Eleven ticks are then 0.15 pi apart, and tick 5 is at 1.25 pi + 5 * 0.15 pi = 2
    // pi, the top.
    knob.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                             true);
    knob.setRange(0.0, 1.0);
    knob.setSize(100, 100);

    // R = 50 - 11 = 39 around (50, 50); angles from twelve o'clock, clockwise.
    const auto at = [](float angle, float radius)
    { return juce::Point<float>(50.0f + radius * std::sin(angle), 50.0f - radius * std::cos(angle)); };
    const float pi = juce::MathConstants<float>::pi;

    knob.setValue(0.0);
    auto image = render(knob);
    // Tick 5 of 0..10 points straight up, between 41.2 and 47.1 px out; between ticks nothing.
    const auto tick = image.getPixelAt(49, 6);
    // Pixel (49, 6) is about 43.5 px from the centre, inside the tick. Its edges are antialiased,
    // so alpha just has to pass 100, and the colour is compared as if opaque.
    EXPECT_GT(tick.getAlpha(), 100);
    EXPECT_TRUE(
        near(tick.withAlpha(juce::uint8(0xff)), Palette::knobTick.colour().withAlpha(juce::uint8(0xff)), 4));
    // Half a tick spacing past the top tick, at a radius inside the tick band: about pixel (60,
    // 7).
    const auto gap = at(pi * 2.0f + 0.075f * pi, 44.0f);
    EXPECT_EQ(image.getPixelAt(int(gap.x), int(gap.y)).getAlpha(), 0);
    // The backdrop shows as a rim between the face (radius 34.4) and its own edge (36.6).
    const auto rim = at(pi, 35.6f);
    EXPECT_TRUE(pixelIs(image, rim.x, rim.y, Palette::knobBackdrop.colour()));
    // The pointer runs from 5.8 to 27.8 px out at the start angle.
    const auto pointerAtStart = at(pi * 1.25f, 18.0f);
    // At radius 18 the start angle falls on pixel (37, 62) and the end angle on (62, 62). With
    // value 0 the pointer covers the first and not the second; with value 1 they swap.
    EXPECT_TRUE(pixelIs(image, pointerAtStart.x, pointerAtStart.y, Palette::accent.colour()));
    const auto pointerAtEnd = at(pi * 2.75f, 18.0f);
    EXPECT_FALSE(pixelIs(image, pointerAtEnd.x, pointerAtEnd.y, Palette::accent.colour()));

    knob.setValue(1.0);
    image = render(knob);
    EXPECT_TRUE(pixelIs(image, pointerAtEnd.x, pointerAtEnd.y, Palette::accent.colour()));
    EXPECT_FALSE(pixelIs(image, pointerAtStart.x, pointerAtStart.y, Palette::accent.colour()));

    // Under 34 by 34 the radius stays at 6: ticks reach 7.2 px out and nothing lies beyond them.
    knob.setSize(20, 20);
    image = render(knob);
    // Half the size less 11 would be 10 - 11 = -1, so the lower limit of 6 applies. The ticks then
    // end at 6 * 47.1 / 39, about 7.2, and the bound of 8.5 leaves room for antialiased edges.
    int inkBeyondTicks = 0, inkAtTicks = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const float distance = std::hypot(x + 0.5f - 10.0f, y + 0.5f - 10.0f);
            const bool inked = image.getPixelAt(x, y).getAlpha() > 0;
            inkBeyondTicks += distance > 8.5f && inked ? 1 : 0;
            inkAtTicks += distance > 6.6f && distance < 7.2f && inked ? 1 : 0;
        }
    EXPECT_EQ(inkBeyondTicks, 0);
    EXPECT_GT(inkAtTicks, 5);
    knob.setLookAndFeel(nullptr);
}

TEST_F(ORVLookAndFeelTest, TooltipOpensAwayFromTheNearestEdgesAndStaysInside)
{
    orv::ORVLookAndFeel lookAndFeel;
    const juce::String tip("Undo the last change");
    const juce::Rectangle<int> area(0, 0, 800, 600);

    struct Case
    {
        juce::Point<int> pointer;
        bool opensLeft, opensUp;
    };
    // The tip opens right and down unless the pointer is past the middle of the area, judged for
    // each axis. The middle itself, (400, 300), still opens right and down; one pixel further,
    // (401, 301) flips both.
    const Case cases[] = {
        {{100, 100}, false, false}, {{700, 100}, true, false},  {{100, 500}, false, true},
        {{700, 500}, true, true},   {{400, 300}, false, false}, {{401, 301}, true, true},
    };
    for (const auto& c : cases)
    {
        const auto bounds = lookAndFeel.getTooltipBounds(tip, c.pointer, area);
        SCOPED_TRACE(c.pointer.toString().toStdString());
        // The side facing the pointer is checked, as the far side depends on the text size. For
        // (700, 100) the right edge must be 700 - 12 = 688 and the top 100 + 20 = 120.
        EXPECT_EQ(c.opensLeft ? bounds.getRight() : bounds.getX(),
                  c.opensLeft ? c.pointer.x - 12 : c.pointer.x + 20);
        EXPECT_EQ(c.opensUp ? bounds.getBottom() : bounds.getY(),
                  c.opensUp ? c.pointer.y - 8 : c.pointer.y + 20);
        EXPECT_TRUE(area.contains(bounds));
    }

    // Near the edges the tip is pushed back inside, keeping its size.
    const auto free = lookAndFeel.getTooltipBounds(tip, {100, 100}, area);
    // The tip has to fit the 200 by 100 area used next, or it could not be pushed inside at full
    // size.
    ASSERT_LT(free.getWidth(), 190);
    ASSERT_LT(free.getHeight(), 45);
    const juce::Rectangle<int> small(0, 0, 200, 100);
    for (const auto pointer : {juce::Point<int>(99, 10), juce::Point<int>(101, 10), juce::Point<int>(99, 49)})
    {
        const auto bounds = lookAndFeel.getTooltipBounds(tip, pointer, small);
        // An area with the same centre but far larger, so the tip opens to the same side with room
        // to spare. A difference from it proves that the small area moved the tip.
        const auto unconstrained = lookAndFeel.getTooltipBounds(
            tip, pointer, small.withSize(2000, 1000).withCentre(small.getCentre()));
        EXPECT_TRUE(small.contains(bounds)) << pointer.toString();
        EXPECT_NE(bounds, unconstrained) << pointer.toString();
        EXPECT_EQ(bounds.getWidth(), free.getWidth());
        EXPECT_EQ(bounds.getHeight(), free.getHeight());
    }

    // Long text wraps at 238 px: no wider than that plus the padding, and taller.
    const auto longTip = lookAndFeel.getTooltipBounds(
        "Click to hear the loaded kick. Drag it out to drop the processed kick into your project as a wav, "
        "exactly as the knobs have it.",
        {100, 100}, area);
    EXPECT_LE(longTip.getWidth(), 238 + 22);
    EXPECT_GT(longTip.getWidth(), free.getWidth());
    // With 16 px of padding taken off both, the long text must be at least twice as high as the
    // short one.
    EXPECT_GE(longTip.getHeight() - 16, 2 * (free.getHeight() - 16));
}

TEST_F(ORVLookAndFeelTest, TooltipDrawsItsBoxAndKeepsItsLinesAtTheSizeItAskedFor)
{
    // The dark theme gives light text on a dark panel, which the brightness limit of 0.4 below
    // relies on.
    orv::darkMode = true;
    orv::ORVLookAndFeel lookAndFeel;
    const juce::String texts[] = {
        "Undo",
        "Redo",
        "Settings",
        "Randomise the shaping knobs",
        "Compare with the unshaped kick",
        "Click to hear the loaded kick. Drag it out to drop the processed kick into your project as a wav, "
        "exactly as the knobs have it.",
    };
    for (const auto& text : texts)
    {
        const auto bounds = lookAndFeel.getTooltipBounds(text, {10, 10}, {0, 0, 1000, 1000});

        juce::Image image(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight() + 2, true);
        juce::Graphics g(image);
        lookAndFeel.drawTooltip(g, text, bounds.getWidth(), bounds.getHeight());

        // Text kept on its measured lines stays inside the padding; an extra line would spill into it.
        int textInPadding = 0;
        // The outer 2 px are skipped because of the outline. Of the rest, rows 2 to 5 and the
        // matching four at the bottom are examined, where no letter belongs.
        for (int y = 2; y < bounds.getHeight() - 2; ++y)
            for (int x = 2; x < bounds.getWidth() - 2; ++x)
                if (y < 6 || y >= bounds.getHeight() - 6)
                    textInPadding += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
        EXPECT_EQ(textInPadding, 0) << text;

        EXPECT_TRUE(pixelIs(image, 4, 4, Palette::panelFill.colour())) << text;
        EXPECT_TRUE(pixelIs(image, bounds.getWidth() / 2.0f, 0, Palette::outline.colour())) << text;
        // The shadow shows below the body.
        const auto shadow = image.getPixelAt(bounds.getWidth() / 2, bounds.getHeight());
        EXPECT_GT(shadow.getAlpha(), 0x20) << text;
    }
}

TEST_F(ORVLookAndFeelTest, LabelsDrawInRegular17WhateverTheirFont)
{
    orv::ORVLookAndFeel lookAndFeel;
    const auto draw = [&](const juce::Font& font, juce::LookAndFeel* installed)
    {
        juce::Label label({}, "PUNCH 42%");
        label.setLookAndFeel(installed);
        label.setFont(font);
        label.setSize(160, 40);
        const auto image = render(label);
        label.setLookAndFeel(nullptr);
        return image;
    };
    const auto same = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };

    const auto large = draw(orv::Fonts::bold(34.0f), &lookAndFeel);
    const auto regular = draw(orv::Fonts::regular(17.0f), &lookAndFeel);
    EXPECT_TRUE(same(large, regular));

    // Without it the label's own font shows: the comparison above can tell fonts apart.
    juce::LookAndFeel_V4 framework;
    EXPECT_FALSE(
        same(draw(orv::Fonts::bold(34.0f), &framework), draw(orv::Fonts::regular(17.0f), &framework)));
}

TEST_F(ORVLookAndFeelTest, FontsOfButtonsMenusBoxesAndLabels)
{
    orv::ORVLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    // A font unlike the expected one, so the label case fails if the label's own font gets
    // through.
    label.setFont(orv::Fonts::bold(40.0f));

    struct Case
    {
        const char* name;
        juce::Font font;
        juce::Typeface::Ptr typeface;
        float height, kerning;
    };
    // The button font grows with the button, 20 * 0.42 = 8.4, up to a limit: 60 * 0.42 would be
    // 25.2, but 18 is expected. Typefaces are compared by pointer, which works while lookAndFeel
    // keeps the shared cache alive.
    const Case cases[] = {
        {"button 20", lookAndFeel.getTextButtonFont(button, 20), orv::Fonts::semiBoldTypeface(), 8.4f, 0.08f},
        {"button 60", lookAndFeel.getTextButtonFont(button, 60), orv::Fonts::semiBoldTypeface(), 18.0f,
         0.08f},
        {"popup menu", lookAndFeel.getPopupMenuFont(), orv::Fonts::regularTypeface(), 15.5f, 0.0f},
        {"combo box", lookAndFeel.getComboBoxFont(box), orv::Fonts::regularTypeface(), 19.5f, 0.0f},
        {"label", lookAndFeel.getLabelFont(label), orv::Fonts::regularTypeface(), 17.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.font.getTypefacePtr(), c.typeface) << c.name;
        EXPECT_NEAR(c.font.getHeight(), c.height, 1.0e-4f) << c.name;
        EXPECT_FLOAT_EQ(c.font.getExtraKerningFactor(), c.kerning) << c.name;
    }
}

TEST_F(ORVLookAndFeelTest, TwoLookAndFeelsShareOneTypefacePerWeight)
{
    // Weak, so that the test itself does not keep the cache alive; the shared pointer it is
    // assigned from is gone right after the assignment.
    std::weak_ptr<orv::Fonts::TypefaceCache> cache;
    {
        auto first = std::make_unique<orv::ORVLookAndFeel>();
        auto second = std::make_unique<orv::ORVLookAndFeel>();
        juce::Label label;
        juce::TextButton button;
        cache = orv::Fonts::TypefaceCache::getShared();

        EXPECT_EQ(first->getLabelFont(label).getTypefacePtr(), second->getLabelFont(label).getTypefacePtr());
        EXPECT_EQ(first->getTextButtonFont(button, 30).getTypefacePtr(),
                  second->getTextButtonFont(button, 30).getTypefacePtr());
        EXPECT_NE(first->getLabelFont(label).getTypefacePtr(),
                  first->getTextButtonFont(button, 30).getTypefacePtr());

        first.reset();
        // The second one still holds the cache. It goes at the end of the scope, and the cache has
        // to go with it.
        EXPECT_FALSE(cache.expired());
    }
    EXPECT_TRUE(cache.expired());
}

TEST_F(ORVLookAndFeelTest, ApplyThemeSetsTheColourIdsAndTheFlagAloneDoesNot)
{
    struct Case
    {
        int id;
        juce::uint32 dark, light;
    };
    // Rows with equal values in both columns, such as the arrow, check the value itself; the
    // others also show whether the theme was switched.
    const Case cases[] = {
        {juce::ComboBox::backgroundColourId, 0xff161513, 0xff20211d},
        {juce::ComboBox::textColourId, 0xffe9dac2, 0xffdddad0},
        {juce::ComboBox::outlineColourId, 0x00000000, 0x00000000},
        {juce::ComboBox::arrowColourId, 0xff8a8074, 0xff8a8074},
        {juce::ComboBox::buttonColourId, 0xff161513, 0xff20211d},
        {juce::PopupMenu::backgroundColourId, 0xff232220, 0xff2c2d29},
        {juce::PopupMenu::textColourId, 0xffe9dac2, 0xffdddad0},
        {juce::PopupMenu::highlightedBackgroundColourId, 0x38ec6b21, 0x38ec6b21},
        {juce::PopupMenu::highlightedTextColourId, 0xffff843d, 0xffff843d},
        {juce::Slider::textBoxTextColourId, 0xffb4ae9f, 0xff55534b},
        {juce::Slider::textBoxBackgroundColourId, 0x00000000, 0x00000000},
        {juce::Slider::textBoxOutlineColourId, 0x00000000, 0x00000000},
        {juce::Label::textColourId, 0xffb4ae9f, 0xff55534b},
    };
    const auto expectTheme = [&](const orv::ORVLookAndFeel& lookAndFeel, bool dark, const char* when)
    {
        for (const auto& c : cases)
            EXPECT_EQ(lookAndFeel.findColour(c.id).getARGB(), dark ? c.dark : c.light)
                << when << ", id 0x" << std::hex << c.id;
    };

    // The constructor takes the theme from the flag, so the flag has to be set first.
    orv::darkMode = true;
    orv::ORVLookAndFeel lookAndFeel;
    expectTheme(lookAndFeel, true, "constructed dark");

    // The flag alone changes what is drawn directly, not the colour ids.
    orv::darkMode = false;
    expectTheme(lookAndFeel, true, "flag flipped");
    // 6 is 18 of 24 units along, which puts the thumb at 8 + 0.75 * 344 = 266 and leaves bare
    // track at 300.
    HorizontalSlider fixture(lookAndFeel, false, 6.0);
    EXPECT_TRUE(pixelIs(render(fixture.slider), 300, 10, Palette::sliderTrack.forTheme(false)));
    EXPECT_TRUE(pixelIs(render(fixture.slider), 266, 10, Palette::text.forTheme(false)));

    lookAndFeel.applyTheme();
    expectTheme(lookAndFeel, false, "applied light");
    orv::darkMode = true;
    lookAndFeel.applyTheme();
    expectTheme(lookAndFeel, true, "applied dark");
}
