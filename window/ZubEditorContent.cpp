/*
 * Builds, paints and wires the instrument panel, and turns clicks, keys, drops and browser
 * requests into calls on the processor. A chosen kick goes through selectKick to the hidden
 * kickSelector, whose change callback loadChosenKick loads the sample, resets the shaping
 * parameters and refreshes waveform, browser and star. The selector's ids are the keys of
 * kickFilesById, so rebuildKickList has to run after kick files change and before a new one can be
 * selected. The processor's sample path decides which kick counts as loaded. A 33 ms timer follows
 * the trigger flash, the undo stacks and the toast's expiry.
 */
#include "ZubEditorContent.h"

#include "BinaryData.h"
#include "KickDropFilter.h"
#include "PanelArtwork.h"
#include "ThemedPainting.h"
#include "ValueTexts.h"
#include "engine/ApproximatelyEqual.h"
#include "engine/FavouritesStore.h"
#include "engine/FolderWalk.h"
#include "engine/KickDisplayName.h"
#include "engine/KickLibrary.h"
#include "engine/MissingFolders.h"
#include "engine/ParameterIds.h"
#include "engine/PathBytes.h"
#include "engine/Utf8Text.h"
#include "kit/DrawStar.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
using orv::Palette;
namespace Fonts = orv::Fonts;

// Geometry of the panel, in its own 400 x 710 pixels.
namespace Layout
{
const juce::Rectangle<int> wholePanel{0, 0, ZubEditorContent::panelWidth, ZubEditorContent::panelHeight};
// The box spans x 20 to 380. The arrows take 20 to 65 and 335 to 380 and are hit-tested by the
// panel itself; the star and the browse area between them are child components, so none of these
// targets may overlap.
const juce::Rectangle<int> nameBox{20, 123, 360, 37};
const juce::Rectangle<int> previousArrow{20, 123, 45, 37};
const juce::Rectangle<int> nextArrow{335, 123, 45, 37};
const juce::Rectangle<int> favouriteStar{73, 133, 17, 17};
const juce::Rectangle<int> kickName{107, 123, 186, 37};
// Starts where the star ends (73 + 17 = 90) and stops at the next arrow's left edge (90 + 245 =
// 335), so it takes no click meant for either. The kick name and the key are shown inside this
// span.
const juce::Rectangle<int> browseArea{90, 123, 245, 37};
const juce::Rectangle<int> detectedKey{293, 123, 36, 37};
const juce::Rectangle<int> waveform{93, 317, 214, 214};
const juce::Rectangle<int> outputValue{35, 628, 62, 20};
const juce::Rectangle<int> tuneSlider{20, 554, 360, 20};
const juce::Rectangle<int> tuneValue{240, 536, 140, 14};
const juce::Rectangle<int> outputSlider{116, 612, 246, 20};
const juce::Rectangle<int> outputMeter{116, 639, 246, 9};
const juce::Rectangle<int> gearButton{352, 22, 20, 20};

// Column i starts at x 20 + 90 * i, so four knobs fill 20 to 380. The 68 px slider begins 11 px
// into its column, which centres it: 11 + 68 + 11 = 90.
constexpr int knobColumnWidth = 90;
constexpr int knobSliderX = 31;
constexpr int knobLabelX = 20;
constexpr int headerButtonX = 26;
constexpr int headerButtonStep = 26;
constexpr int headerButtonY = 22;
constexpr int headerButtonSize = 20;

juce::Rectangle<int> knobSlider(int i)
{
    return {knobSliderX + knobColumnWidth * i, 212, 68, 68};
}

juce::Rectangle<int> knobCaption(int i)
{
    return {knobLabelX + knobColumnWidth * i, 182, knobColumnWidth, 16};
}

juce::Rectangle<int> knobValue(int i)
{
    return {knobLabelX + knobColumnWidth * i, 280, knobColumnWidth, 17};
}

// Slots count from the left with 6 px between them; slot 3, the compare button, covers x 104 to
// 124.
juce::Rectangle<int> headerButton(int i)
{
    return {headerButtonX + headerButtonStep * i, headerButtonY, headerButtonSize, headerButtonSize};
}

// Painted decoration.
const juce::Rectangle<float> title{63.0f, 16.0f, 274.0f, 68.0f};
const juce::Rectangle<float> tagline{40.0f, 93.0f, 320.0f, 22.0f};
constexpr float upperRuleY = 117.0f;
constexpr float lowerRuleY = 672.0f;
// Half a pixel inside nameBox on each side, so that a 1 px stroke centred on it covers whole
// pixels (20 to 21 at the left) instead of blurring over two.
const juce::Rectangle<float> nameBoxOutline{20.5f, 123.5f, 359.0f, 36.0f};
const juce::Rectangle<float> tuneCaption{20.0f, 536.0f, 140.0f, 14.0f};
const juce::Rectangle<float> rulerLowLabel{20.0f, 578.0f, 40.0f, 12.0f};
const juce::Rectangle<float> rulerHighLabel{340.0f, 578.0f, 40.0f, 12.0f};
const juce::Rectangle<float> outputPanel{20.0f, 599.0f, 360.0f, 65.0f};
const juce::Rectangle<float> outputPanelOutline{20.5f, 599.5f, 359.0f, 64.0f};
const juce::Rectangle<float> outputCaption{35.0f, 610.0f, 62.0f, 14.0f};
const juce::Line<float> outputDivider{102.0f, 611.0f, 102.0f, 652.0f};
const juce::Rectangle<float> credit{20.0f, 683.0f, 360.0f, 16.0f};
// Shares its centre, x 200 and y 424, with the waveform pad; move both together.
const juce::Rectangle<float> toast{105.0f, 407.0f, 190.0f, 34.0f};

// A name box separator at x, an arrow's inner edge, short of the box's top and bottom.
constexpr int nameBoxDividerInset = 7;

// With the box at y 123 and 37 px high, the line runs from y 130 to y 153.
juce::Line<float> nameBoxDivider(int x)
{
    return {static_cast<float>(x), static_cast<float>(nameBox.getY() + nameBoxDividerInset),
            static_cast<float>(x), static_cast<float>(nameBox.getBottom() - nameBoxDividerInset)};
}

// The drop veil's frame and text box inside the panel's bounds, empty when the panel is smaller.
constexpr int dropOutlineInset = 8;
constexpr int dropTextInset = 30;

juce::Rectangle<float> dropOutline(juce::Rectangle<int> panel)
{
    return panel.reduced(dropOutlineInset).toFloat();
}

// Only the sides are inset; the full height is kept, so vertically centred text lands in the
// middle of the panel.
juce::Rectangle<int> dropText(juce::Rectangle<int> panel)
{
    return panel.reduced(dropTextInset, 0);
}
} // namespace Layout

constexpr int timerIntervalMs = 33;
// At one tick every 33 ms, a flash of this length is drawn in about 13 steps.
constexpr juce::uint32 flashLengthMs = 450;
constexpr float titleAngleDegrees = -2.5f;
constexpr float titleStrokeThickness = 3.8f;
constexpr float boxCornerSize = 7.0f;
constexpr float dropOutlineCorner = 10.0f;
constexpr float dropOutlineThickness = 2.5f;
constexpr float screwDiameter = 11.0f;
constexpr float screwInset = 16.0f;
// Counts the gaps, so 25 ticks are drawn, 348 / 24 = 14.5 px apart: one per semitone from -12 to
// +12. It has to stay twice rulerSemitones for the end labels to be true.
constexpr int rulerTicks = 24;
// The first tick at 26 and the last at 26 + 348 = 374 both lie 6 px inside the ends of the TUNE
// slider (20 to 380).
constexpr float rulerFirstTickX = 26.0f;
constexpr float rulerSpan = 348.0f;
constexpr float rulerTickY = 571.0f;
constexpr int rulerSemitones = 12;
constexpr float captionKerning = 0.13636364f;

constexpr juce::uint8 disabledArrowAlpha = 0x4c;
constexpr juce::uint8 rulerTickAlpha = 0x61;
constexpr juce::uint8 rulerLabelAlpha = 0xcc;
// Out of 255: 140 is about 55 %, which leaves the panel visible through the drop veil, while the
// toast's 235 (about 92 %) nearly hides what is under it.
constexpr juce::uint8 veilAlpha = 0x8c;
constexpr juce::uint8 toastAlpha = 0xeb;
constexpr juce::uint8 idleGearAlpha = 0xb2;
constexpr juce::uint8 disabledIconAlpha = 0x47;
// ARGB values; the slot colours have alpha 0x99 (60 %), so the screw's gradient shows through the
// slot, while the four face colours are opaque.
constexpr juce::uint32 screwSlotDark = 0x99e9dac2;
constexpr juce::uint32 screwSlotLight = 0x99242420;
constexpr juce::uint32 screwTopDark = 0xff6b6660;
constexpr juce::uint32 screwBottomDark = 0xff191714;
constexpr juce::uint32 screwTopLight = 0xffe4e2da;
constexpr juce::uint32 screwBottomLight = 0xffa5a299;

