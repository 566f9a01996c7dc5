/*
 * Drives the editor's kick list, selector, browser, star and undo buttons against a live
 * processor, and checks that what the window shows agrees with what the engine has loaded. Kicks
 * are written to disk before openEditor(), so the first list already holds them; a kick written
 * later needs rebuildKickList(). Most checks compare three things after an action: the processor's
 * sample path, the knob values and the length of its undo stack. The later fixtures swap in
 * awkward file names: namesakes in two folders and names that are not UTF-8.
 */
#include "WindowFixture.h"
#include "engine/FavouritesStore.h"
#include "engine/ParameterIds.h"
#include "kit/Palette.h"
#include "support/ForeignNames.h"
#include "support/MouseEventBuilder.h"
#include "support/WavHeaderRate.h"

#include <string>
#include <vector>

namespace
{
// Knob positions in plain units, not 0 to 1. The tests fill this by position, so the field order
// is part of every brace list: {0.7f, 0.6f, 0.3f, -0.5f, 3.0f, -6.0f} means tune 3 and output -6.
struct Knobs
{
    float transient, punch, length, tone, tune, output;
};
} // namespace

// Three user kicks: two at the top of User Kicks and one in the folder "Deep".
class KickSelectionTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        alpha = writeUserKick("Alpha.wav", 55.0);
        bravo = writeUserKick("Bravo.wav", 62.0);
        deep = writeUserKick("Deep/Charlie.wav", 70.0);
        openEditor();
    }

    // Each value passes through the parameter's 0 to 1 range and notifies the host, as
    // setParameter() does it. Call it after selectKick(): choosing a different kick resets the
    // first four knobs.
    void setKnobs(const Knobs& k)
    {
        setParameter(ParameterIds::transient, k.transient);
        setParameter(ParameterIds::punch, k.punch);
        setParameter(ParameterIds::length, k.length);
        setParameter(ParameterIds::tone, k.tone);
        setParameter(ParameterIds::tune, k.tune);
        setParameter(ParameterIds::outputGain, k.output);
    }

    void expectKnobs(const Knobs& k)
    {
        EXPECT_FLOAT_EQ(parameter(ParameterIds::transient), k.transient);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::punch), k.punch);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::length), k.length);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::tone), k.tone);
        // Tune and output get an absolute tolerance, which leaves room for rounding on the way to
        // the 0 to 1 range and back; the other four must match to within a few float steps.
        EXPECT_NEAR(parameter(ParameterIds::tune), k.tune, 1e-4);
        EXPECT_NEAR(parameter(ParameterIds::outputGain), k.output, 1e-4);
    }

    // The path the processor holds, which can differ from the kick the window names. It is empty
    // until a kick is loaded.
    juce::String loaded() const { return processor->getCurrentSamplePath(); }

    juce::File alpha, bravo, deep;
};

TEST_F(KickSelectionTest, ListsEveryKickInTheSelectorTheMapAndTheBrowser)
{
    auto& c = content();
    // Asserted rather than expected, since at() below throws on a missing id.
    ASSERT_EQ(c.kickFilesById.size(), 3u);
    EXPECT_EQ(c.kickFilesById.at(1), alpha.getFullPathName()) << "natural order of relative paths";
    EXPECT_EQ(c.kickFilesById.at(2), bravo.getFullPathName());
    EXPECT_EQ(c.kickFilesById.at(3), deep.getFullPathName());
    EXPECT_EQ(c.kickSelector.getNumItems(), 3);
    // Items are indexed from 0 while the ids in kickFilesById start at 1, so item 2 is the kick
    // with id 3.
    EXPECT_EQ(c.kickSelector.getItemText(0), "ALPHA");
    EXPECT_EQ(c.kickSelector.getItemText(2), "CHARLIE");
    // A combo box reports id 0 when nothing is selected, which is why no kick may use that id.
    EXPECT_EQ(c.kickSelector.getSelectedId(), 0);
    EXPECT_EQ(c.kickNameLabel.getText(), "Choose a kick...");
    EXPECT_EQ(c.kickBrowser.getVisibleKicks().size(), 3u);
    EXPECT_TRUE(loaded().isEmpty());
}

