// Shortcuts, the name-box arrows, the panel's tooltips and the drag-out from the pad, driven
// through the real panel against a real processor.
#include "WindowFixture.h"
#include "engine/FavouritesStore.h"
#include "engine/ParameterIds.h"
#include "support/MouseEventBuilder.h"
#include "support/SmallDisk.h"

#include <cmath>
#include <functional>

namespace
{
// Keys as the framework delivers them on X11: with Ctrl held a letter arrives as its key symbol,
// lower case, or upper case when Shift is held too.
juce::KeyPress key(int code, int modifiers = 0)
{
    // The text character is 0 for each key built here, so the panel has to recognise a shortcut by
    // its key code and modifiers alone.
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// Plain ints, so that they combine with | and go straight into key(), as in shift | ctrl.
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// Points in the panel's own coordinates, tied to its present layout. Five lie on the name box at y
// 140 or 141, from left to right: previous arrow, star, strip, key, next arrow. The sixth lies
// well below it. If the box moves, these have to move with it.
const juce::Point<int> previousArrow{40, 140};
const juce::Point<int> nextArrow{355, 140};
const juce::Point<int> star{81, 141};
const juce::Point<int> detectedKey{310, 140};
const juce::Point<int> nameStrip{150, 140};
const juce::Point<int> belowNameBox{200, 300};
} // namespace

// Alpha, Bravo and Charlie at the top of User Kicks. Alpha, Bravo and Charlie were chosen in turn
// and the last choice undone: Bravo is loaded, with one step to undo it to Alpha and one to redo.
class KeyboardAndTooltipsTest : public WindowFixture
{
protected:
    // The three kicks are on disk before the editor is built. None is chosen here, so a test can
    // still start with no kick loaded, and two of them assert exactly that.
    void SetUp() override
    {
        alpha = writeUserKick("Alpha.wav", 55.0);
        bravo = writeUserKick("Bravo.wav", 62.0);
        charlie = writeUserKick("Charlie.wav", 70.0);
        openEditor();
    }

    // Bravo is the middle of the three, so stepping has a neighbour in both directions: Alpha
    // before it and Charlie after it. The same two kicks are what undo and redo lead to.
    void chooseInTurnAndUndoOnce()
    {
        for (const auto& kick : {alpha, bravo, charlie})
            content().selectKick(kick);
        processor->undo();
        // A failed ASSERT leaves this helper but not the test that called it. The helper has to
        // return void for ASSERT to compile.
        ASSERT_EQ(loadedName(), "Bravo.wav");
        ASSERT_EQ(processor->redoStack.size(), 1u);
    }

    // Opens the browser's delete confirmation for Alpha on the USER tab.
    void openDeleteConfirmation()
    {
        // The confirmation is reached as a user would reach it, by a press on the delete area of
        // Alpha's row. The helper shows the browser itself, so a caller need not open it first.
        auto& browser = content().kickBrowser;
        browser.show();
        browser.showUserKicks();
        // The rows are copied once, and the loop's index serves both this copy and
        // getRowDeleteBounds, so the two must count rows alike. Rows without a kick carry a null
        // pointer, which is tested before the path is read.
        const auto rows = browser.buildRows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[static_cast<size_t>(i)].kick != nullptr &&
                rows[static_cast<size_t>(i)].kick->path == alpha.getFullPathName())
                browser.mouseDown(mouseAt(browser, browser.getRowDeleteBounds(i).getCentre()));
        // Fails too when no row matched Alpha, since nothing was pressed then.
        ASSERT_TRUE(browser.isConfirmingDelete());
    }

    // Plants a detected key directly in the processor, so the tooltips can be checked against an
    // exact pitch instead of whatever an analysis finds. The frequency must be above zero for the
    // logarithm.
    void setKey(double hz, bool approximate)
    {
        KeyResult key;
        key.valid = true;
        key.hz = hz;
        // The MIDI scale: 69 is the A at 440 Hz, and an octave is 12 notes. 55 Hz lies three
        // octaves below, so m is 69 - 36 = 33, which is A1.
        const double m = 12.0 * std::log2(hz / 440.0) + 69.0;
        // Rounding to the nearest note keeps the cents between -50 and 50. A pitch 7.6 cents under
        // A1 gives m = 32.924, so note 33 and -7.6 cents; cutting off the fraction would give note
        // 32 and 92.4 cents.
        key.note = static_cast<int>(std::lround(m));
        key.cents = static_cast<float>((m - key.note) * 100.0);
        key.approx = approximate;
        // The key is complete before the lock is taken, so the lock covers one assignment, and
        // whoever reads currentKey under keyLock gets either the old key or the new one whole.
        const juce::SpinLock::ScopedLockType lock(processor->keyLock);
        processor->currentKey = key;
    }