const juce::String chooseKickText{"Choose a kick..."};

// Kick management.
constexpr juce::uint32 statusLifetimeMs = 2500;
const juce::String nothingAddedText{"Nothing added"};
const juce::String kickRemovedText{"Kick removed"};
const juce::String couldNotRemoveText{"Could not remove"};
const juce::String addKicksTitle{"Choose kicks to add to your ZUB library"};

// The label's default border is removed, because these text boxes are just 14 to 20 px high and
// the inset would take room from the text.
void setUpLabel(juce::Label& label, const juce::Font& font, juce::Justification justification)
{
    label.setFont(font);
    label.setJustificationType(justification);
    label.setBorderSize({});
}

// Fill and outline are separate rectangles because the stroke's path lies half a pixel inside the
// filled area.
void fillRoundedBox(juce::Graphics& g, juce::Rectangle<float> fill, juce::Rectangle<float> outline,
                    float corner)
{
    g.setColour(Palette::panelFill.colour());
    g.fillRoundedRectangle(fill, corner);
    g.setColour(Palette::outline.colour());
    g.drawRoundedRectangle(outline, corner, 1.0f);
}
} // namespace

//==============================================================================
// Click targets over the painted name box.
void ZubEditorContent::ClickCatcher::mouseEnter(const juce::MouseEvent&)
{
    if (onHover)
        onHover(true);
}

void ZubEditorContent::ClickCatcher::mouseExit(const juce::MouseEvent&)
{
    if (onHover)
        onHover(false);
}

// A click counts on release, and only while the pointer is still inside, so a press can be
// cancelled by dragging away. The release arrives here even then, since the component that got the
// press also gets the mouse up.
void ZubEditorContent::ClickCatcher::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains(e.getPosition()))
        onClick(e);
}

// An empty text means that no tooltip is shown.
juce::String ZubEditorContent::ClickCatcher::getTooltip()
{
    return tooltipSource ? tooltipSource() : juce::String();
}

//==============================================================================
// Construction: every child, its callbacks and the engine's hooks.
ZubEditorContent::ZubEditorContent(ZubAudioProcessor& processorToUse)
    : processor(processorToUse), kickBrowser(&processorToUse.favourites, &processorToUse.keyCache),
      outputMeter([&engine = processorToUse]
                  { return std::max(engine.meterLevelLeft.load(), engine.meterLevelRight.load()); }),
      settingsPanel(processorToUse.versionChecker),
      grainOverlay(
          juce::ImageCache::getFromMemory(ZubBinary::grain_overlay_png, ZubBinary::grain_overlay_pngSize))
{
    // Children inherit this look from the panel. The destructor sets it back to nullptr, so that
    // no component still points at it while the panel is taken down.
    setLookAndFeel(&lookAndFeel);
    // The component takes ownership of the object made with new. It refers to the darkTheme field
    // rather than copying it, so applyTheme just has to update that field for later paints to
    // follow.
    setCachedComponentImage(new ThemedPainting(*this, darkTheme));

    // A key can arrive after its kick was listed or loaded. The browser was given the same cache
    // and the name box prints the key, so both are repainted.
    processor.keyCache.onChange = [this]
    {
        kickBrowser.repaint();
        repaint(Layout::nameBox);
    };

    // The panel handles the shortcuts in keyPressed, so it takes the focus while the selector, the
    // header buttons and the gear decline it.
    setWantsKeyboardFocus(true);

    // Added without being made visible: it holds the choice, with names by id, and reports a
    // change through onChange. What the user sees is kickNameLabel and the browser.
    addChildComponent(kickSelector);
    kickSelector.setTextWhenNoChoicesAvailable("No presets installed");
    kickSelector.setTextWhenNothingSelected(chooseKickText);
    kickSelector.setWantsKeyboardFocus(false);
    // Runs only for selections made with a notification. rebuildKickList and syncToCurrentKick
    // select silently, so they can follow the loaded kick without loading it again.
    kickSelector.onChange = [this] { loadChosenKick(); };

    addAndMakeVisible(kickNameLabel);
    kickNameLabel.setText(chooseKickText, juce::dontSendNotification);
    kickNameLabel.setJustificationType(juce::Justification::centred);
    kickNameLabel.setFont(Fonts::semiBold(16.5f).withExtraKerningFactor(0.04848485f));
    kickNameLabel.setColour(juce::Label::textColourId, Palette::text.colour());
    // The name lies within the browse area, so it leaves clicks to that catcher.
    kickNameLabel.setInterceptsMouseClicks(false, false);
    // A long name is squeezed to 75 % of its width before it is cut short.
    kickNameLabel.setMinimumHorizontalScale(0.75f);

    addAndMakeVisible(browseArea);
    browseArea.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    browseArea.onClick = [this](const juce::MouseEvent&) { toggleKickBrowser(); };

    addAndMakeVisible(favouriteStar);
    favouriteStar.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    favouriteStar.onClick = [this](const juce::MouseEvent&) { toggleFavourite(); };
    // The star is painted by paintNameBox and not by its catcher, so the hover state is kept in
    // the panel and the box is repainted.
    favouriteStar.onHover = [this](bool hovered)
    {
        favouriteStarHovered = hovered;
        repaint(Layout::nameBox);
    };

    addChildComponent(kickBrowser);
    // Goes through selectKick as the arrows do, so a choice in the browser follows the same rules
    // for undo and loading.
    kickBrowser.onKickChosen = [this](juce::File kick) { selectKick(kick); };
    kickBrowser.onFavouritesChanged = [this] { refreshFavouriteStar(); };

    // The knobs have to exist before setUpTooltips and the final setSize, which both go through
    // the knobs array.
    setUpKnobs();

    addAndMakeVisible(waveform);
    waveform.keyboardState = &processor.keyboardState;
    waveform.onDragOut = [this] { dragOutProcessedKick(); };

    setUpTuneAndOutput();

    addAndMakeVisible(outputMeter);

    addAndMakeVisible(gearButton);
    gearButton.setWantsKeyboardFocus(false);
    gearButton.onClick = [this]
    {
        // The gear both opens and closes the settings. On opening, the panel moves in front of its
        // siblings, the grain included; the false leaves the keyboard focus where it was.
        settingsPanel.setVisible(!settingsPanel.isVisible());
        if (settingsPanel.isVisible())
            settingsPanel.toFront(false);
    };

    setUpHeader();

    addChildComponent(settingsPanel);
    installSettingsCallbacks();

    // The grain covers the whole panel from the front, so it has to let the mouse through, or no
    // control below it would get a click.
    addAndMakeVisible(grainOverlay);
    grainOverlay.setInterceptsMouseClicks(false, false);
    grainOverlay.toFront(false);

    // Tells the panel that the processor has put back a stored state, possibly with another kick,
    // so that selection, waveform and star catch up.
    processor.onStateRestored = [this] { syncToCurrentKick(); };
    installBrowserCallbacks();
    setUpTooltips();

    rebuildKickList();
    refreshWaveform();
    startTimer(timerIntervalMs);
    // Last, because the change of size calls resized(), which places the knobs and the other
    // children made above.
    setSize(panelWidth, panelHeight);
}

// The processor outlives its window, so the hooks that capture this are cleared first; a key found
// or a state restored later would otherwise call into a destroyed panel. The timer stops before
// the children that it repaints go.
ZubEditorContent::~ZubEditorContent()
{
    processor.keyCache.onChange = nullptr;
    processor.onStateRestored = nullptr;
    stopTimer();
    setLookAndFeel(nullptr);
}

// The order of these calls fixes each knob's column in resized() and its text in the knobTips
// array; change all three together.
void ZubEditorContent::setUpKnobs()
{
    makeKnob(ParameterIds::transient, "TRANSIENT", transientText);
    makeKnob(ParameterIds::punch, "PUNCH", transientText);
    makeKnob(ParameterIds::length, "LENGTH", transientText);
    makeKnob(ParameterIds::tone, "TONE", toneText);
}