TEST_F(KickSelectionTest, ChoosingAKickPushesOneStepLoadsItAndResetsOnlyTheShapingKnobs)
{
    auto& c = content();
    c.selectKick(alpha);
    ASSERT_EQ(loaded(), alpha.getFullPathName());
    // Counted after Alpha is in, so the difference below belongs to the choice of Bravo alone.
    const auto stepsBefore = processor->undoStack.size();

    setKnobs({0.7f, 0.6f, 0.3f, -0.5f, 3.0f, -6.0f});
    // Goes through the browser's callback instead of selectKick(), so the wiring between the two
    // is covered as well.
    c.kickBrowser.onKickChosen(bravo);

    EXPECT_EQ(processor->undoStack.size(), stepsBefore + 1);
    EXPECT_EQ(loaded(), bravo.getFullPathName());
    EXPECT_EQ(processor->getSample()->name, "Bravo.wav");
    // Transient, punch and tone fall to 0 and length returns to 1, while tune 3 and output -6 stay
    // as they were set.
    expectKnobs({0.0f, 0.0f, 1.0f, 0.0f, 3.0f, -6.0f});
    EXPECT_EQ(c.kickNameLabel.getText(), "BRAVO");
    EXPECT_EQ(c.kickSelector.getSelectedId(), 2);
    EXPECT_FALSE(c.waveform.getPeaks().empty());

    c.refreshUndoRedoButtons();
    EXPECT_TRUE(c.undoButton.isEnabled());
    EXPECT_FALSE(c.redoButton.isEnabled());
}

TEST_F(KickSelectionTest, ChoosingTheLoadedKickAgainChangesNothing)
{
    auto& c = content();
    c.selectKick(bravo);
    // All four shaping knobs sit away from their reset values, so an unwanted reset would show:
    // length, for one, would jump from 0.5 to 1.
    setKnobs({0.4f, 0.2f, 0.5f, 0.1f, -2.0f, -3.0f});
    const auto steps = processor->undoStack.size();

    c.selectKick(bravo);

    EXPECT_EQ(processor->undoStack.size(), steps);
    expectKnobs({0.4f, 0.2f, 0.5f, 0.1f, -2.0f, -3.0f});
}

TEST_F(KickSelectionTest, AKickOutsideTheListIsNotLoaded)
{
    // A valid WAV in a randomly named temporary folder, so a refusal comes from its absence from
    // the list and not from its contents.
    const auto stray =
        writeKick(juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getChildFile("zub-stray-" + juce::String(juce::Random::getSystemRandom().nextInt()))
                      .getChildFile("Stray.wav"));
    content().selectKick(stray);
    EXPECT_TRUE(loaded().isEmpty());
    EXPECT_TRUE(processor->undoStack.empty());
    stray.getParentDirectory().deleteRecursively();
}

TEST_F(KickSelectionTest, UndoBringsBackTheKickAndItsKnobsWithoutLoadingAgain)
{
    auto& c = content();
    c.selectKick(alpha);
    // Turned between the two choices, so the step pushed by choosing Bravo has to carry these
    // values and not the ones Alpha started with.
    setKnobs({0.7f, 0.6f, 0.3f, -0.5f, 3.0f, -6.0f});
    c.selectKick(bravo);

    c.undoButton.onClick();

    EXPECT_EQ(loaded(), alpha.getFullPathName());
    expectKnobs({0.7f, 0.6f, 0.3f, -0.5f, 3.0f, -6.0f});
    EXPECT_EQ(c.kickSelector.getSelectedId(), 1);
    EXPECT_EQ(c.kickNameLabel.getText(), "ALPHA");
    EXPECT_TRUE(c.redoButton.isEnabled());

    c.redoButton.onClick();
    EXPECT_EQ(loaded(), bravo.getFullPathName());
    EXPECT_EQ(c.kickNameLabel.getText(), "BRAVO");
    // Redo returns to the state just after Bravo was chosen: shaping knobs reset, tune and output
    // carried over from Alpha.
    expectKnobs({0.0f, 0.0f, 1.0f, 0.0f, 3.0f, -6.0f});
}