    juce::String loadedName() const { return juce::File(processor->getCurrentSamplePath()).getFileName(); }

    // A press on the pad's centre dragged out beyond its edge.
    void dragOutOfThePad()
    {
        // The events go straight to the pad's handlers, with no real pointer involved. The pad is
        // driven from its own centre, so its place in the panel does not matter.
        auto& pad = content().waveform;
        const auto centre = pad.getLocalBounds().getCentre();
        pad.mouseDown(mouseAt(pad, centre));
        pad.mouseDrag(mouseAt(pad, centre + juce::Point<int>(120, 0)));
        // The release ends the gesture, so that the helper can be called again in the same test,
        // as the 24-bit test does.
        pad.mouseUp(mouseAt(pad, centre + juce::Point<int>(120, 0)));
    }

    juce::File alpha, bravo, charlie;
};

// Each case builds a new editor with the same history, brings it into one state, sends one key and
// compares the result with the table. The returned flag matters as much as the effect: a key that
// is not consumed is offered by the framework to the components further up.
TEST_F(KeyboardAndTooltipsTest, KeysByStateAreConsumedAndActAsTheyShould)
{
    // What is open when the key arrives. confirmingRemoval is the open browser with its delete
    // question showing.
    enum class State
    {
        closed,
        browserOpen,
        settingsOpen,
        confirmingRemoval
    };
    // What the key should bring about. The values are looked up in two maps below; none and
    // closesBrowser are in neither, which stands for an unchanged kick and history.
    enum class Effect
    {
        none,
        previousKick,
        nextKick,
        undo,
        redo,
        closesBrowser
    };
    struct Case
    {
        State state;
        juce::KeyPress pressed;
        bool consumed;
        Effect effect;
    };

    // Up, Down and Return work on the list, so they are passed on while the settings or the delete
    // question are open; undo and redo still work there. Extra modifiers do not stop a shortcut:
    // Ctrl+Alt+Z still undoes and Shift+Ctrl+Down still steps. Shift turns Ctrl+Z into redo but
    // leaves Ctrl+Y as it is. Without Ctrl the letters are not consumed. Return is consumed just
    // where it has a browser to close.
    const Case cases[] = {
        {State::closed, key(juce::KeyPress::upKey), true, Effect::previousKick},
        {State::closed, key(juce::KeyPress::downKey), true, Effect::nextKick},
        {State::closed, key(juce::KeyPress::downKey, shift | ctrl), true, Effect::nextKick},
        {State::closed, key(juce::KeyPress::returnKey), false, Effect::none},
        {State::closed, key('z', ctrl), true, Effect::undo},
        {State::closed, key('Z', ctrl | shift), true, Effect::redo},
        {State::closed, key('y', ctrl), true, Effect::redo},
        {State::closed, key('Y', ctrl | shift), true, Effect::redo},
        {State::closed, key('z', ctrl | alt), true, Effect::undo},
        {State::closed, key('z'), false, Effect::none},
        {State::closed, key('Z', shift), false, Effect::none},
        {State::closed, key('y'), false, Effect::none},
        {State::closed, key(juce::KeyPress::escapeKey), false, Effect::none},
        {State::browserOpen, key(juce::KeyPress::upKey), true, Effect::previousKick},
        {State::browserOpen, key(juce::KeyPress::returnKey), true, Effect::closesBrowser},
        {State::browserOpen, key('z', ctrl), true, Effect::undo},
        {State::settingsOpen, key(juce::KeyPress::upKey), false, Effect::none},
        {State::settingsOpen, key(juce::KeyPress::downKey), false, Effect::none},
        {State::settingsOpen, key(juce::KeyPress::returnKey), false, Effect::none},
        {State::settingsOpen, key('z', ctrl), true, Effect::undo},
        {State::confirmingRemoval, key(juce::KeyPress::upKey), false, Effect::none},
        {State::confirmingRemoval, key(juce::KeyPress::returnKey), false, Effect::none},
        {State::confirmingRemoval, key('y', ctrl), true, Effect::redo},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pressed.getTextDescription() + " in state " + juce::String(static_cast<int>(c.state)));
        // The old editor goes first, so that a browser, settings or question left open by the
        // previous case cannot leak into this one.
        editor.reset();
        openEditor();
        chooseInTurnAndUndoOnce();
        // Taken after openEditor, because a reference to the previous editor's panel would dangle.
        auto& panel = content();
        if (c.state == State::browserOpen)
            panel.toggleKickBrowser();
        if (c.state == State::settingsOpen)
            panel.gearButton.onClick();
        if (c.state == State::confirmingRemoval)
            openDeleteConfirmation();
        // Noted before the key is sent, so that for every effect but closesBrowser the key can be
        // required to leave the browser as it was.
        const bool browserWasOpen = panel.kickBrowser.isVisible();

        EXPECT_EQ(panel.keyPressed(c.pressed), c.consumed);

        const std::map<Effect, const char*> loadedAfter{{Effect::previousKick, "Alpha.wav"},
                                                        {Effect::nextKick, "Charlie.wav"},
                                                        {Effect::undo, "Alpha.wav"},
                                                        {Effect::redo, "Charlie.wav"}};
        // An effect without an entry means that Bravo must still be loaded. Return in the open
        // browser is such a case: it closes the browser and keeps the kick.
        const auto found = loadedAfter.find(c.effect);
        EXPECT_EQ(loadedName(), found != loadedAfter.end() ? found->second : "Bravo.wav");
        // A step is a new kick choice, which clears what could be redone.
        const std::map<Effect, size_t> redoStepsAfter{
            {Effect::previousKick, 0}, {Effect::nextKick, 0}, {Effect::undo, 2}, {Effect::redo, 0}};
        // The history starts with one step to redo. Undo adds the step it takes back, 1 + 1 = 2,
        // and redo uses up the one there is. The count also tells undo from stepping back, since
        // both end on Alpha: undo leaves 2 steps, the step leaves 0.
        const auto redo = redoStepsAfter.find(c.effect);
        EXPECT_EQ(processor->redoStack.size(), redo != redoStepsAfter.end() ? redo->second : 1u);
        EXPECT_EQ(panel.kickBrowser.isVisible(), c.effect == Effect::closesBrowser ? false : browserWasOpen);
        // Read directly after keyPressed, with no messages run in between, so the panel has to
        // update the flag while it handles the key.
        EXPECT_EQ(panel.undoEnabled, !processor->undoStack.empty()) << "the buttons follow at once";
    }
}