void ZubEditorContent::setUpTuneAndOutput()
{
    addAndMakeVisible(tuneSlider);
    // The step is stored when the drag starts, before the value moves, so the whole drag is undone
    // at once.
    tuneSlider.onDragStart = [this] { processor.pushUndoStep(); };
    tuneSlider.getProperties().set(orv::ORVLookAndFeel::bipolarProperty, true);
    // The modifier argument makes a single Alt-click reset the slider as well as a double-click.
    tuneSlider.setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
    // The attachment gives the slider its range and the parameter's current value. onValueChange
    // is set after it, so the first text comes from the updateTuneText call further down.
    tuneAttachment = std::make_unique<SliderAttachment>(processor.parameters, ParameterIds::tune, tuneSlider);
    tuneSlider.onValueChange = [this] { updateTuneText(); };

    addAndMakeVisible(tuneValueLabel);
    setUpLabel(tuneValueLabel, Fonts::regular(16.0f).withExtraKerningFactor(0.0f),
               juce::Justification::centredRight);
    tuneValueLabel.setColour(juce::Label::textColourId, Palette::titleText.colour());
    tuneValueLabel.setInterceptsMouseClicks(false, false);
    updateTuneText();

    addAndMakeVisible(outputSlider);
    outputSlider.onDragStart = [this] { processor.pushUndoStep(); };
    colourOutputSlider();
    outputSlider.setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
    outputAttachment =
        std::make_unique<SliderAttachment>(processor.parameters, ParameterIds::outputGain, outputSlider);
    outputSlider.onValueChange = [this] { updateOutputText(); };

    addAndMakeVisible(outputValueLabel);
    setUpLabel(outputValueLabel, Fonts::regular(16.0f).withExtraKerningFactor(0.0f),
               juce::Justification::centredLeft);
    outputValueLabel.setColour(juce::Label::textColourId, Palette::text.colour());
    outputValueLabel.setInterceptsMouseClicks(false, false);
    updateOutputText();
}

void ZubEditorContent::setUpHeader()
{
    for (auto* button : {&randomiseButton, &undoButton, &redoButton, &compareButton})
    {
        addAndMakeVisible(*button);
        button->setWantsKeyboardFocus(false);
    }

    // refreshUndoRedoButtons touches a button only when undoEnabled or redoEnabled differs from
    // its stack, so those two flags have to agree with the state set here.
    undoButton.setEnabled(false);
    redoButton.setEnabled(false);

    compareButton.setClickingTogglesState(true);
    // The compare switch lives in the processor and outlasts the window, so a reopened panel takes
    // over its state, without a notification that would send it back.
    compareButton.setToggleState(processor.compareEnabled.load(), juce::dontSendNotification);

    // The button has already flipped its toggle when onClick runs, so the state read here is the
    // new one.
    compareButton.onClick = [this] { processor.compareEnabled.store(compareButton.getToggleState()); };
    // Refreshes the history buttons at once instead of up to 33 ms later on the next timer tick;
    // undo and redo below do the same.
    randomiseButton.onClick = [this]
    {
        processor.randomise();
        refreshUndoRedoButtons();
    };
    undoButton.onClick = [this]
    {
        processor.undo();
        refreshUndoRedoButtons();
    };
    redoButton.onClick = [this]
    {
        processor.redo();
        refreshUndoRedoButtons();
    };
}

// Scale, theme and tooltips are matters of the window around this panel, so the requests are
// passed on through hooks. A hook that is not set makes its setting do nothing here.
void ZubEditorContent::installSettingsCallbacks()
{
    settingsPanel.onClose = [this] { settingsPanel.setVisible(false); };
    settingsPanel.onWindowScale = [this](float scale)
    {
        if (onUiScaleChanged)
            onUiScaleChanged(scale);
    };
    settingsPanel.onThemeChanged = [this](bool dark)
    {
        if (onDarkModeChanged)
            onDarkModeChanged(dark);
    };
    settingsPanel.onTooltipsChanged = [this](bool on)
    {
        if (onShowTooltipsChanged)
            onShowTooltipsChanged(on);
    };
}

// The lambdas take kick and folder by value: the handlers can replace the browser's list while
// they run, and a reference into that list could end with it.
void ZubEditorContent::installBrowserCallbacks()
{
    kickBrowser.onFolderChanged = [this] { refreshFavouriteStar(); };
    kickBrowser.onRemoveKick = [this](juce::File kick) { removeKick(kick); };
    kickBrowser.onAddKicks = [this](juce::String folder) { chooseKicksToAdd(folder); };
    kickBrowser.onCreateFolder = [this](juce::String folder) { createKickFolder(folder); };
    kickBrowser.onDeleteFolder = [this](juce::String folder) { deleteKickFolder(folder); };
    kickBrowser.onMoveKickToFolder = [this](juce::File kick, juce::String folder)
    { moveKickToFolder(kick, folder); };
}

//==============================================================================
// Layout, theme and the window's timer.
void ZubEditorContent::resized()
{
    // The panel keeps its own 400 x 710 pixels at any window scale, so the bounds are constants
    // and do not depend on getWidth(). The arrows are no components; these rectangles serve both
    // painting and hit-testing.
    previousArrowBounds = Layout::previousArrow;
    nextArrowBounds = Layout::nextArrow;
    favouriteStar.setBounds(Layout::favouriteStar);
    kickNameLabel.setBounds(Layout::kickName);
    browseArea.setBounds(Layout::browseArea);
    kickSelector.setBounds(Layout::nameBox);

    for (int i = 0; i < knobs.size(); ++i)
    {
        knobs[i]->slider.setBounds(Layout::knobSlider(i));
        knobs[i]->caption.setBounds(Layout::knobCaption(i));
        knobs[i]->valueLabel.setBounds(Layout::knobValue(i));
    }

    waveform.setBounds(Layout::waveform);
    outputValueLabel.setBounds(Layout::outputValue);
    tuneSlider.setBounds(Layout::tuneSlider);
    tuneValueLabel.setBounds(Layout::tuneValue);
    outputSlider.setBounds(Layout::outputSlider);
    outputMeter.setBounds(Layout::outputMeter);

    // The array order is the order on screen from left to right, and i advances once per button.
    int i = 0;
    for (auto* button : {&randomiseButton, &undoButton, &redoButton, &compareButton})
        button->setBounds(Layout::headerButton(i++));

    gearButton.setBounds(Layout::gearButton);
    settingsPanel.setBounds(Layout::wholePanel);
    kickBrowser.setBounds(Layout::wholePanel);
    grainOverlay.setBounds(Layout::wholePanel);
}

// Expects orv::darkMode to hold this window's theme already. The copy in darkTheme is what
// ThemedPainting puts back before later paints, when another window may have changed the shared
// flag. Labels and sliders store the colours they were given, so they have to be set again here;
// colours that paint() reads from the palette follow by the repaint alone.
void ZubEditorContent::applyTheme()
{
    darkTheme = orv::darkMode;
    lookAndFeel.applyTheme();
    kickNameLabel.setColour(juce::Label::textColourId, Palette::text.colour());
    colourOutputSlider();
    outputValueLabel.setColour(juce::Label::textColourId, Palette::text.colour());
    tuneValueLabel.setColour(juce::Label::textColourId, Palette::titleText.colour());
    for (auto* knob : knobs)
        colourKnob(*knob);
    settingsPanel.applyTheme();
    kickBrowser.applyTheme();

    repaint();
    for (auto* child : getChildren())
        child->repaint();
}

// Used both when a knob is made and when the theme changes, so a colour added here reaches both
// cases.
void ZubEditorContent::colourKnob(Knob& knob)
{
    knob.slider.setColour(juce::Slider::rotarySliderFillColourId, Palette::accent.colour());
    knob.slider.setColour(juce::Slider::thumbColourId, Palette::accent.colour());
    knob.caption.setColour(juce::Label::textColourId, Palette::titleText.colour());
    knob.valueLabel.setColour(juce::Label::textColourId, Palette::secondaryText.colour());
}

void ZubEditorContent::colourOutputSlider()
{
    outputSlider.setColour(juce::Slider::trackColourId, Palette::accent.colour());
    outputSlider.setColour(juce::Slider::backgroundColourId, Palette::sliderTrack.colour());
    outputSlider.setColour(juce::Slider::thumbColourId, Palette::text.colour());
}

