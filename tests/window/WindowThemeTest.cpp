#include "kit/Palette.h"
#include "support/ColourDistance.h"
#include "window/ZubAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

using orv::Palette;

namespace
{
// The grain overlay shifts every pixel of the panel a little towards its warm grey.
constexpr int grainTolerance = 6;
constexpr int glyphTolerance = 24;
constexpr float captionContrast = 0.45f;

const juce::Point<int> ground{200, 305};
const juce::Point<int> nameBoxInside{70, 127};
const juce::Point<int> besideCaption{21, 183};
const juce::Rectangle<int> transientCaption{20, 182, 90, 16};
const juce::Rectangle<int> tooltipArea{150, 240, 100, 30};
const juce::Point<int> tooltipBody{50, 15};

// The pixel of the area that stands out most towards the given theme's text: the darkest one for
// the light theme's dark captions, the brightest one for the dark theme's light captions.
juce::Colour mostTextLikePixel(const juce::Image& image, juce::Rectangle<int> area, bool dark)
{
    auto extreme = image.getPixelAt(area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt(x, y); dark == (p.getBrightness() > extreme.getBrightness()))
                extreme = p;
    return extreme;
}

// One instrument instance in the host with its open window.
struct Window
{
    explicit Window(bool dark)
    {
        processor.uiDarkMode = dark;
        processor.showTooltips = true;
        editor.reset(dynamic_cast<ZubAudioProcessorEditor*>(processor.createEditor()));
    }

    juce::Image render() { return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f); }

    // A tip shown alone: it covers the panel, so only the tip itself is painted.
    juce::Image renderTooltip()
    {
        auto& tip = *editor->tooltipWindow;
        tip.setBounds(tooltipArea);
        tip.setVisible(true);
        auto image = editor->createComponentSnapshot(tooltipArea, true, 1.0f);
        tip.setVisible(false);
        return image;
    }

    ZubAudioProcessor processor;
    std::unique_ptr<ZubAudioProcessorEditor> editor;
};

void expectPanelIn(const juce::Image& image, bool dark)
{
    SCOPED_TRACE(dark ? "panel expected dark" : "panel expected light");
    for (const auto& spot : {ground, besideCaption})
    {
        const auto pixel = image.getPixelAt(spot.x, spot.y);
        if (dark)
            EXPECT_LT(pixel.getBrightness(), 0.2f) << spot.toString() << " " << pixel.toDisplayString(false);
        else
            EXPECT_GT(pixel.getBrightness(), 0.65f) << spot.toString() << " " << pixel.toDisplayString(false);
    }
    EXPECT_LE(
        colourDistance(image.getPixelAt(nameBoxInside.x, nameBoxInside.y), Palette::panelFill.forTheme(dark)),
        grainTolerance);

    // The TRANSIENT caption: in its theme's title colour, and standing out from the ground beside it.
    const auto caption = mostTextLikePixel(image, transientCaption, dark);
    EXPECT_LE(colourDistance(caption, Palette::titleText.forTheme(dark)), glyphTolerance)
        << caption.toDisplayString(false);
    EXPECT_GT(std::abs(caption.getBrightness() -
                       image.getPixelAt(besideCaption.x, besideCaption.y).getBrightness()),
              captionContrast);
}

void expectTooltipIn(const juce::Image& image, bool dark)
{
    EXPECT_EQ(image.getPixelAt(tooltipBody.x, tooltipBody.y), Palette::panelFill.forTheme(dark))
        << (dark ? "tooltip expected dark" : "tooltip expected light");
}
} // namespace

// Two instances in one host share the process but not a theme: each window paints wholly in its
// own, also after the other one was opened or switched.
TEST(WindowTheme, EachWindowPaintsInItsOwnThemeAndASwitchLeavesTheOtherAsItWas)
{
    Window first(false);
    Window second(true);

    struct Step
    {
        Window* switching;
        bool toDark;
        bool firstDark, secondDark;
    } steps[] = {
        {nullptr, false, false, true},
        {&first, true, true, true},
        {&second, false, true, false},
        {&first, false, false, false},
    };

    for (const auto& step : steps)
    {
        if (step.switching != nullptr)
            step.switching->editor->setDarkMode(step.toDark);
        SCOPED_TRACE(testing::Message() << "first " << step.firstDark << ", second " << step.secondDark);
        // Every painting comes right after one of the other window, so no window can live on the
        // theme that the other one left behind.
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto firstPanel = first.render();
            const auto secondPanel = second.render();
            const auto firstTip = first.renderTooltip();
            const auto secondTip = second.renderTooltip();
            expectPanelIn(firstPanel, step.firstDark);
            expectPanelIn(secondPanel, step.secondDark);
            expectTooltipIn(firstTip, step.firstDark);
            expectTooltipIn(secondTip, step.secondDark);
        }
    }
    orv::darkMode = false;
}