// No kick was chosen here, so both stacks are empty. The keys belong to the panel whether or not
// there is a step to take, and pressing them must neither load a kick nor invent history.
TEST_F(KeyboardAndTooltipsTest, UndoAndRedoKeysWithNothingToDoAreStillConsumed)
{
    auto& panel = content();
    for (const auto& pressed : {key('z', ctrl), key('Z', ctrl | shift), key('y', ctrl)})
        EXPECT_TRUE(panel.keyPressed(pressed)) << pressed.getTextDescription();
    EXPECT_TRUE(processor->getCurrentSamplePath().isEmpty());
    EXPECT_TRUE(processor->undoStack.empty() && processor->redoStack.empty());
}

// An arrow acts on release, and only if press and release hit the same arrow. Sliding off is thus
// a way to change one's mind, and a press that began elsewhere does not step on reaching an arrow.
TEST_F(KeyboardAndTooltipsTest, ArrowsStepOnlyWhenReleasedOnTheArrowThatWasPressed)
{
    struct Case
    {
        juce::Point<int> press, release;
        const char* loadedAfter;
    };
    // The first two cases step from Bravo to either neighbour. The others press one place and
    // release in another, so Bravo stays.
    const Case cases[] = {
        {previousArrow, previousArrow, "Alpha.wav"}, {nextArrow, nextArrow, "Charlie.wav"},
        {previousArrow, nextArrow, "Bravo.wav"},     {nextArrow, previousArrow, "Bravo.wav"},
        {nextArrow, belowNameBox, "Bravo.wav"},      {nameStrip, nextArrow, "Bravo.wav"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.press.toString() + " to " + c.release.toString());
        // Every case needs Bravo loaded. The second one leaves Charlie, so without this the third
        // would find Charlie where it expects Bravo.
        content().selectKick(bravo);
        auto& panel = content();
        panel.mouseDown(mouseAt(panel, c.press));
        panel.mouseUp(mouseAt(panel, c.release));
        EXPECT_EQ(loadedName(), c.loadedAfter);
        // The press is forgotten also when nothing stepped; if it were kept, a later release on
        // that arrow could still act on it.
        EXPECT_EQ(panel.pressedArrow, 0);
    }
}