TEST_F(KickSelectionTest, UndoWithNothingToUndoChangesNothing)
{
    auto& c = content();
    c.refreshUndoRedoButtons();
    ASSERT_FALSE(c.undoButton.isEnabled());
    setKnobs({0.3f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f});

    // Calling onClick directly bypasses the disabled state, so the handler itself has to cope with
    // an empty undo stack.
    c.undoButton.onClick();

    EXPECT_FALSE(c.undoButton.isEnabled());
    EXPECT_TRUE(loaded().isEmpty());
    EXPECT_FLOAT_EQ(parameter(ParameterIds::transient), 0.3f);
}

// Starts from an empty stack with no kick loaded, so a random setting counts as an undoable step
// even without a sample.
TEST_F(KickSelectionTest, RandomisePushesAStepAndEnablesUndo)
{
    auto& c = content();
    c.randomiseButton.onClick();
    EXPECT_EQ(processor->undoStack.size(), 1u);
    EXPECT_TRUE(c.undoButton.isEnabled());
}

TEST_F(KickSelectionTest, SteppingWrapsWithinWhatTheBrowserShows)
{
    auto& c = content();
    c.selectKick(deep);

    struct Step
    {
        int delta;
        juce::File expected;
    };

    // ALL KICKS: Alpha, Bravo, Deep/Charlie.
    for (const auto& step : {Step{+1, alpha}, Step{+1, bravo}, Step{+1, deep}, Step{-1, bravo}})
    {
        c.stepKick(step.delta);
        EXPECT_EQ(loaded(), step.expected.getFullPathName());
    }

    // USER at the top: Alpha, Bravo.
    c.kickBrowser.showUserKicks();
    // With only two kicks shown, +1 from Bravo wraps to Alpha, -1 wraps back to Bravo, and -1
    // moves to Alpha.
    for (const auto& step : {Step{+1, alpha}, Step{-1, bravo}, Step{-1, alpha}})
    {
        c.stepKick(step.delta);
        EXPECT_EQ(loaded(), step.expected.getFullPathName());
    }

    // USER in "Deep": a single kick steps onto itself and pushes nothing.
    c.kickBrowser.setCurrentFolder("Deep");
    // Alpha is loaded but not shown in this folder; the step still lands on the one kick that is.
    // Only the second step goes from that kick to itself, so the count is taken between them.
    c.stepKick(+1);
    EXPECT_EQ(loaded(), deep.getFullPathName());
    const auto steps = processor->undoStack.size();
    c.stepKick(+1);
    EXPECT_EQ(processor->undoStack.size(), steps);
}

TEST_F(KickSelectionTest, SteppingOnAnEmptyTabDoesNothing)
{
    auto& c = content();
    c.selectKick(alpha);
    // No kick lies in a folder of this name, so the visible list is empty although a kick is
    // loaded.
    c.kickBrowser.setCurrentFolder("Nowhere");
    c.kickBrowser.showUserKicks();
    ASSERT_TRUE(c.kickBrowser.getVisibleKicks().empty());
    const auto steps = processor->undoStack.size();

    c.stepKick(+1);

    EXPECT_EQ(loaded(), alpha.getFullPathName());
    EXPECT_EQ(processor->undoStack.size(), steps);
}

TEST_F(KickSelectionTest, FavouriteStarFollowsTheLoadedKick)
{
    auto& c = content();
    c.toggleFavourite();
    EXPECT_FALSE(c.isFavourite) << "no kick loaded: nothing to star";
    EXPECT_TRUE(processor->favourites.isEmpty());

    c.selectKick(deep);
    c.toggleFavourite();
    EXPECT_TRUE(c.isFavourite);
    // A user kick is starred under its path relative to the user kicks folder. The key is looked
    // up in the processor's own list and again in what the store reads back.
    EXPECT_TRUE(processor->favourites.contains("Deep/Charlie.wav"));
    EXPECT_TRUE(FavouritesStore::read().contains("Deep/Charlie.wav")) << "shared with other instances";

    c.selectKick(alpha);
    EXPECT_FALSE(c.isFavourite);
    // Returning to the starred kick must light the star again without another toggle.
    c.kickBrowser.onKickChosen(deep);
    EXPECT_TRUE(c.isFavourite);

    c.favouriteStar.onClick(mouseAt(c.favouriteStar, {}));
    EXPECT_FALSE(c.isFavourite);
    EXPECT_FALSE(FavouritesStore::read().contains("Deep/Charlie.wav"));
}