bool ZubEditorContent::hasPassed(juce::uint32 now, juce::uint32 deadline)
{
    return static_cast<juce::int32>(now - deadline) > 0;
}

void ZubEditorContent::timerCallback()
{
    // Unsigned subtraction survives the wrap of the counter too. The phase runs from 0 at the
    // trigger towards 1: after 90 ms it is 90 / 450 = 0.2, and from 450 ms on it stays at 1, which
    // means no flash.
    const juce::uint32 elapsed = juce::Time::getMillisecondCounter() - processor.lastTriggerTime.load();
    const float flash =
        elapsed < flashLengthMs ? static_cast<float>(elapsed) / static_cast<float>(flashLengthMs) : 1.0f;
    // waveformFlashing holds the previous tick's state. It allows one more repaint at phase 1,
    // which removes the flash; after that an idle pad is no longer repainted by the timer.
    if (flash < 1.0f || waveformFlashing)
    {
        waveform.flashPhase = flash;
        waveform.repaint();
    }
    waveformFlashing = flash < 1.0f;

    // The stacks are polled, so steps pushed by a knob or by a kick choice reach the buttons
    // without a callback of their own.
    refreshUndoRedoButtons();

    // Nothing else takes the toast away: it goes on the first tick after its deadline, so up to
    // about 33 ms late.
    if (statusMessage.isNotEmpty() && hasPassed(juce::Time::getMillisecondCounter(), statusExpiryMs))
    {
        statusMessage.clear();
        repaint();
    }
}

//==============================================================================
// Controls: the knobs and the TUNE and OUTPUT value texts.
ZubEditorContent::Knob* ZubEditorContent::makeKnob(const juce::String& parameterId,
                                                   const juce::String& captionText, ValueText valueText)
{
    auto knob = std::make_unique<Knob>();

    addAndMakeVisible(knob->slider);
    colourKnob(*knob);
    knob->slider.onDragStart = [this] { processor.pushUndoStep(); };

    // For an id without a parameter the knob is still made, but gets no reset value.
    if (auto* parameter = processor.parameters.getParameter(parameterId))
    {
        const auto range = processor.parameters.getParameterRange(parameterId);
        // The parameter's default is normalised to 0..1, whereas the slider works in the
        // parameter's own units. In an unskewed range of -1 to 1, a default of 0.5 becomes 0; the
        // snap then puts it on a legal step of the range.
        const float defaultValue = range.snapToLegalValue(
            range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter->getDefaultValue())));
        knob->slider.setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
    }

    knob->caption.setText(captionText, juce::dontSendNotification);
    setUpLabel(knob->caption, Fonts::bold(13.0f).withExtraKerningFactor(0.023076924f),
               juce::Justification::centred);
    knob->caption.setMinimumHorizontalScale(0.92f);
    addAndMakeVisible(knob->caption);

    setUpLabel(knob->valueLabel, Fonts::regular(14.0f).withExtraKerningFactor(0.0f),
               juce::Justification::centred);
    // A scale of 1 keeps the digits from being squeezed, so their width does not change with the
    // value; the caption above may shrink to 92 %.
    knob->valueLabel.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(knob->valueLabel);

    // The captured reference stays valid when the knob moves into the array below: ownership
    // changes hands, but the object keeps its address.
    knob->slider.onValueChange = [this, &knobRef = *knob, valueText]
    { updateKnobValueText(knobRef, valueText); };
    knob->attachment = std::make_unique<SliderAttachment>(processor.parameters, parameterId, knob->slider);
    // A parameter that equals the slider's starting value causes no change callback, so the first
    // text is written explicitly.
    updateKnobValueText(*knob, valueText);

    return knobs.add(std::move(knob));
}

void ZubEditorContent::updateKnobValueText(Knob& knob, const ValueText& valueText)
{
    knob.valueLabel.setText(valueText(knob.slider.getValue()), juce::dontSendNotification);
}

void ZubEditorContent::updateTuneText()
{
    tuneValueLabel.setText(tuneText(tuneSlider.getValue()), juce::dontSendNotification);
    // The name box shows the key shifted by TUNE, so it changes with the slider. The repaint
    // happens later, and transposedKey reads the parameter at that time.
    repaint(Layout::nameBox);
}

void ZubEditorContent::updateOutputText()
{
    outputValueLabel.setText(outputText(outputSlider.getValue()), juce::dontSendNotification);
}

//==============================================================================
// Kick selection: the kick list, the loaded kick's name, waveform and star, the history buttons.
juce::String ZubEditorContent::getKickDisplayName(const juce::File& kick) const
{
    // A name on disk need not be UTF-8: it is made fit to show before its case changes.
    const auto stem = Utf8Text::displayable(PathBytes::stem(kick)).toUpperCase();
    // A user kick keeps its own file name, in capitals; any other kick is named by
    // makeKickDisplayName from the full file name.
    auto name = ZubAudioProcessor::isUserKick(kick) ? stem : makeKickDisplayName(PathBytes::fileName(kick));
    // Every kick needs a name: a selector item without text could never be chosen.
    if (name.isEmpty())
        name = stem;
    // When the stem is empty as well, the whole file name, extension included, serves as the name.
    if (name.isEmpty())
        name = Utf8Text::displayable(PathBytes::fileName(kick)).toUpperCase();
    return name;
}

// Lists the factory kicks, then the user kicks, and numbers them from 1, because 0 means no
// selection in the selector. An id is just a position in this list and may mean another kick after
// the next rebuild, so nothing may keep one across a call. Call this after kick files were added,
// moved or removed.
void ZubEditorContent::rebuildKickList()
{
    // Silent, because a notification would run loadChosenKick in the middle of the rebuild.
    kickSelector.clear(juce::dontSendNotification);
    kickFilesById.clear();

    auto kicks = ZubAudioProcessor::listFactoryKicks();
    kicks.addArray(ZubAudioProcessor::listUserKicks());

    const juce::File loadedFile = loadedKickFile();
    const auto loadedSample = processor.getSample();
    // A buffer without samples counts as nothing loaded, so its name may not select a list entry.
    const juce::String loadedName =
        loadedSample->buffer.getNumSamples() >= 1 ? loadedSample->name : juce::String();

    // Two listed kicks can share a file name, so the loaded path decides first.
    int idByPath = 0;
    // The fallback for a loaded kick whose path is not listed. Later matches overwrite earlier
    // ones, so a user kick wins over a factory kick of the same file name.
    int idByName = 0;
    std::vector<orv::PresetBrowserPopup::KickEntry> entries;
    entries.reserve(static_cast<size_t>(kicks.size()));

    for (int i = 0; i < kicks.size(); ++i)
    {
        const auto& kick = kicks.getReference(i);
        const int id = i + 1;
        const auto displayName = getKickDisplayName(kick);

        kickSelector.addItem(displayName, id);
        kickFilesById[id] = kick.getFullPathName();

        if (idByPath == 0 && loadedFile != juce::File() && PathBytes::same(kick, loadedFile))
            idByPath = id;
        if (loadedName.isNotEmpty() && PathBytes::same(PathBytes::fileName(kick), loadedName))
            idByName = id;

        orv::PresetBrowserPopup::KickEntry entry;
        entry.path = kick.getFullPathName();
        entry.displayName = displayName;
        // The key under which the favourites know this kick, not the selector's number from above.
        entry.id = FavouritesStore::kickId(kick);
        entry.isUserKick = ZubAudioProcessor::isUserKick(kick);
        entry.folder = ZubAudioProcessor::getUserKickSubfolder(kick);
        entries.push_back(std::move(entry));
    }

    // Without a match the selector stays empty and the name label keeps the text that it had.
    if (const int selectedId = idByPath != 0 ? idByPath : idByName; selectedId != 0)
    {
        kickSelector.setSelectedId(selectedId, juce::dontSendNotification);
        showSelectedKickName();
    }

    kickBrowser.setKickList(std::move(entries), ZubAudioProcessor::listUserKickFolders());
    kickBrowser.setCurrentKick(loadedFile);
    refreshFavouriteStar();
}

// Returns 0, the selector's "nothing selected", for a kick that is not in the current list. Paths
// are compared by PathBytes, the same way as in rebuildKickList.
int ZubEditorContent::findKickId(const juce::File& kick) const
{
    for (const auto& [id, path] : kickFilesById)
        if (PathBytes::same(path, kick.getFullPathName()))
            return id;
    return 0;
}