// The hover flags and the cursor follow from mouseMove alone, which is called here directly with
// chosen positions.
TEST_F(KeyboardAndTooltipsTest, HoveringAnArrowBrightensItAndShowsThePointingHand)
{
    auto& panel = content();
    const auto hand = juce::MouseCursor(juce::MouseCursor::PointingHandCursor);

    panel.mouseMove(mouseAt(panel, previousArrow));
    EXPECT_TRUE(panel.previousArrowHovered);
    EXPECT_TRUE(panel.getMouseCursor() == hand);

    // From (40, 140) to (45, 143), still on the same arrow: moving about within it must not drop
    // the highlight.
    panel.mouseMove(mouseAt(panel, previousArrow + juce::Point<int>(5, 3)));
    EXPECT_TRUE(panel.previousArrowHovered);

    // A jump from one arrow to the other with no position in between has to clear the first flag
    // as well as set the second.
    panel.mouseMove(mouseAt(panel, nextArrow));
    EXPECT_FALSE(panel.previousArrowHovered);
    EXPECT_TRUE(panel.nextArrowHovered);

    // Leaving both arrows takes back the pointing hand too, not just the highlight.
    panel.mouseMove(mouseAt(panel, belowNameBox));
    EXPECT_FALSE(panel.nextArrowHovered);
    EXPECT_FALSE(panel.getMouseCursor() == hand);
}