TEST_F(KickSelectionTest, ARestoredStateReSelectsTheKickWithoutLoadingOrResetting)
{
    auto& c = content();
    c.selectKick(alpha);
    setKnobs({0.5f, 0.5f, 0.5f, 0.5f, 1.0f, -1.0f});
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    c.selectKick(bravo);
    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Taken after the restore but before messages run, so it catches a step pushed by the window
    // as it catches up. A window that treated the restored kick as a fresh choice would also reset
    // the 0.5 knobs.
    const auto steps = processor->undoStack.size();
    TestKicks::pumpMessages(50);

    EXPECT_EQ(loaded(), alpha.getFullPathName());
    EXPECT_EQ(c.kickSelector.getSelectedId(), 1);
    EXPECT_EQ(c.kickNameLabel.getText(), "ALPHA");
    expectKnobs({0.5f, 0.5f, 0.5f, 0.5f, 1.0f, -1.0f});
    EXPECT_EQ(processor->undoStack.size(), steps);
}

// Two kicks may share a file name in different folders; the window must follow the one loaded.
class NamesakeTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // Ids follow the relative paths, so "Deep/Kick 1.wav" comes first with id 1 and "Kick
        // 1.wav" gets id 2.
        inDeep = writeUserKick("Deep/Kick 1.wav", 55.0);
        atTop = writeUserKick("Kick 1.wav", 70.0);
        openEditor();
    }

    juce::File inDeep, atTop;
};

TEST_F(NamesakeTest, TheLoadedPathDecidesTheSelectionBeforeTheFileName)
{
    auto& c = content();
    ASSERT_EQ(c.kickFilesById.at(1), inDeep.getFullPathName());
    ASSERT_EQ(c.kickFilesById.at(2), atTop.getFullPathName());

    c.selectKick(inDeep);
    // Rebuilding makes the window find the loaded kick anew. A search by file name alone would
    // give the same id for both kicks, and one of the two checks would fail.
    c.rebuildKickList();
    EXPECT_EQ(c.kickSelector.getSelectedId(), 1);

    c.selectKick(atTop);
    EXPECT_EQ(processor->getCurrentSamplePath(), atTop.getFullPathName()) << "the namesake is really loaded";
    c.rebuildKickList();
    EXPECT_EQ(c.kickSelector.getSelectedId(), 2);

    // Undone on the processor, not through the button, and the selector must follow without
    // messages being pumped.
    processor->undo();
    EXPECT_EQ(processor->getCurrentSamplePath(), inDeep.getFullPathName());
    EXPECT_EQ(c.kickSelector.getSelectedId(), 1);
}

TEST_F(NamesakeTest, AKickMatchedOnlyByItsFileNameIsLoadedWhenChosen)
{
    const auto outside = writeKick(
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Elsewhere/Kick 1.wav"));
    // Loaded past the window, since selectKick() ignores files that are not listed.
    ASSERT_TRUE(processor->loadSample(outside));
    auto& c = content();
    c.rebuildKickList();
    const int shown = c.kickSelector.getSelectedId();
    ASSERT_NE(shown, 0) << "the file name still finds a listed kick";

    const auto chosen = juce::File(c.kickFilesById.at(shown));
    const auto steps = processor->undoStack.size();
    // The selector already shows this kick, yet the engine holds another file of the same name.
    // Only a comparison of full paths tells that there is something to load and a step to push.
    c.selectKick(chosen);

    EXPECT_EQ(processor->getCurrentSamplePath(), chosen.getFullPathName());
    EXPECT_EQ(processor->undoStack.size(), steps + 1);
}

// Latin-1 names at the top of User Kicks: the framework's comparison finds "Voil\xe0 1.wav" and
// "Voil\xe0 2.wav" equal, since it reads "\xe0" as the end of the text.
class LatinOneNamesTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        for (const auto* name : {"caf\xe9.wav", "Voil\xe0 1.wav", "Voil\xe0 2.wav"})
            kicks.push_back(writeUserKick(ForeignNames::ofBytes(name)));
        openEditor();
    }

    // Compared as bytes, because the framework's own comparison would take the two Voil names for
    // equal.
    std::string loadedBytes() const { return ForeignNames::bytesOf(processor->getCurrentSamplePath()); }

    std::vector<juce::File> kicks;
};

