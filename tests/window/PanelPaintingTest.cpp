/*
 * Paints the real editor into off-screen images and compares single pixels with the palette. Each
 * test opens the editor through the fixture, takes a snapshot of the content or, where the scale
 * matters, of the whole editor, and samples fixed points. Painting happens inside the snapshot
 * call, so a changed field shows in the next image without running the message loop. The grain
 * moves colours slightly, so most comparisons allow a small distance instead of asking for
 * equality.
 */
#include "WindowFixture.h"
#include "kit/Palette.h"
#include "support/ColourDistance.h"

using orv::Palette;

namespace
{
// The grain overlay shifts every pixel a little towards its warm grey.
constexpr int grainTolerance = 6;

// Panel coordinates at full size. renderPanel() does not scale, so each point is also the image
// pixel, and a layout change has to be followed here.
const juce::Point<int> background{200, 305};
const juce::Point<int> nameBoxInside{70, 127};
const juce::Point<int> outputPanelInside{300, 656};
// Middle of the TUNE slider at {20, 554, 360, 20}: the value 0 lies halfway between -12 and 12, so
// an untouched thumb sits here.
const juce::Point<int> tuneThumbCentre{200, 564};
const juce::Point<int> previousArrowInside{43, 141};
const juce::Point<int> starCentre{81, 141};
// The pad starts at y 317 and is 214 high, so its middle row is 317 + 107 = 424.
const juce::Point<int> padCentreLine{120, 424};
const juce::Point<int> dropFrame{7, 300};
} // namespace

using PanelPaintingTest = WindowFixture;

TEST_F(PanelPaintingTest, EachThemePaintsItsOwnColours)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The theme has to be set before the editor is created, and openEditor() only makes a
        // processor when there is none, so each round brings its own.
        processor = std::make_unique<ZubAudioProcessor>();
        processor->uiDarkMode = dark;
        openEditor();
        const auto image = renderPanel();

        const auto ground = image.getPixelAt(background.x, background.y);
        if (dark)
            EXPECT_LT(ground.getBrightness(), 0.2f) << ground.toDisplayString(false);
        else
            EXPECT_GT(ground.getBrightness(), 0.65f) << ground.toDisplayString(false);

        const auto fill = Palette::panelFill.forTheme(dark);
        EXPECT_LE(colourDistance(image.getPixelAt(nameBoxInside.x, nameBoxInside.y), fill), grainTolerance);
        EXPECT_LE(colourDistance(image.getPixelAt(outputPanelInside.x, outputPanelInside.y), fill),
                  grainTolerance);
        EXPECT_LE(colourDistance(image.getPixelAt(tuneThumbCentre.x, tuneThumbCentre.y),
                                 Palette::accent.forTheme(dark)),
                  grainTolerance);
        // The editor has to go before the next round replaces the processor it belongs to.
        editor.reset();
    }
}

TEST_F(PanelPaintingTest, SwitchingTheThemeRepaintsInTheOtherColours)
{
    openEditor();
    // The pixel is copied out before the switch, so the same open editor gives both samples.
    const auto before = renderPanel().getPixelAt(nameBoxInside.x, nameBoxInside.y);
    editor->setDarkMode(true);
    const auto after = renderPanel().getPixelAt(nameBoxInside.x, nameBoxInside.y);

    EXPECT_LE(colourDistance(before, Palette::panelFill.forTheme(false)), grainTolerance);
    EXPECT_LE(colourDistance(after, Palette::panelFill.forTheme(true)), grainTolerance);
    // Colours set on a child are stored in it and do not follow the palette by themselves. These
    // two checks find a child that kept the old theme's colour where no pixel is sampled.
    EXPECT_EQ(content().knobs[0]->caption.findColour(juce::Label::textColourId),
              Palette::titleText.forTheme(true));
    EXPECT_EQ(content().outputSlider.findColour(juce::Slider::thumbColourId), Palette::text.forTheme(true));
}

TEST_F(PanelPaintingTest, ArrowsDimAndStarHidesWithoutKicks)
{
    openEditor();
    const auto empty = renderPanel();
    const auto dimArrow = empty.getPixelAt(previousArrowInside.x, previousArrowInside.y);
    const auto fill = Palette::panelFill.forTheme(false);
    // 0x4c / 255 is about 0.3: without kicks the arrow is drawn at 30% strength over the fill.
    const auto dimmed = fill.interpolatedWith(Palette::mutedText.forTheme(false), 0x4c / 255.0f);
    EXPECT_LE(colourDistance(dimArrow, dimmed), grainTolerance) << dimArrow.toDisplayString(false);
    EXPECT_LE(colourDistance(empty.getPixelAt(starCentre.x, starCentre.y), fill), grainTolerance)
        << "no kick, no star";

    // The file has to exist before the list is rebuilt, and the kick has to be selected before the
    // favourite is toggled, since the toggle takes no kick of its own.
    const auto kick = writeUserKick("Alpha.wav");
    content().rebuildKickList();
    content().selectKick(kick);
    content().toggleFavourite();
    const auto loaded = renderPanel();
    EXPECT_LE(colourDistance(loaded.getPixelAt(previousArrowInside.x, previousArrowInside.y),
                             Palette::mutedText.forTheme(false)),
              grainTolerance);
    EXPECT_LE(colourDistance(loaded.getPixelAt(starCentre.x, starCentre.y), Palette::accent.forTheme(false)),
              grainTolerance)
        << "a favourite shows a filled star";
}