// The way for arrows, keys, browser and newly added kicks to load a kick. One that the last
// rebuildKickList did not list is ignored.
void ZubEditorContent::selectKick(const juce::File& kick)
{
    const int id = findKickId(kick);
    if (id == 0)
        return;

    // The undo step is stored before loading, while the processor still holds the earlier kick and
    // knob values. Choosing the kick that is already loaded adds no step.
    const bool isLoaded = isLoadedKick(kick);
    if (!isLoaded)
        processor.pushUndoStep();

    // The selector only reports a change of id; a kick it already shows but the engine does not
    // hold (a namesake matched by file name) must still be loaded.
    if (kickSelector.getSelectedId() == id)
    {
        if (!isLoaded)
            loadChosenKick();
        return;
    }

    // Synchronous, so loadChosenKick has run when this returns and the caller can go on with the
    // new kick.
    kickSelector.setSelectedId(id, juce::sendNotificationSync);
}

void ZubEditorContent::showSelectedKickName()
{
    const auto text = kickSelector.getText();
    kickNameLabel.setText(text.isNotEmpty() ? text : chooseKickText, juce::dontSendNotification);
}

void ZubEditorContent::loadChosenKick()
{
    showSelectedKickName();

    // An id without a file, such as 0 for no selection, just updates the name label.
    const auto found = kickFilesById.find(kickSelector.getSelectedId());
    if (found == kickFilesById.end())
        return;

    const auto kick = PathBytes::fileAt(found->second);
    processor.loadSample(kick);
    refreshWaveform();
    // A newly chosen kick starts with its shaping reset; the undo step from selectKick keeps the
    // earlier values. A moved kick and a restored state bypass this function, and so keep their
    // settings.
    processor.resetShapingParameters();
    kickBrowser.setCurrentKick(kick);
    refreshFavouriteStar();
}

// The browser decides which kick is the neighbour, with -1 for the previous and 1 for the next. An
// empty path means there is none, and the current kick stays.
void ZubEditorContent::stepKick(int delta)
{
    const juce::File current = loadedKickFile();
    const auto next = kickBrowser.getAdjacentKick(current, delta);
    if (next.isNotEmpty())
        selectKick(PathBytes::fileAt(next));
}

// Catches up with a kick that the processor has loaded by itself. The selection is changed without
// a notification, because loadChosenKick would load the kick once more and reset the values that
// were just restored.
void ZubEditorContent::syncToCurrentKick()
{
    const juce::File current = loadedKickFile();

    int id = current != juce::File() ? findKickId(current) : 0;
    // The stored path may not be in the list, for example after the file went to another folder.
    // The first entry with the same file name is then shown as selected; the processor's sample is
    // not touched.
    if (id == 0 && current != juce::File())
    {
        const auto fileName = PathBytes::fileName(current);
        for (const auto& [candidate, path] : kickFilesById)
        {
            if (PathBytes::same(PathBytes::afterLastSlash(path), fileName))
            {
                id = candidate;
                break;
            }
        }
    }

    if (id != 0)
    {
        kickSelector.setSelectedId(id, juce::dontSendNotification);
        showSelectedKickName();
    }

    refreshWaveform();
    kickBrowser.setCurrentKick(current);
    refreshFavouriteStar();
    refreshUndoRedoButtons();
    repaint();
}

// Has to follow each change of the processor's sample, as the pad is given the buffer here and
// does not ask for it. An empty buffer clears the pad.
void ZubEditorContent::refreshWaveform()
{
    if (const auto loadedSample = processor.getSample(); loadedSample->buffer.getNumSamples() >= 1)
        waveform.setBuffer(loadedSample->buffer);
    else
        waveform.clear();
}

// The lookup result is kept in isFavourite, so painting and tooltips need not search the
// favourites. Call this when the loaded kick or the favourites change.
void ZubEditorContent::refreshFavouriteStar()
{
    const auto path = processor.getCurrentSamplePath();
    isFavourite =
        path.isNotEmpty() &&
        FavouritesStore::contains(processor.favourites, FavouritesStore::kickId(PathBytes::fileAt(path)));
    repaint(Layout::nameBox);
}

void ZubEditorContent::toggleFavourite()
{
    const auto path = processor.getCurrentSamplePath();
    if (path.isEmpty())
        return;

    // The star is read back from the favourites afterwards instead of being flipped here, so it
    // shows what the store really holds.
    FavouritesStore::toggle(processor.favourites, FavouritesStore::kickId(PathBytes::fileAt(path)));
    refreshFavouriteStar();
    kickBrowser.repaint();
}

void ZubEditorContent::toggleKickBrowser()
{
    if (kickBrowser.isVisible())
        kickBrowser.close();
    else
        kickBrowser.show();
}

// Runs on each timer tick, so a button is touched only when its state differs from the flag; flag
// and button have to change together.
void ZubEditorContent::refreshUndoRedoButtons()
{
    const bool canUndo = !processor.undoStack.empty();
    const bool canRedo = !processor.redoStack.empty();

    if (canUndo != undoEnabled)
    {
        undoButton.setEnabled(canUndo);
        undoEnabled = canUndo;
    }

    if (canRedo != redoEnabled)
    {
        redoButton.setEnabled(canRedo);
        redoEnabled = canRedo;
    }
}

//==============================================================================
// Painting: the decoration under the children, the drop veil and the toast over them.
void ZubEditorContent::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // The renderer's cost of an image grows with the image, not with the clip; most repaints cover
    // only the meter or the pad, so only the part under the clip is drawn.
    const auto ground = background.getImage(getWidth(), getHeight());
    // getClippedImage refers to the same pixels instead of copying them, and drawing it at the
    // area's own corner puts it where that part of the ground belongs. An empty intersection is
    // skipped, as there is nothing to draw.
    if (const auto area = g.getClipBounds().getIntersection(ground.getBounds()); !area.isEmpty())
        g.drawImageAt(ground.getClippedImage(area), area.getX(), area.getY());

    // The centres lie 16 px in from both edges of each corner: in the 400 x 710 panel at x 16 and
    // 384, y 16 and 694.
    for (const auto& centre :
         {juce::Point<float>(screwInset, screwInset), juce::Point<float>(w - screwInset, screwInset),
          juce::Point<float>(screwInset, h - screwInset), juce::Point<float>(w - screwInset, h - screwInset)})
        drawScrew(g, centre, screwDiameter);

    // The tilt and the stroke reach beyond the title's box, so the test allows 8 px more; without
    // them, a repaint that touches just that edge would leave a part missing.
    if (g.clipRegionIntersects(Layout::title.getSmallestIntegerContainer().expanded(8)))
        drawTitle(g, "ZUB", Layout::title, Fonts::bold(88.0f).withExtraKerningFactor(0.0f),
                  Palette::titleText.colour(), titleAngleDegrees);

    g.setColour(Palette::accent.colour());
    g.setFont(Fonts::bold(17.0f));
    g.drawText("HOUSE KICKS. SORTED.", Layout::tagline, juce::Justification::centred, true);

    g.setColour(Palette::rule.colour());
    g.drawLine(0.0f, Layout::upperRuleY, w, Layout::upperRuleY, 1.0f);

    if (g.clipRegionIntersects(Layout::nameBox))
        paintNameBox(g);

    g.setColour(Palette::secondaryText.colour());
    g.setFont(Fonts::semiBold(11.0f).withExtraKerningFactor(captionKerning));
    g.drawText("TUNE", Layout::tuneCaption, juce::Justification::centredLeft, true);

    paintTuneRuler(g);
    paintOutputPanel(g);

    g.setColour(Palette::rule.colour());
    g.drawLine(0.0f, Layout::lowerRuleY, w, Layout::lowerRuleY, 1.0f);

    g.setColour(Palette::secondaryText.colour());
    g.setFont(Fonts::semiBold(13.0f).withExtraKerningFactor(0.0f));
    g.drawText("DEVELOPED BY QUARROW", Layout::credit, juce::Justification::centred, true);
}