TEST_F(LatinOneNamesTest, NamesShowAsDisplayableTextAndChoosingOneLoadsThatExactFile)
{
    using ForeignNames::bytesOf;
    auto& c = content();
    // The bytes ef bf bd are U+FFFD in UTF-8, which stands in for the one byte that cannot be
    // decoded; the digit after it must survive, or two rows would read alike.
    const std::vector<std::string> names{"CAF\xef\xbf\xbd", "VOIL\xef\xbf\xbd 1", "VOIL\xef\xbf\xbd 2"};
    ASSERT_EQ(c.kickSelector.getNumItems(), 3);
    const auto rows = c.kickBrowser.getVisibleKicks();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Map ids count from 1, items and rows from 0, and the kicks were written in list order,
        // so index i names the same kick throughout.
        EXPECT_EQ(bytesOf(c.kickFilesById.at(i + 1)),
                  bytesOf(kicks[static_cast<size_t>(i)].getFullPathName()));
        EXPECT_EQ(bytesOf(c.kickSelector.getItemText(i)), names[static_cast<size_t>(i)]);
        EXPECT_EQ(bytesOf(rows[static_cast<size_t>(i)]->displayName), names[static_cast<size_t>(i)]);
        EXPECT_TRUE(ForeignNames::isShowable(c.kickSelector.getItemText(i))) << i;
    }

    // Chosen with the pointer on the third row of the browser.
    c.kickBrowser.show();
    const juce::Point<int> third = c.kickBrowser.getRowBounds(2).getCentre().withX(100);
    c.kickBrowser.mouseDown(mouseAt(c.kickBrowser, third));
    c.kickBrowser.mouseUp(mouseAt(c.kickBrowser, third));
    EXPECT_EQ(loadedBytes(), bytesOf(kicks[2].getFullPathName()));
    EXPECT_EQ(c.kickSelector.getSelectedId(), 3);
    EXPECT_EQ(bytesOf(c.kickNameLabel.getText()), names[2]);

    // A namesake outside the list is matched by the bytes of its file name.
    struct Case
    {
        const char* name;
        int selected;
    };
    for (const auto& namesake : {Case{"Voil\xe0 1.wav", 2}, Case{"Voil\xe0 2.wav", 3}})
    {
        const auto outside = writeKick(juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                           .getChildFile("Elsewhere")
                                           .getChildFile(ForeignNames::ofBytes(namesake.name)));
        ASSERT_TRUE(processor->loadSample(outside));
        // Id 1 is the answer for neither case, so a call that leaves the selector alone fails. The
        // change is silent, so it does not count as a choice. The same is done again before
        // syncToCurrentKick().
        c.kickSelector.setSelectedId(1, juce::dontSendNotification);
        c.rebuildKickList();
        EXPECT_EQ(c.kickSelector.getSelectedId(), namesake.selected) << namesake.name;
        c.kickSelector.setSelectedId(1, juce::dontSendNotification);
        c.syncToCurrentKick();
        EXPECT_EQ(c.kickSelector.getSelectedId(), namesake.selected) << namesake.name;
        EXPECT_EQ(bytesOf(c.kickNameLabel.getText()), names[static_cast<size_t>(namesake.selected - 1)]);
    }
}

TEST_F(WindowFixture, EveryListedKickGetsANameAndASelectorItem)
{
    // A name with nothing before its extension. A combo box takes no item with empty text, so
    // without some substitute this kick would be missing from the selector.
    writeUserKick(".wav");
    writeUserKick("Plain.wav");
    openEditor();
    auto& c = content();

    EXPECT_EQ(c.kickSelector.getNumItems(), static_cast<int>(c.kickFilesById.size()));
    for (const auto& [id, path] : c.kickFilesById)
    {
        EXPECT_TRUE(c.getKickDisplayName(juce::File(path)).isNotEmpty()) << path;
        EXPECT_TRUE(c.kickSelector.getItemText(c.kickSelector.indexOfItemId(id)).isNotEmpty());
    }
    EXPECT_EQ(c.getKickDisplayName(userKick("Plain.wav")), "PLAIN");
    // Here the leading ORV_ and the extension go, underscores become spaces and the rest is put in
    // capitals. The test never creates this file.
    EXPECT_EQ(c.getKickDisplayName(juce::File("/opt/Factory/ORV_Kick_Punchy_12.wav")), "KICK PUNCHY 12");
}