TEST_F(PanelPaintingTest, DropVeilCoversEverythingAndHidesTheToast)
{
    processor = std::make_unique<ZubAudioProcessor>();
    processor->uiDarkMode = true;
    openEditor();
    auto& c = content();

    const auto plain = renderPanel();
    const auto fill = Palette::panelFill.forTheme(true);
    const auto line = plain.getPixelAt(padCentreLine.x, padCentreLine.y);
    // Without this the toast check below could pass with no toast at all, because the line would
    // already look like the fill.
    ASSERT_GT(colourDistance(line, fill), 12) << "the pad's centre line shows without a toast";

    c.statusMessage = "Nothing added";
    const auto withToast = renderPanel();
    EXPECT_LE(colourDistance(withToast.getPixelAt(padCentreLine.x, padCentreLine.y), fill), grainTolerance)
        << "the toast covers the pad";

    // The status message is still set, so the veil has to win over the toast, not merely follow
    // it.
    c.isDragHovering = true;
    const auto dragging = renderPanel();
    EXPECT_LE(colourDistance(dragging.getPixelAt(dropFrame.x, dropFrame.y), Palette::accent.forTheme(true)),
              grainTolerance)
        << "accent frame";
    // 0x8c / 255 is about 0.55, so the veil leaves 45% of the line's contrast. A toast underneath
    // would leave almost plain fill. The expected colour comes from a pixel that already carries
    // the grain, which allows the tighter limit of 2.
    EXPECT_LE(colourDistance(dragging.getPixelAt(padCentreLine.x, padCentreLine.y),
                             line.interpolatedWith(fill, 0x8c / 255.0f)),
              2)
        << "veil instead of the toast";
}

TEST_F(PanelPaintingTest, ClosingTheEditorUnhooksTheEngine)
{
    openEditor();
    // Both hooks must be set first, or finding them empty after closing would prove nothing.
    ASSERT_TRUE(processor->onStateRestored != nullptr);
    ASSERT_TRUE(processor->keyCache.onChange != nullptr);

    editor.reset();

    EXPECT_TRUE(processor->onStateRestored == nullptr);
    EXPECT_TRUE(processor->keyCache.onChange == nullptr);
    // A state restore is what would call a hook left behind. The round trip and the pumped
    // messages must run through with no editor there.
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    TestKicks::pumpMessages(30);
}

TEST_F(PanelPaintingTest, FaintGrainLiesOverTheChildrenAtBothSizes)
{
    openEditor();
    for (const float scale : {1.0f, 0.75f})
    {
        SCOPED_TRACE(scale);
        editor->setUiScale(scale);
        // The slider's bounds are in panel pixels, but the snapshot is taken in window pixels. At
        // 0.75 a knob of 68 by 68 becomes 51 by 51, and the container rounds outwards so that no
        // edge is cut off.
        const auto knob = content()
                              .knobs[1]
                              ->slider.getBoundsInParent()
                              .toFloat()
                              .transformedBy(juce::AffineTransform::scale(scale))
                              .getSmallestIntegerContainer();

        // Both snapshots show the same area and differ only in the overlay, so every difference is
        // the grain's. It is measured over a knob to show that the grain covers the children and
        // not just the ground.
        content().grainOverlay.setVisible(false);
        const auto bare = editor->createComponentSnapshot(knob, true, 1.0f);
        content().grainOverlay.setVisible(true);
        const auto grained = editor->createComponentSnapshot(knob, true, 1.0f);

        int changed = 0, largest = 0;
        for (int y = 0; y < bare.getHeight(); ++y)
            for (int x = 0; x < bare.getWidth(); ++x)
            {
                const int d = colourDistance(bare.getPixelAt(x, y), grained.getPixelAt(x, y));
                changed += d > 0 ? 1 : 0;
                largest = std::max(largest, d);
            }

        // More than a third of the pixels must change, so a missing or badly scaled overlay fails,
        // while the limit on the largest change keeps it subtle.
        EXPECT_GT(changed, bare.getWidth() * bare.getHeight() / 3);
        EXPECT_LE(largest, 12) << "the grain stays faint";
    }
}

TEST_F(PanelPaintingTest, GearTeethAreSolidWithTheBodyAndItsHoleStaysOpen)
{
    // Window pixels at the root of the upward and the leftward tooth, where tooth and body overlap
    // by one panel pixel, in the body between two teeth and in the hole.
    struct Case
    {
        // The gear button is at {352, 22, 20, 20}, so its centre is 362, 32 at full size and the
        // two roots lie 6 pixels above and to the left of it.
        float scale;
        juce::Point<int> upperRoot, leftRoot, body, hole;
    } cases[] = {
        {1.0f, {362, 26}, {356, 32}, {363, 28}, {361, 31}},
        {0.75f, {271, 20}, {267, 24}, {272, 21}, {271, 23}},
    };

    openEditor();
    content().grainOverlay.setVisible(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        editor->setUiScale(c.scale);
        const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        const auto body = image.getPixelAt(c.body.x, c.body.y);
        const auto hole = image.getPixelAt(c.hole.x, c.hole.y);

        // If overlapping shapes cancelled each other, as in an even-odd fill, the roots would show
        // the ground instead of the body's colour.
        for (const auto& root : {c.upperRoot, c.leftRoot})
            EXPECT_LE(colourDistance(image.getPixelAt(root.x, root.y), body), grainTolerance)
                << root.toString() << " is as solid as the body";
        EXPECT_GT(hole.getBrightness(), 0.65f) << "the light ground shows through the hole";
        EXPECT_LT(body.getBrightness(), 0.55f) << body.toDisplayString(false);
    }
}