void ZubEditorContent::paintNameBox(juce::Graphics& g)
{
    fillRoundedBox(g, Layout::nameBox.toFloat(), Layout::nameBoxOutline, boxCornerSize);

    // Stepping works on the browser's list, so the arrows look disabled when that list shows no
    // kick.
    const bool arrowsEnabled = !kickBrowser.getVisibleKicks().empty();
    drawArrow(g, previousArrowBounds, true, previousArrowHovered, arrowsEnabled);
    drawArrow(g, nextArrowBounds, false, nextArrowHovered, arrowsEnabled);

    // Star and key belong to a loaded kick and are left out without one. getTooltipAt tests the
    // same condition for the star, so both should change together.
    if (processor.getCurrentSamplePath().isNotEmpty())
    {
        orv::drawStar(g, Layout::favouriteStar.toFloat(), isFavourite, favouriteStarHovered);

        // A key without a clear pitch is not valid, and its place stays blank.
        if (const auto key = transposedKey(); key.valid)
        {
            g.setColour(Palette::text.colour());
            g.setFont(Fonts::semiBold(15.0f));
            g.drawText(key.toDisplayString(), Layout::detectedKey, juce::Justification::centredRight, false);
        }
    }

    g.setColour(Palette::brightDivider());
    // The arrows' inner edges, x 65 and x 335.
    for (const auto x : {Layout::previousArrow.getRight(), Layout::nextArrow.getX()})
        g.drawLine(Layout::nameBoxDivider(x), 1.0f);
}

void ZubEditorContent::paintTuneRuler(juce::Graphics& g)
{
    // The loop includes both ends. Tick 12 is the middle one, at 26 + 348 * 12 / 24 = 200, and is
    // drawn taller and at full strength to mark 0 semitones.
    for (int j = 0; j <= rulerTicks; ++j)
    {
        const float x = rulerFirstTickX + rulerSpan * static_cast<float>(j) / static_cast<float>(rulerTicks);
        const bool centre = j == rulerTicks / 2;
        g.setColour(centre ? Palette::secondaryText.colour()
                           : Palette::secondaryText.colour().withAlpha(rulerTickAlpha));
        // Shifted by half of its 1 px width, so the tick is centred on x.
        g.fillRect(x - 0.5f, rulerTickY, 1.0f, centre ? 8.0f : 5.0f);
    }

    g.setColour(Palette::secondaryText.colour().withAlpha(rulerLabelAlpha));
    g.setFont(Fonts::regular(10.0f).withExtraKerningFactor(0.06f));
    g.drawText(juce::String(-rulerSemitones), Layout::rulerLowLabel, juce::Justification::centredLeft, true);
    g.drawText("+" + juce::String(rulerSemitones), Layout::rulerHighLabel, juce::Justification::centredRight,
               true);
}

void ZubEditorContent::paintOutputPanel(juce::Graphics& g)
{
    fillRoundedBox(g, Layout::outputPanel, Layout::outputPanelOutline, boxCornerSize);

    g.setColour(Palette::mutedText.colour());
    g.setFont(Fonts::semiBold(11.0f).withExtraKerningFactor(captionKerning));
    g.drawText("OUTPUT", Layout::outputCaption, juce::Justification::centredLeft, true);

    g.setColour(Palette::brightDivider());
    g.drawLine(Layout::outputDivider, 1.0f);
}

// Drawn after the children, so veil and toast also cover controls and an open browser. The veil
// comes first and returns, so a toast stays hidden while files hover over the window.
void ZubEditorContent::paintOverChildren(juce::Graphics& g)
{
    if (isDragHovering)
    {
        g.setColour(Palette::panelFill.colour().withAlpha(veilAlpha));
        g.fillRect(getLocalBounds());
        g.setColour(Palette::accent.colour());
        g.drawRoundedRectangle(Layout::dropOutline(getLocalBounds()), dropOutlineCorner,
                               dropOutlineThickness);
        g.setColour(Palette::text.colour());
        g.setFont(Fonts::bold(18.0f));
        g.drawFittedText("DROP TO ADD YOUR KICKS", Layout::dropText(getLocalBounds()),
                         juce::Justification::centred, 2);
        return;
    }

    if (statusMessage.isEmpty())
        return;

    g.setColour(Palette::panelFill.colour().withAlpha(toastAlpha));
    g.fillRoundedRectangle(Layout::toast, 8.0f);
    g.setColour(Palette::accent.colour());
    g.drawRoundedRectangle(Layout::toast, 8.0f, 1.2f);
    g.setColour(Palette::text.colour());
    g.setFont(Fonts::bold(14.0f));
    g.drawText(statusMessage, Layout::toast, juce::Justification::centred, true);
}

void ZubEditorContent::drawArrow(juce::Graphics& g, juce::Rectangle<int> area, bool pointsLeft, bool hovered,
                                 bool enabled)
{
    const auto centre = area.toFloat().getCentre();
    // Mirrors the triangle: for the left arrow the base lies at x + 3 and the tip at x - 3.6, for
    // the right arrow the other way round.
    const float direction = pointsLeft ? 1.0f : -1.0f;

    juce::Path triangle;
    triangle.addTriangle(centre.x + 3.0f * direction, centre.y - 4.5f, centre.x + 3.0f * direction,
                         centre.y + 4.5f, centre.x - 3.6f * direction, centre.y);

    if (!enabled)
        g.setColour(Palette::mutedText.colour().withAlpha(disabledArrowAlpha));
    else
        g.setColour(hovered ? Palette::text.colour() : Palette::mutedText.colour());
    g.fillPath(triangle);
}

void ZubEditorContent::drawScrew(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    const float r = diameter * 0.5f;
    // The flag is shared by all windows, but ThemedPainting has set it to this window's theme
    // before the paint began.
    const bool dark = orv::darkMode;
    const auto face = juce::Rectangle<float>(diameter, diameter).withCentre(centre);

    g.setGradientFill(juce::ColourGradient(juce::Colour(dark ? screwTopDark : screwTopLight),
                                           centre.x - 0.45f * r, centre.y - 0.45f * r,
                                           juce::Colour(dark ? screwBottomDark : screwBottomLight),
                                           centre.x + 0.5f * r, centre.y + 0.5f * r, false));
    g.fillEllipse(face);

    g.setColour(Palette::neutral.colour());
    g.drawEllipse(face.reduced(0.4f), 1.0f);

    g.setColour(juce::Colour(dark ? screwSlotDark : screwSlotLight));
    g.drawLine(centre.x - 0.52f * r, centre.y, centre.x + 0.52f * r, centre.y, 1.2f);
}

// Turns the text into paths once and keeps them in titleShape, so an ordinary repaint just fills
// them. The stored inputs decide whether to build again; the colour is not among them, as a change
// of theme needs no new shape. A new input that affects the outline has to join both the test and
// the stored fields.
void ZubEditorContent::drawTitle(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 const juce::Font& font, juce::Colour colour, float angleDegrees)
{
    if (text != titleShape.text || area != titleShape.area || font != titleShape.font ||
        !orv::approximatelyEqual(angleDegrees, titleShape.angleDegrees) || titleShape.fill.isEmpty())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             juce::Justification::centred, 1, 1.0f);

        juce::Path path;
        glyphs.createPath(path);

        const auto bounds = path.getBounds();
        // Centres the visible outlines and not the font's line box, whose space above and below
        // would push the capitals off the middle. A text without an outline is left alone.
        if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
            path.applyTransform(juce::AffineTransform::translation(area.getCentre() - bounds.getCentre()));

        if (std::abs(angleDegrees) > 0.01f)
        {
            // Measured again after the move, so the title turns about its own centre and stays in
            // the middle of its area.
            const auto pivot = path.getBounds().getCentre();
            path.applyTransform(
                juce::AffineTransform::rotation(juce::degreesToRadians(angleDegrees), pivot.x, pivot.y));
        }

        titleShape.text = text;
        titleShape.area = area;
        titleShape.font = font;
        titleShape.angleDegrees = angleDegrees;
        titleShape.stroke.clear();
        // The stroke is made from path before path is moved into fill below. Half of its 3.8 px
        // lies outside the letters, so filling both in one colour makes the strokes about 1.9 px
        // fatter on each side.
        juce::PathStrokeType(titleStrokeThickness, juce::PathStrokeType::curved,
                             juce::PathStrokeType::rounded)
            .createStrokedPath(titleShape.stroke, path);
        titleShape.fill = std::move(path);
    }

    g.setColour(colour);
    g.fillPath(titleShape.fill);
    g.fillPath(titleShape.stroke);
}

//==============================================================================
// Header buttons, gear and grain overlay, drawn by PanelArtwork.
ZubEditorContent::HeaderIconButton::HeaderIconButton(int iconToDraw)
    : juce::Button("HeaderIconButton"), icon(iconToDraw)
{
}