TEST_F(KeyboardAndTooltipsTest, TheNameBoxExplainsItselfByPosition)
{
    content().selectKick(alpha);
    setParameter(ParameterIds::tune, 12.0f);
    // 55 Hz is A1, note 33. The tune of 12 semitones set above lifts it to note 45, so the tooltip
    // has to say A2, the key as it is heard.
    setKey(55.0, false);
    auto& panel = content();

    struct Case
    {
        juce::Point<int> position;
        const char* tooltip;
    };
    // Two points probe the edges: y 160 at the left is already outside the box and has no tooltip,
    // while (379, 159) still belongs to the next arrow.
    const Case cases[] = {
        {previousArrow, "Previous kick in the list"},
        {nextArrow, "Next kick in the list"},
        {belowNameBox, ""},
        {{20, 160}, ""},
        {star, "Add this kick to your favorites, so it shows on the FAVORITES tab"},
        {detectedKey, "Detected key: A2"},
        {nameStrip, "Click to browse the kicks"},
        {{379, 159}, "Next kick in the list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel.getTooltipAt(c.position), c.tooltip) << c.position.toString();

    // The same point now offers the opposite, so the star's text depends on the loaded kick's
    // state as well as on the position.
    panel.toggleFavourite();
    EXPECT_EQ(panel.getTooltipAt(star), "Remove this kick from your favorites");

    panel.toggleKickBrowser();
    EXPECT_EQ(panel.getTooltipAt(previousArrow), "") << "the open browser answers for itself";
}

// Tune stays at 12 semitones throughout, so each planted pitch near A1 must be reported near A2
// with its cents unchanged.
TEST_F(KeyboardAndTooltipsTest, TheKeyTooltipGivesTheMovedKeyAndItsCents)
{
    content().selectKick(alpha);
    setParameter(ParameterIds::tune, 12.0f);

    struct Case
    {
        double cents;
        bool approximate;
        const char* tooltip;
    };
    // Cents are rounded to whole numbers and their sign becomes a word: 12.4 reads 12 cents sharp,
    // -7.6 reads 8 cents flat, and -0.4 rounds to 0 and is left out. An approximate key gets a
    // further sentence.
    const Case cases[] = {
        {0.0, false, "Detected key: A2"},
        {12.4, false, "Detected key: A2, 12 cents sharp"},
        {-0.4, false, "Detected key: A2"},
        {-7.6, false, "Detected key: A2, 8 cents flat"},
        {0.0, true,
         "Detected key: A2. The pitch is still moving where it was measured, so this is an estimate."},
    };
    for (const auto& c : cases)
    {
        // An octave is 1200 cents, so 12.4 cents above 55 Hz is about 55.4 Hz. setKey turns that
        // back into note 33 and 12.4 cents.
        setKey(55.0 * std::pow(2.0, c.cents / 1200.0), c.approximate);
        EXPECT_EQ(content().getTooltipAt(detectedKey), c.tooltip) << c.cents;
    }

    // Clears the planted key under the lock that setKey uses. The lock ends with the test body,
    // before the fixture is torn down.
    const juce::SpinLock::ScopedLockType lock(processor->keyLock);
    processor->currentKey = {};
}

// With no kick there is nothing to star, so the star's place answers like the strip around it, and
// the key's place says that no pitch was found.
TEST_F(KeyboardAndTooltipsTest, WithNoKickLoadedTheStarIsPartOfTheStripAndTheKeyHasNoPitch)
{
    ASSERT_TRUE(processor->getCurrentSamplePath().isEmpty());
    EXPECT_EQ(content().getTooltipAt(star), "Click to browse the kicks");
    EXPECT_EQ(content().getTooltipAt(detectedKey), "No clear pitch could be found in this kick");
}

// Components lie over the panel at these points, so the framework asks them for a tooltip, not the
// panel. getTooltip takes no position: the answer has to come from where the pointer is, which is
// why the test lines up the point with the pointer.
TEST_F(KeyboardAndTooltipsTest, TheCatchersOverTheStarAndTheKeyPassOnThePanelsTooltip)
{
    content().selectKick(alpha);
    setKey(55.0, false);
    auto& panel = content();

    struct Case
    {
        juce::Point<int> position;
        juce::Component* expectedUnderPointer;
        const char* tooltip;
    };
    // The key and the strip share one component yet have different texts, so the position decides,
    // not the component. Nothing is tuned here, and 55 Hz reads A1.
    const Case cases[] = {
        {star, &panel.favouriteStar, "Add this kick to your favorites, so it shows on the FAVORITES tab"},
        {detectedKey, &panel.browseArea, "Detected key: A1"},
        {nameStrip, &panel.browseArea, "Click to browse the kicks"},
    };
    for (const auto& c : cases)
    {
        auto* under = panel.getComponentAt(c.position);
        ASSERT_EQ(under, c.expectedUnderPointer) << c.position.toString();
        // A component that offers no tooltips gives null here, which must stop the test before the
        // call below.
        auto* client = dynamic_cast<juce::TooltipClient*>(under);
        ASSERT_NE(client, nullptr);

        // The editor has no window, so its position counts as a screen position: it is moved to put
        // the point under the pointer, wherever the pointer is, and the pointer is left alone (other
        // tests on this display use it). A pointer that moves meanwhile asks for another try.
        juce::String tooltip;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // Read anew in each attempt, as the move below is worked out from it.
            const auto pointer = juce::Desktop::getMousePosition();
            // Shifts the editor by the distance from the point to the pointer. With the editor at
            // (0, 0), the point at (81, 141) and the pointer at (500, 300), the editor goes to
            // (419, 159), and the point then lies at (500, 300).
            editor->setTopLeftPosition(editor->getPosition() + pointer -
                                       panel.localPointToGlobal(c.position));
            tooltip = client->getTooltip();
            // The pointer stood still while the tooltip was asked for, so the answer belongs to
            // the intended point. After five tries the last answer is compared as it is.
            if (juce::Desktop::getMousePosition() == pointer)
                break;
        }
        EXPECT_EQ(tooltip, c.tooltip);
    }
}

TEST_F(KeyboardAndTooltipsTest, EveryWidgetCarriesItsTooltip)
{
    auto& c = content();
    // The table below indexes knobs 0 to 3, so a different number has to stop the test first.
    ASSERT_EQ(c.knobs.size(), 4);
    // Sliders, buttons and the pad are unlike types, so they are listed by the tooltip interface
    // they share. The knobs are told apart by index: 0 TRANSIENT, 1 PUNCH, 2 LENGTH, 3 TONE.
    const std::vector<std::pair<juce::SettableTooltipClient*, juce::String>> cases{
        {&c.knobs[0]->slider,
         "TRANSIENT sharpens the front of the kick. Turn it up for more click and snap in the "
         "attack. Double-click to reset."},
        {&c.knobs[1]->slider,
         "PUNCH thickens the body and adds low-end weight, the part of a kick you feel rather "
         "than hear. Double-click to reset."},
        {&c.knobs[2]->slider,
         "LENGTH shortens the tail and leaves the attack alone. Turn it down for a tight kick. "
         "Fully up is the whole sample."},
        {&c.knobs[3]->slider,
         "TONE tilts the whole kick darker or brighter. It is applied last, after TRANSIENT and "
         "PUNCH, so brightening never feeds the saturation. Double-click to reset."},
        {&c.waveform,
         "Click to hear the loaded kick. Drag it out to drop the processed kick into your project as a "
         "wav, exactly as the knobs have it."},
        {&c.tuneSlider,
         "TUNE pitches the kick up or down an octave. It snaps to whole semitones, and holding SHIFT "
         "tunes in cents. Tuning down makes the kick longer and tuning up makes it shorter, the way "
         "a sampler does it. Double-click to return to the kick's own pitch."},
        {&c.outputSlider,
         "OUTPUT sets the level ZUB leaves at. The meter underneath shows what is actually going "
         "out. Double-click to return to 0 dB."},
        {&c.gearButton, "Settings: window size, light or dark, tooltips and updates"},
        {&c.randomiseButton,
         "Roll TRANSIENT, PUNCH, LENGTH and TONE to new values. One press is one undo step, and "
         "it never changes the loaded kick or the output level."},
        {&c.undoButton, "Undo the last change"},
        {&c.redoButton, "Redo"},
        {&c.compareButton, "Compare with the unprocessed kick (TRANSIENT, PUNCH, LENGTH and TONE bypassed)"},
    };
    for (const auto& [widget, tooltip] : cases)
        EXPECT_EQ(widget->getTooltip(), tooltip);
}

TEST_F(KeyboardAndTooltipsTest, DraggingOutOfThePadHandsOverA24BitWavOnlyWithAKickLoaded)
{
    auto& c = content();
    std::vector<juce::File> dragged;
    // Stands in for the system's drag and notes the file it is given. Returning true reports that
    // a drag was started.
    c.startExternalDrag = [&dragged](const juce::File& file)
    {
        dragged.push_back(file);
        return true;
    };

    ASSERT_TRUE(processor->getCurrentSamplePath().isEmpty());
    dragOutOfThePad();
    EXPECT_TRUE(dragged.empty()) << "no kick loaded, no drag";

    c.selectKick(alpha);
    dragOutOfThePad();
    // One gesture hands over one file. The check also has to come before front(), which needs a
    // list that is not empty.
    ASSERT_EQ(dragged.size(), 1u);
    const auto& file = dragged.front();
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.isAChildOf(ZubAudioProcessor::getDragFolder()));
    juce::WavAudioFormat wav;
    // release() gives the stream away: the reader owns it from here, and the true argument has it
    // deleted if the file cannot be opened as a wav.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_GT(reader->lengthInSamples, 0);
}