TEST_F(KickSelectionTest, AKickThatCannotBeDecodedIsShownAndMarkedWhileTheEngineKeepsItsKick)
{
    auto& c = content();
    const auto broken = userKick("Broken.wav");
    ASSERT_TRUE(broken.replaceWithText("not audio at all"));
    const auto absurdRate = writeUserKick("Absurd Rate.wav");
    // The audio data stays as written; only the sample rate in the header changes, to two thousand
    // million.
    ASSERT_TRUE(WavHeaderRate::set(absurdRate, 2000000000));
    // Both files were written after SetUp() opened the editor, so the list has to be rebuilt
    // before either can be chosen.
    c.rebuildKickList();
    c.selectKick(alpha);
    // A copy, to compare with the pad after the failed choice.
    const auto alphaPeaks = c.waveform.getPeaks();
    setKnobs({0.7f, 0.6f, 0.3f, -0.5f, 3.0f, -6.0f});
    const auto steps = processor->undoStack.size();

    c.selectKick(broken);

    EXPECT_EQ(c.kickNameLabel.getText(), "BROKEN");
    expectKnobs({0.0f, 0.0f, 1.0f, 0.0f, 3.0f, -6.0f});
    EXPECT_EQ(processor->undoStack.size(), steps + 1);
    EXPECT_EQ(loaded(), alpha.getFullPathName()) << "the engine keeps the kick it had";
    EXPECT_EQ(processor->getSample()->name, "Alpha.wav");
    ASSERT_EQ(c.waveform.getPeaks().size(), alphaPeaks.size());
    for (size_t i = 0; i < alphaPeaks.size(); ++i)
        ASSERT_EQ(c.waveform.getPeaks()[i].max, alphaPeaks[i].max)
            << "the pad still shows Alpha, column " << i;
    EXPECT_TRUE(c.statusMessage.isEmpty()) << "no message";

    // The browser marks the chosen kick, not the one the engine kept.
    c.toggleKickBrowser();
    auto& browser = c.kickBrowser;
    int brokenRow = -1, alphaRow = -1;
    const auto rows = browser.buildRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<size_t>(i)].kick != nullptr)
        {
            if (rows[static_cast<size_t>(i)].kick->path == broken.getFullPathName())
                brokenRow = i;
            if (rows[static_cast<size_t>(i)].kick->path == alpha.getFullPathName())
                alphaRow = i;
        }
    ASSERT_GE(brokenRow, 0);
    ASSERT_GE(alphaRow, 0);

    const auto image = browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f);
    // Samples the row's background 4 pixels in from its left edge, at mid-height.
    const auto rowGround = [&](int row)
    {
        const auto r = browser.getRowBounds(row);
        return image.getPixelAt(r.getX() + 4, r.getCentreY());
    };
    const auto accent = orv::Palette::accent.forTheme(false);
    const auto marked = rowGround(brokenRow);
    const auto unmarked = rowGround(alphaRow);
    // The mark is the accent laid over the plain row at 0x29 / 255, about 16 percent: a channel at
    // 240 over an accent of 40 would come out near 208. The comparison allows 2 per channel for
    // rounding.
    const auto tinted = unmarked.interpolatedWith(accent, 0x29 / 255.0f);
    for (const auto& [got, wanted] :
         {std::pair{marked.getRed(), tinted.getRed()}, std::pair{marked.getGreen(), tinted.getGreen()},
          std::pair{marked.getBlue(), tinted.getBlue()}})
        EXPECT_NEAR(got, wanted, 2) << marked.toDisplayString(false) << " over "
                                    << unmarked.toDisplayString(false);

    // A header that claims an absurd rate is refused like text.
    c.selectKick(absurdRate);
    EXPECT_EQ(c.kickNameLabel.getText(), "ABSURD RATE");
    EXPECT_EQ(loaded(), alpha.getFullPathName());
    EXPECT_EQ(processor->getSample()->name, "Alpha.wav");
}