// PanelArtwork draws in the colour that the context holds, so it is chosen first. The order of the
// tests sets the priority: disabled before switched on or pressed, and that before hovered.
void ZubEditorContent::HeaderIconButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (!isEnabled())
        g.setColour(Palette::secondaryText.colour().withAlpha(disabledIconAlpha));
    else if (getToggleState() || down)
        g.setColour(Palette::accent.colour());
    else if (highlighted)
        g.setColour(Palette::highlight.colour());
    else
        g.setColour(Palette::secondaryText.colour());

    // A new icon needs its own case; a value without one draws nothing.
    switch (icon)
    {
    case randomiseIcon:
        PanelArtwork::drawRandomiseIcon(g, getWidth(), getHeight());
        break;
    case undoIcon:
        PanelArtwork::drawUndoIcon(g, getWidth(), getHeight());
        break;
    case redoIcon:
        PanelArtwork::drawRedoIcon(g, getWidth(), getHeight());
        break;
    case compareIcon:
        PanelArtwork::drawCompareIcon(g, getWidth(), getHeight(), getToggleState());
        break;
    }
}

ZubEditorContent::GearButton::GearButton() : juce::Button("GearButton") {}

void ZubEditorContent::GearButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour(highlighted || down ? Palette::accent.colour()
                                    : Palette::secondaryText.colour().withAlpha(idleGearAlpha));
    PanelArtwork::drawGear(g, getWidth(), getHeight());
}

ZubEditorContent::GrainOverlay::GrainOverlay(juce::Image grain) : image(std::move(grain)) {}

// The stretched copy is a member, so drawGrain can use it again for later paints of the same
// on-screen size.
void ZubEditorContent::GrainOverlay::paint(juce::Graphics& g)
{
    PanelArtwork::drawGrain(g, image, stretched, getWidth(), getHeight());
}

//==============================================================================
// Kick management: drops, the add dialog, removal, moves and user folders.
bool ZubEditorContent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return KickDropFilter::accepts(files);
}

void ZubEditorContent::fileDragEnter(const juce::StringArray&, int, int)
{
    isDragHovering = true;
    repaint();
}

void ZubEditorContent::fileDragExit(const juce::StringArray&)
{
    isDragHovering = false;
    repaint();
}

void ZubEditorContent::filesDropped(const juce::StringArray& files, int, int)
{
    // No repaint is needed here: addKicks posts a status whether or not kicks were added, and
    // postStatus repaints the whole panel, which also removes the veil.
    isDragHovering = false;
    addKicks(KickDropFilter::absolutePaths(files), {});
}

// Copies the files into the library, then shows and loads the first one added. The list is rebuilt
// before selectKick, which ignores a kick that is not listed.
void ZubEditorContent::addKicks(const juce::StringArray& paths, const juce::String& folder)
{
    const auto added = ZubAudioProcessor::importKicks(paths, folder);
    rebuildKickList();

    if (added.isEmpty())
    {
        postStatus(nothingAddedText);
        return;
    }

    const auto count = added.size();
    const auto text = juce::String(count) + (count == 1 ? " kick added" : " kicks added");
    const auto first = PathBytes::fileAt(added[0]);
    kickBrowser.showUserKicks();
    // The folder is taken from where the import put the file, so the browser opens at the new
    // kick.
    kickBrowser.openFolder(ZubAudioProcessor::getUserKickSubfolder(first));
    selectKick(first);
    postStatus(text);
}

// Puts a star before each supported extension and joins them with semicolons, the form of wildcard
// list that FileChooser takes.
juce::String ZubEditorContent::getKickFilePattern()
{
    juce::StringArray patterns;
    for (const auto& extension : ZubAudioProcessor::getSupportedExtensions())
        patterns.add("*" + extension);
    return patterns.joinIntoString(";");
}

void ZubEditorContent::chooseKicksToAdd(const juce::String& folder)
{
    // launchAsync returns while the dialog is still open, so a member keeps the chooser alive
    // until the callback has run. The folder is captured by copy for the same reason.
    fileChooser = std::make_unique<juce::FileChooser>(addKicksTitle, juce::File(), getKickFilePattern(), true,
                                                      false, nullptr);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::canSelectMultipleItems,
                             [this, folder](const juce::FileChooser& chooser)
                             { addChosenKicks(chooser.getURLResults(), folder); });
}

// Results that are no existing local file are left out. A cancelled dialog gives no results, and
// addKicks is then not called, so no "Nothing added" appears.
void ZubEditorContent::addChosenKicks(const juce::Array<juce::URL>& results, const juce::String& folder)
{
    juce::StringArray paths;
    for (const auto& url : results)
        if (const auto file = url.getLocalFile(); file.existsAsFile())
            paths.add(file.getFullPathName());

    if (!paths.isEmpty())
        addKicks(paths, folder);
}

void ZubEditorContent::removeKick(const juce::File& kick)
{
    // Both are noted before the file is removed, since the list and the loaded kick may change
    // further down.
    const bool wasLoaded = isLoadedKick(kick);
    const auto id = FavouritesStore::kickId(kick);

    if (!ZubAudioProcessor::removeUserKick(kick))
    {
        postStatus(couldNotRemoveText);
        return;
    }

    // The favourite is dropped after the removal has worked, so a kick that could not be removed
    // keeps its star.
    if (FavouritesStore::contains(processor.favourites, id))
        setFavourite(id, false);
    rebuildKickList();

    // The removed kick was playing, so the first listed one takes its place, through selectKick
    // and thus with an undo step. With no kick left, or when that file does not exist, nothing
    // else is loaded.
    if (wasLoaded && !kickFilesById.empty())
        if (const auto first = PathBytes::fileAt(kickFilesById.begin()->second); first.existsAsFile())
            selectKick(first);

    refreshFavouriteStar();
    postStatus(kickRemovedText);
}

// A favourite is known by an id made from its file, so the star has to be carried from the old id
// to the new one. The old state is read before the move; when the move fails, nothing is changed.
void ZubEditorContent::moveKickToFolder(const juce::File& kick, const juce::String& folder)
{
    const bool wasLoaded = isLoadedKick(kick);
    const auto oldId = FavouritesStore::kickId(kick);
    const bool wasFavourite = FavouritesStore::contains(processor.favourites, oldId);

    const auto moved = ZubAudioProcessor::moveUserKickToFolder(kick, folder);
    if (moved.isEmpty())
        return;

    if (wasFavourite)
    {
        setFavourite(oldId, false);
        if (const auto newId = FavouritesStore::kickId(PathBytes::fileAt(moved));
            !FavouritesStore::contains(processor.favourites, newId))
            setFavourite(newId, true);
    }

    // The moved file is the same sound: it stays loaded under its new path, with the knobs and the
    // undo history as they are.
    if (wasLoaded)
        processor.loadSample(PathBytes::fileAt(moved));

    // Runs after the kick was loaded under its new path, so that the rebuild finds that path in
    // the list and selects the right entry.
    rebuildKickList();
    if (wasLoaded)
        refreshWaveform();
    refreshFavouriteStar();
}

void ZubEditorContent::createKickFolder(const juce::String& folder)
{
    const auto dir = ZubAudioProcessor::resolveUserKickFolder(folder);
    // A name that resolves to the user folder itself makes no new folder and is ignored; a failed
    // creation leaves list and browser as they are.
    if (PathBytes::same(dir, getUserKicksFolder()) || MissingFolders::create(dir).failed())
        return;

    rebuildKickList();
    kickBrowser.showUserKicks();
    kickBrowser.openFolder(folder);
}

void ZubEditorContent::deleteKickFolder(const juce::String& folder)
{
    const auto dir = ZubAudioProcessor::resolveUserKickFolder(folder);
    // The user folder itself is not to be deleted, even when it is empty.
    if (PathBytes::same(dir, getUserKicksFolder()))
        return;

    // Only a folder that holds nothing at all, hidden files included, is deleted; a file of that
    // name never is.
    const bool gone = !dir.exists();
    const bool empty = dir.isDirectory() && FolderWalk::isEmptyFolder(dir);
    // A folder that is already gone also rebuilds the list, so its entry disappears from the
    // browser. One that holds something, or whose deletion fails, changes nothing.
    if (gone || (empty && dir.deleteFile()))
        rebuildKickList();
}

// False while nothing is loaded, whatever kick is asked about. Compares paths, so a namesake in
// another folder is not the loaded kick.
bool ZubEditorContent::isLoadedKick(const juce::File& kick) const
{
    const auto loadedFile = loadedKickFile();
    return loadedFile != juce::File() && PathBytes::same(kick, loadedFile);
}