TEST_F(KeyboardAndTooltipsTest, ADragOutThatCannotBeWrittenStartsNoDrag)
{
    // Where there are no private mounts the test ends here and checks nothing.
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const auto dragFolder = ZubAudioProcessor::getDragFolder();
    // Covers the folder above the drag folder for as long as this object lives, and is then filled
    // to the last byte, so the export meets a full disk. The user's kicks lie elsewhere: the short
    // kick below must still be writable.
    const SmallDisk cache(dragFolder.getParentDirectory());
    ASSERT_TRUE(cache.isMounted());
    ASSERT_TRUE(cache.fillLeaving(0));

    auto& c = content();
    int drags = 0;
    c.startExternalDrag = [&drags](const juce::File&)
    {
        ++drags;
        return true;
    };
    // A short kick: its whole file fits the stream buffer that a writer flushes only at the end.
    KickRecipe recipe;
    // 0.05 s at 44100 Hz is 2205 samples a channel. With so little data the full disk is noticed
    // only when the writer finishes, and that late failure too must prevent the drag.
    recipe.lengthSeconds = 0.05;
    const auto shortKick = userKick("Short.wav");
    ASSERT_TRUE(TestKicks::writeWav(shortKick, KickSynth::render(recipe, 44100.0), 44100.0));
    ASSERT_TRUE(processor->loadSample(shortKick));
    dragOutOfThePad();
    EXPECT_EQ(drags, 0);
    // Searched through all sub-folders: no half-written file may stay behind either.
    EXPECT_TRUE(dragFolder.findChildFiles(juce::File::findFiles, true, "*").isEmpty());
}