// Callers compare the result with an empty juce::File to find out that no kick is loaded.
juce::File ZubEditorContent::loadedKickFile() const
{
    const auto path = processor.getCurrentSamplePath();
    return PathBytes::fileAt(path);
}

// The detected key belongs to the kick at its own pitch; the TUNE value is added whenever the key
// is shown, so turning TUNE needs no new detection. A kick detected as A reads as C at +3
// semitones.
KeyResult ZubEditorContent::transposedKey() const
{
    const auto* tune = processor.parameters.getRawParameterValue(ParameterIds::tune);
    return processor.getCurrentKey().transposed(tune != nullptr ? tune->load() : 0.0f);
}

void ZubEditorContent::setFavourite(const juce::String& id, bool favourite)
{
    // The toggle flips what the shared file holds, which another instance may have changed since
    // this one read it; a second toggle puts it right.
    if (FavouritesStore::toggle(processor.favourites, id) != favourite)
        FavouritesStore::toggle(processor.favourites, id);
}

// A new message replaces the one on show and starts its 2500 ms afresh. The deadline may wrap past
// the counter's end; hasPassed allows for that.
void ZubEditorContent::postStatus(const juce::String& text)
{
    statusMessage = text;
    statusExpiryMs = juce::Time::getMillisecondCounter() + statusLifetimeMs;
    repaint();
}

//==============================================================================
// Keyboard, pointer, tooltips and drag-out.
bool ZubEditorContent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Stepping would change the kick behind an open settings panel or a pending delete
        // question. Returning false leaves the key to whoever is next in line for it.
        if (settingsPanel.isVisible() || kickBrowser.isConfirmingDelete())
            return false;
        stepKick(code == juce::KeyPress::upKey ? -1 : 1);
        kickBrowser.scrollToCurrentKick();
        return true;
    }

    // Return is taken only to close the open browser; otherwise it goes on to the test for Ctrl
    // below and is passed on unless Ctrl is held.
    if (code == juce::KeyPress::returnKey && kickBrowser.isVisible() && !kickBrowser.isConfirmingDelete())
    {
        kickBrowser.close();
        return true;
    }

    if (!key.getModifiers().isCtrlDown())
        return false;

    if (code == 'Z' || code == 'z')
    {
        // Ctrl+Shift+Z is redo, the same as Ctrl+Y below.
        if (key.getModifiers().isShiftDown())
            processor.redo();
        else
            processor.undo();
        refreshUndoRedoButtons();
        return true;
    }

    if (code == 'Y' || code == 'y')
    {
        processor.redo();
        refreshUndoRedoButtons();
        return true;
    }

    return false;
}

void ZubEditorContent::mouseMove(const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const bool previous = previousArrowBounds.contains(position);
    const bool next = nextArrowBounds.contains(position);
    // A move that changes neither arrow's state needs no new cursor and no repaint.
    if (previous == previousArrowHovered && next == nextArrowHovered)
        return;

    previousArrowHovered = previous;
    nextArrowHovered = next;
    setMouseCursor(previous || next ? juce::MouseCursor::PointingHandCursor
                                    : juce::MouseCursor::NormalCursor);
    repaint(Layout::nameBox);
}

void ZubEditorContent::mouseDown(const juce::MouseEvent& e)
{
    // A click on the panel's own surface brings the focus back, so that the arrow keys and the
    // undo shortcuts reach keyPressed.
    grabKeyboardFocus();
    const auto position = e.getPosition();
    // Remembers the arrow under the press by its step: -1 previous, 1 next, 0 neither.
    pressedArrow = previousArrowBounds.contains(position) ? -1 : nextArrowBounds.contains(position) ? 1 : 0;
}

void ZubEditorContent::mouseUp(const juce::MouseEvent& e)
{
    // Press and release have to hit the same arrow, so sliding off it, or from one to the other,
    // does nothing. The stored press is cleared first, before stepKick changes the kick.
    const int arrow = pressedArrow;
    pressedArrow = 0;
    const auto position = e.getPosition();
    if (arrow == -1 && previousArrowBounds.contains(position))
        stepKick(-1);
    else if (arrow == 1 && nextArrowBounds.contains(position))
        stepKick(1);
}

juce::String ZubEditorContent::getTooltip()
{
    // Takes the pointer's present position in the panel's own coordinates, so the answer is also
    // right when the star or the browse area asks.
    return getTooltipAt(getMouseXYRelative());
}

// Goes from the small areas to the large one: the arrows, the star and the key all lie inside the
// name box, whose general text must come last. An open browser covers the panel, so no text is
// given then.
juce::String ZubEditorContent::getTooltipAt(juce::Point<int> p) const
{
    if (kickBrowser.isVisible())
        return {};
    if (previousArrowBounds.contains(p))
        return "Previous kick in the list";
    if (nextArrowBounds.contains(p))
        return "Next kick in the list";
    if (!Layout::nameBox.contains(p))
        return {};

    if (processor.getCurrentSamplePath().isNotEmpty() && Layout::favouriteStar.contains(p))
        return isFavourite ? "Remove this kick from your favorites"
                           : "Add this kick to your favorites, so it shows on the FAVORITES tab";

    if (Layout::detectedKey.contains(p))
        return detectedKeyTooltip();

    return "Click to browse the kicks";
}

juce::String ZubEditorContent::detectedKeyTooltip() const
{
    const auto key = transposedKey();
    if (!key.valid)
        return "No clear pitch could be found in this kick";

    auto text = "Detected key: " + key.noteName();
    // Rounded before the sign is tested, so 0.4 cents adds nothing, and -12.6 reads "13 cents
    // flat".
    const int cents = juce::roundToInt(key.cents);
    if (cents > 0)
        text << ", " << cents << " cents sharp";
    else if (cents < 0)
        text << ", " << -cents << " cents flat";
    if (key.approx)
        text << ". The pitch is still moving where it was measured, so this is an estimate.";
    return text;
}

void ZubEditorContent::setUpTooltips()
{
    // Matched to the knobs by index, so the order has to be that of setUpKnobs. The loop below
    // stops at the shorter of the two lists, with the 4 standing for the length of this one.
    const char* knobTips[] = {
        "TRANSIENT sharpens the front of the kick. Turn it up for more click and snap in the attack. "
        "Double-click to reset.",
        "PUNCH thickens the body and adds low-end weight, the part of a kick you feel rather than hear. "
        "Double-click to reset.",
        "LENGTH shortens the tail and leaves the attack alone. Turn it down for a tight kick. "
        "Fully up is the whole sample.",
        "TONE tilts the whole kick darker or brighter. It is applied last, after TRANSIENT and PUNCH, "
        "so brightening never feeds the saturation. Double-click to reset."};
    for (int i = 0; i < knobs.size() && i < 4; ++i)
        knobs[i]->slider.setTooltip(knobTips[i]);

    waveform.setTooltip("Click to hear the loaded kick. Drag it out to drop the processed kick into "
                        "your project as a wav, exactly as the knobs have it.");
    tuneSlider.setTooltip("TUNE pitches the kick up or down an octave. It snaps to whole semitones, "
                          "and holding SHIFT tunes in cents. Tuning down makes the kick longer and "
                          "tuning up makes it shorter, the way a sampler does it. Double-click to "
                          "return to the kick's own pitch.");
    outputSlider.setTooltip("OUTPUT sets the level ZUB leaves at. The meter underneath shows what is "
                            "actually going out. Double-click to return to 0 dB.");
    gearButton.setTooltip("Settings: window size, light or dark, tooltips and updates");
    randomiseButton.setTooltip("Roll TRANSIENT, PUNCH, LENGTH and TONE to new values. One press is one "
                               "undo step, and it never changes the loaded kick or the output level.");
    undoButton.setTooltip("Undo the last change");
    redoButton.setTooltip("Redo");
    compareButton.setTooltip(
        "Compare with the unprocessed kick (TRANSIENT, PUNCH, LENGTH and TONE bypassed)");

    // The star and the browse area lie over the name box; they answer with the panel's own text.
    favouriteStar.tooltipSource = [this] { return getTooltip(); };
    browseArea.tooltipSource = [this] { return getTooltip(); };
}

// The processed kick is written to a file before the drag begins, because the drop target is
// handed a file. If the export left no file, or no drag hook is set, nothing is dragged.
void ZubEditorContent::dragOutProcessedKick()
{
    const auto path = processor.exportProcessedKickForDrag();
    if (const auto file = PathBytes::fileAt(path); file.existsAsFile() && startExternalDrag)
        startExternalDrag(file);
}
