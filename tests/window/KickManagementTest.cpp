// Drops, the add dialog, removal, moves and user folders, driven through the real panel against a
// real processor and real files.
#include "WindowFixture.h"
#include "engine/FavouritesStore.h"
#include "engine/FreedesktopTrash.h"
#include "engine/ParameterIds.h"
#include "support/ForeignNames.h"
#include "support/MouseEventBuilder.h"

#include <dlfcn.h>

#include <functional>

namespace
{
using Tab = orv::PresetBrowserPopup::Tab;

// A test program is no JUCE application, so the framework leaves X errors to Xlib's default
// handler, which ends the process. On a display without a window manager a desktop window meets
// such errors (properties naming atoms nobody created); the standalone program ignores them.
void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so without X11
    // this does nothing. Finding the function by name spares the tests from linking to Xlib. The
    // handler stays in place for the rest of the process.
    if (auto* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto* set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// Searches depth first: a child is tested before its own children, and the first match in child
// order wins. The parent itself is not tested. The result still belongs to the component tree, and
// is null when nothing matches, so callers check it.
template <typename Type> Type* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*>(child))
            return found;
        if (auto* found = findChild<Type>(*child))
            return found;
    }
    return nullptr;
}
} // namespace

// User Kicks holds Alpha.wav at the top and Deep/Bravo.wav; Alpha is loaded. Files to import lie
// in "Outside", a folder of HOME beside the per-user data.
class KickManagementTest : public WindowFixture
{
protected:
    // The work is in resetLibrary, so that the tests which loop over cases can return to this same
    // start before each of them.
    void SetUp() override { resetLibrary(); }

    void resetLibrary()
    {
        // The editor works on the processor, so it goes first, and both go before the folders they
        // use are deleted.
        editor.reset();
        processor.reset();
        getUserDataFolder().deleteRecursively();
        outside().deleteRecursively();
        // An Alpha.wav left in the trash by an earlier case would let a check for the trashed file
        // pass before anything was removed.
        FreedesktopTrash::homeTrashFolder().deleteRecursively();

        alpha = writeUserKick("Alpha.wav", 55.0);
        bravo = writeUserKick("Deep/Bravo.wav", 62.0);
        openEditor();
        // Choosing a kick is an undoable step in itself, so the tests compare with a count taken
        // just before their own action, not with zero.
        content().selectKick(alpha);
        ASSERT_EQ(loaded(), alpha.getFullPathName());
    }

    // Static, so that the lambdas in the tables below can reach it without capturing the test.
    // Being in HOME, its files can also be named with "~/Outside/".
    static juce::File outside()
    {
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Outside");
    }

    static juce::File writeOutside(const juce::String& relativePath, double settledHz = 70.0)
    {
        return writeKick(outside().getChildFile(relativePath), settledHz);
    }

    juce::String loaded() const { return processor->getCurrentSamplePath(); }
    // The loaded kick as a path below User Kicks, for example "Drums/Kick.wav", so the tables can
    // name it without knowing where HOME is.
    juce::String loadedRelative() const
    {
        return getRelativeKickPath(juce::File(loaded()), getUserKicksFolder());
    }
    // The processor's list in memory and the stored list read back must both hold the id.
    bool isFavouriteEverywhere(const juce::String& id) const
    {
        return processor->favourites.contains(id) && FavouritesStore::read().contains(id);
    }
    // Not the opposite of isFavouriteEverywhere: an id held in just one of the two lists fails
    // both checks, which is how lists out of step are noticed.
    bool isFavouriteNowhere(const juce::String& id) const
    {
        return !processor->favourites.contains(id) && !FavouritesStore::read().contains(id);
    }

    juce::File alpha, bravo;
};

// While a drag hovers, the names have to be enough: one folder or one name with a kick's extension
// accepts the whole drag, whatever lies beside it.
TEST_F(KickManagementTest, AcceptsADragOnlyWhenItHoldsAFolderOrAKickByName)
{
    const auto notes = outside().getChildFile("notes.txt");
    ASSERT_TRUE(notes.create());
    const auto folder = outside().getChildFile("Pack");
    // Nothing in the name "Pack" tells that it is a folder, so it has to exist on disk.
    ASSERT_TRUE(folder.createDirectory());

    struct Case
    {
        const char* what;
        juce::StringArray paths;
        bool accepted;
    };
    // MISSING.WAV and /nowhere/kick.flac are accepted though neither is written here, so files are
    // judged without being opened, and the case of the extension does not matter. Relative and
    // home-relative names and URLs of other schemes are refused even with a kick's extension. The
    // byte \xe9 is no valid UTF-8 here, yet the extension after it still has to be read properly.
    const Case cases[] = {
        {"only a text file", {notes.getFullPathName()}, false},
        {"a text file with a folder", {notes.getFullPathName(), folder.getFullPathName()}, true},
        {"an upper-case extension, never opened",
         {outside().getChildFile("MISSING.WAV").getFullPathName()},
         true},
        {"a flac and a text file", {notes.getFullPathName(), "/nowhere/kick.flac"}, true},
        {"a Latin-1 kick name",
         {outside().getChildFile(ForeignNames::ofBytes("caf\xe9.wav")).getFullPathName()},
         true},
        {"a Latin-1 name of a text file", {ForeignNames::ofBytes("/nowhere/caf\xe9.txt")}, false},
        {"a relative name", {"kick.wav"}, false},
        {"a URL of another scheme", {"http://example.invalid/kick.wav"}, false},
        {"a home-relative name", {"~/Outside/kick.wav"}, false},
        {"nothing", {}, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(content().isInterestedInFileDrag(c.paths), c.accepted) << c.what;
}

TEST_F(KickManagementTest, TheVeilShowsFromEnteringUntilLeavingOrDropping)
{
    auto& c = content();
    const juce::StringArray paths{writeOutside("New.wav").getFullPathName()};

    c.fileDragEnter(paths, 10, 10);
    EXPECT_TRUE(c.isDragHovering);
    c.fileDragExit(paths);
    EXPECT_FALSE(c.isDragHovering);

    c.fileDragEnter(paths, 10, 10);
    // The drop comes without a fileDragExit before it, so filesDropped has to take the veil away
    // itself.
    c.filesDropped(paths, 10, 10);
    EXPECT_FALSE(c.isDragHovering);
    EXPECT_EQ(c.statusMessage, "1 kick added");
}

// Every case starts from a fresh library, drops its paths and checks the message, the tab and
// folder the browser stands on, the loaded kick and the undo history.
TEST_F(KickManagementTest, DroppingImportsToTheTopAndShowsTheFirstNewKick)
{
    struct Case
    {
        const char* what;
        // A function, not a list, because the files may be written only after resetLibrary, which
        // deletes Outside. A list filled along with the table would name files that are gone by
        // the time of the drop.
        std::function<juce::StringArray()> dropped;
        bool browserOpen;
        const char* status;
        Tab tab;
        const char* folder;
        const char* loadedKick;
        size_t newUndoSteps;
    };

    // When something is added, the browser goes to the USER tab and the first new kick is loaded,
    // as one undo step even for three kicks. When nothing is added, the tab, the loaded Alpha and
    // the history all stay as they were.
    const Case cases[] = {
        {"one new kick", [] { return juce::StringArray{writeOutside("New Kick.wav").getFullPathName()}; },
         false, "1 kick added", Tab::user, "", "New Kick.wav", 1},
        {"one new kick with the browser open",
         [] { return juce::StringArray{writeOutside("New Kick.wav").getFullPathName()}; }, true,
         "1 kick added", Tab::user, "", "New Kick.wav", 1},
        {"a folder becomes a sub-folder, which is opened",
         []
         {
             // The folder is dropped, not the file. Its name is kept as a sub-folder, so the kick
             // arrives as Drums/Kick.wav.
             writeOutside("Drums/Kick.wav");
             return juce::StringArray{outside().getChildFile("Drums").getFullPathName()};
         },
         false, "1 kick added", Tab::user, "Drums", "Drums/Kick.wav", 1},
        {"three kicks",
         []
         {
             return juce::StringArray{writeOutside("One.wav", 50.0).getFullPathName(),
                                      writeOutside("Two.wav", 60.0).getFullPathName(),
                                      writeOutside("Three.wav", 65.0).getFullPathName()};
         },
         false, "3 kicks added", Tab::user, "", "One.wav", 1},
        {"a text file beside a kick",
         []
         {
             const auto notes = outside().getChildFile("notes.txt");
             notes.replaceWithText("not a kick");
             return juce::StringArray{notes.getFullPathName(),
                                      writeOutside("New Kick.wav").getFullPathName()};
         },
         false, "1 kick added", Tab::user, "", "New Kick.wav", 1},
        {"a copy of a user kick with its name and size",
         [this]
         {
             const auto copy = outside().getChildFile("Alpha.wav");
             // resetLibrary has deleted Outside, and this case writes nothing there through
             // writeOutside, so it makes the folder itself.
             EXPECT_TRUE(copy.getParentDirectory().createDirectory());
             EXPECT_TRUE(alpha.copyFileTo(copy));
             return juce::StringArray{copy.getFullPathName()};
         },
         false, "Nothing added", Tab::allKicks, "", "Alpha.wav", 0},
        {"the file just dragged out of the pad",
         [this] { return juce::StringArray{processor->exportProcessedKickForDrag()}; }, false,
         "Nothing added", Tab::allKicks, "", "Alpha.wav", 0},
        {"relative, home-relative and non-file paths",
         []
         {
             // The file does exist where "~/Outside/New Kick.wav" points, so it is the form of the
             // path that gets it refused, not an absent file.
             writeOutside("New Kick.wav");
             return juce::StringArray{"Outside/New Kick.wav", "~/Outside/New Kick.wav",
                                      "http://example.invalid/New Kick.wav"};
         },
         false, "Nothing added", Tab::allKicks, "", "Alpha.wav", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetLibrary();
        auto& panel = content();
        if (c.browserOpen)
            panel.toggleKickBrowser();
        const auto steps = processor->undoStack.size();
        // Called with Alpha loaded in the new editor, which the export case relies on: it exports
        // the loaded kick.
        const auto paths = c.dropped();

        // The message's end is set at some moment inside filesDropped, so it is bracketed by the
        // clock before and after. With readings of 1000 and 1040 ms it must lie between 3500 and
        // 3540.
        const auto before = juce::Time::getMillisecondCounter();
        panel.filesDropped(paths, 200, 400);
        const auto after = juce::Time::getMillisecondCounter();

        EXPECT_EQ(panel.statusMessage, c.status);
        EXPECT_GE(panel.statusExpiryMs, before + 2500);
        EXPECT_LE(panel.statusExpiryMs, after + 2500);
        EXPECT_EQ(panel.kickBrowser.getCurrentTab(), c.tab);
        EXPECT_EQ(panel.kickBrowser.getCurrentFolder(), c.folder);
        EXPECT_EQ(panel.kickBrowser.isVisible(), c.browserOpen) << "the browser is never opened";
        EXPECT_EQ(loadedRelative(), c.loadedKick);
        EXPECT_EQ(processor->undoStack.size(), steps + c.newUndoSteps);
    }
}

// Calls the panel with the dialog's result directly, so it needs no window. The real dialog has
// its own test below.
TEST_F(KickManagementTest, TheAddDialogPutsChosenFilesIntoTheFolderTheBrowserShows)
{
    auto& c = content();
    EXPECT_EQ(ZubEditorContent::getKickFilePattern(), "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.mp3");

    const auto picked = writeOutside("Picked.wav");
    // gone.wav was never written, so it is left out and the message counts one kick. Drums/Deep
    // does not exist yet either: adding has to create both levels.
    c.addChosenKicks({juce::URL(picked), juce::URL(outside().getChildFile("gone.wav"))}, "Drums/Deep");
    EXPECT_TRUE(userKick("Drums/Deep/Picked.wav").existsAsFile());
    EXPECT_EQ(c.statusMessage, "1 kick added");
    EXPECT_EQ(c.kickBrowser.getCurrentFolder(), "Drums/Deep");
    EXPECT_EQ(loadedRelative(), "Drums/Deep/Picked.wav");

    // Without this the message of the first call would still be there and the check below could
    // not tell whether the second call posted one.
    c.statusMessage.clear();
    c.addChosenKicks({}, "Drums/Deep");
    EXPECT_TRUE(c.statusMessage.isEmpty()) << "a cancelled dialog does nothing";
}

TEST_F(KickManagementTest, TheRealAddDialogIsTitledFiltersKicksAndReportsBack)
{
    // The dialog is found and worked below through the framework's own components, which exist
    // only when no platform dialog takes over.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog would open outside this process";

    // Before the dialog is opened, since its desktop window is what can meet X errors.
    ignoreXErrors();
    const auto picked = writeOutside("Picked.wav");
    auto& c = content();
    // Starts at the browser's callback, so the wiring from the browser to the dialog is covered
    // along with the import.
    c.kickBrowser.onAddKicks("Drums/Deep");

    // Index 0 is the modal component in front, here the dialog just opened.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(
        juce::ModalComponentManager::getInstance()->getModalComponent(0));
    ASSERT_NE(dialog, nullptr);
    // Off the screen, where it cannot come between the pointer and windows of other tests.
    dialog->setTopLeftPosition(-4000, -4000);
    EXPECT_EQ(dialog->getName(), "Choose kicks to add to your ZUB library");
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    // These paths need not exist: the filter goes by the name alone, in either case of letters.
    EXPECT_TRUE(browser->isFileSuitable(juce::File("/k/Kick.flac")));
    EXPECT_TRUE(browser->isFileSuitable(juce::File("/k/KICK.WAV")));
    EXPECT_FALSE(browser->isFileSuitable(juce::File("/k/notes.txt")));

    // The folder is read in the background, so the file can be selected only once it has been
    // listed. The name is set again after each 50 ms of messages, at most 60 times, which allows
    // about 3 seconds.
    browser->setRoot(outside());
    for (int i = 0; i < 60 && browser->getNumSelectedFiles() != 1; ++i)
    {
        browser->setFileName(picked.getFileName());
        TestKicks::pumpMessages(50);
    }
    ASSERT_EQ(browser->getNumSelectedFiles(), 1);
    // 1 is the result of pressing OK. What follows the dialog runs from the message loop, so
    // messages have to be pumped before the import can be seen.
    dialog->exitModalState(1);
    TestKicks::pumpMessages(100);

    EXPECT_TRUE(userKick("Drums/Deep/Picked.wav").existsAsFile());
    EXPECT_EQ(c.statusMessage, "1 kick added");
}

// Runs with and without a trash folder, since removal has to create files and info when they are
// not there and use them when they are.
TEST_F(KickManagementTest, RemovingTheLoadedUserKickTrashesItAndLoadsTheFirstKick)
{
    for (const bool trashExists : {false, true})
    {
        SCOPED_TRACE(trashExists ? "with a trash folder" : "without a trash folder");
        resetLibrary();
        const auto trash = FreedesktopTrash::homeTrashFolder();
        if (trashExists)
        {
            ASSERT_TRUE(trash.getChildFile("files").createDirectory() &&
                        trash.getChildFile("info").createDirectory());
        }
        FavouritesStore::toggle(processor->favourites, "Alpha.wav");
        // Moved away from 0, so that the reset which comes with loading Bravo can be seen below.
        // The steps are counted after this, so the change itself is not among them.
        setParameter(ParameterIds::punch, 0.8f);
        const auto steps = processor->undoStack.size();

        content().kickBrowser.onRemoveKick(alpha);

        EXPECT_FALSE(alpha.exists());
        // The kick lies in files and its record in info under the same name with .trashinfo added.
        // Both are needed to put it back where it was.
        EXPECT_TRUE(trash.getChildFile("files/Alpha.wav").existsAsFile());
        EXPECT_TRUE(trash.getChildFile("info/Alpha.wav.trashinfo").existsAsFile()) << "restorable";
        EXPECT_EQ(content().statusMessage, "Kick removed");
        EXPECT_TRUE(isFavouriteNowhere("Alpha.wav")) << "gone from favorites.xml too";
        EXPECT_EQ(loaded(), bravo.getFullPathName()) << "the first kick left in the list";
        // Loading the next kick is one step. Removing the file adds none of its own.
        EXPECT_EQ(processor->undoStack.size(), steps + 1);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::punch), 0.0f);
        EXPECT_FALSE(content().isFavourite);
    }
}

// The counterpart to the test above: only the removal of the loaded kick may load another one and
// reset the knobs.
TEST_F(KickManagementTest, RemovingAnotherKickKeepsTheLoadedKickAndItsKnobs)
{
    setParameter(ParameterIds::punch, 0.8f);
    const auto steps = processor->undoStack.size();

    content().removeKick(bravo);

    EXPECT_FALSE(bravo.exists());
    EXPECT_EQ(content().statusMessage, "Kick removed");
    EXPECT_EQ(loaded(), alpha.getFullPathName());
    EXPECT_FLOAT_EQ(parameter(ParameterIds::punch), 0.8f);
    EXPECT_EQ(processor->undoStack.size(), steps);
    // The panel's list held Alpha and Bravo, so one entry is left.
    EXPECT_EQ(content().kickFilesById.size(), 1u);
}

// Three things that must be refused: an existing kick outside User Kicks, a path inside it with no
// file, and a folder inside it.
TEST_F(KickManagementTest, AKickOutsideUserKicksIsNeverRemoved)
{
    const auto factoryKick = writeOutside("ZUB Presets/Kick 01.wav");
    FavouritesStore::toggle(processor->favourites, "Kick 01.wav");

    for (const auto& kick : {factoryKick, userKick("Missing.wav"), userKick("Deep")})
    {
        // Cleared each time, so every refusal has to post its own message.
        content().statusMessage.clear();
        content().removeKick(kick);
        EXPECT_EQ(content().statusMessage, "Could not remove") << kick.getFullPathName();
    }
    EXPECT_TRUE(factoryKick.existsAsFile());
    EXPECT_TRUE(userKick("Deep").isDirectory());
    // A refused removal must leave the favourites alone too, both in memory and on disk.
    EXPECT_TRUE(isFavouriteEverywhere("Kick 01.wav"));
    EXPECT_EQ(loaded(), alpha.getFullPathName());
}

// A favourite is kept by its path below User Kicks, so a move has to swap the old id for the new
// one, here "Alpha.wav" for "Deep/Alpha.wav".
TEST_F(KickManagementTest, MovingKeepsFavouritesInStep)
{
    FavouritesStore::toggle(processor->favourites, "Alpha.wav");
    auto& c = content();

    c.kickBrowser.onMoveKickToFolder(alpha, "Deep");
    EXPECT_TRUE(isFavouriteNowhere("Alpha.wav"));
    EXPECT_TRUE(isFavouriteEverywhere("Deep/Alpha.wav"));
    c.toggleKickBrowser();
    // A press on the tab with index 1, the favourites. The list it shows proves that the new id
    // leads to the kick's new file.
    c.kickBrowser.mouseDown(mouseAt(c.kickBrowser, c.kickBrowser.getTabBounds(1).getCentre()));
    ASSERT_EQ(c.kickBrowser.getCurrentTab(), Tab::favourites);
    ASSERT_EQ(c.kickBrowser.getVisibleKicks().size(), 1u);
    EXPECT_EQ(c.kickBrowser.getVisibleKicks()[0]->path, userKick("Deep/Alpha.wav").getFullPathName());

    const auto before = FavouritesStore::read();
    // The empty folder name means the top of User Kicks, so Bravo leaves Deep. The whole list is
    // compared, so a stray added id would show as well.
    c.moveKickToFolder(bravo, "");
    EXPECT_TRUE(userKick("Bravo.wav").existsAsFile());
    EXPECT_EQ(FavouritesStore::read(), before) << "a kick that was no favourite leaves them alone";
}

// Latin-1 folders and names: the framework reads "Caf\xe9/" as no folder above its kicks, and
// finds "Voil\xe0 1.wav" and "Voil\xe0 2.wav" equal, its "\xe0" read as the end of the text.
TEST_F(KickManagementTest, KicksWhoseNamesAreNotUtf8AreStarredMovedAndRemovedByTheirBytes)
{
    using ForeignNames::bytesOf;
    using ForeignNames::ofBytes;
    // A lone \xe9 or \xe0 byte is not valid UTF-8. The two names differ only after such a byte, so
    // code that stops reading there takes them for one kick.
    const auto first = writeUserKick(ofBytes("Caf\xe9/Voil\xe0 1.wav"));
    const auto second = writeUserKick(ofBytes("Caf\xe9/Voil\xe0 2.wav"));
    const auto elsewhere = ofBytes("Voil\xe0 Kicks/\xc9t\xe9");
    writeUserKick(elsewhere + "/kick.wav");
    auto& c = content();
    c.rebuildKickList();
    // Alpha, Deep/Bravo, the two in the first Latin-1 folder and the one in the other make five.
    // The files were written after the editor opened, hence the rebuild above.
    ASSERT_EQ(c.kickFilesById.size(), 5u);
    for (const auto& kick : {first, second})
    {
        EXPECT_TRUE(ZubAudioProcessor::isUserKick(kick));
        EXPECT_EQ(bytesOf(ZubAudioProcessor::getUserKickSubfolder(kick)), "Caf\xe9");
    }

    const auto firstId = FavouritesStore::kickId(first);
    const auto secondId = FavouritesStore::kickId(second);
    // If both ids counted as equal, the second kick would already be contained after this, and the
    // second toggle would take the star away again instead of leaving two.
    EXPECT_TRUE(FavouritesStore::toggle(processor->favourites, firstId));
    EXPECT_FALSE(FavouritesStore::contains(processor->favourites, secondId));
    EXPECT_TRUE(FavouritesStore::toggle(processor->favourites, secondId));
    EXPECT_EQ(FavouritesStore::read().size(), 2);

    // The second kick moves while the first stays. Its star has to follow it, and the first one's
    // must not be touched.
    c.kickBrowser.onMoveKickToFolder(second, elsewhere);
    const auto moved = userKick(elsewhere + ofBytes("/Voil\xe0 2.wav"));
    EXPECT_FALSE(second.exists());
    EXPECT_TRUE(moved.existsAsFile());
    EXPECT_TRUE(FavouritesStore::contains(FavouritesStore::read(), FavouritesStore::kickId(moved)));
    EXPECT_FALSE(FavouritesStore::contains(FavouritesStore::read(), secondId));

    // Removes the kick whose name starts like the moved one's, so taking one for the other would
    // trash the wrong file or drop the wrong star.
    c.kickBrowser.onRemoveKick(first);
    EXPECT_FALSE(first.exists());
    EXPECT_TRUE(moved.existsAsFile());
    EXPECT_TRUE(
        FreedesktopTrash::homeTrashFolder().getChildFile(ofBytes("files/Voil\xe0 1.wav")).existsAsFile());
    EXPECT_EQ(c.statusMessage, "Kick removed");
    // Compared byte by byte, so the one id left is proved to be exactly that of the moved kick.
    EXPECT_EQ(bytesOf(FavouritesStore::read()),
              std::vector<std::string>{bytesOf(FavouritesStore::kickId(moved))});
}

// A move changes where the kick lies, not how it sounds: path, name, list and label follow it,
// while the sample, the knobs and the undo history stay.
TEST_F(KickManagementTest, TheLoadedKickStaysLoadedUnderItsNewPathWithItsKnobs)
{
    struct Case
    {
        const char* what;
        bool targetHoldsTheName;
        const char* movedTo;
        const char* shownName;
    };
    // When Deep already holds an Alpha.wav, the moved kick becomes Alpha2.wav and the other file
    // keeps its name. The label shows the new name in capitals without its extension.
    const Case cases[] = {
        {"same name", false, "Deep/Alpha.wav", "ALPHA"},
        {"numbered name", true, "Deep/Alpha2.wav", "ALPHA2"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetLibrary();
        if (c.targetHoldsTheName)
        {
            // Written after resetLibrary, so the panel's list does not know it until it is
            // rebuilt.
            writeUserKick("Deep/Alpha.wav", 80.0);
            content().rebuildKickList();
        }
        // None of the knobs is left at its starting value, so a move that reloaded the kick and
        // reset them would be noticed.
        setParameter(ParameterIds::transient, 0.4f);
        setParameter(ParameterIds::length, 0.5f);
        setParameter(ParameterIds::tune, 3.0f);
        const auto steps = processor->undoStack.size();
        // Taken after resetLibrary, which replaces the editor and with it the panel.
        auto& panel = content();

        panel.moveKickToFolder(alpha, "Deep");

        EXPECT_EQ(loaded(), userKick(c.movedTo).getFullPathName());
        EXPECT_EQ(processor->getSample()->name, userKick(c.movedTo).getFileName());
        // The sample still holds audio, so it is more than a renamed entry.
        EXPECT_GT(processor->getSample()->buffer.getNumSamples(), 0);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::transient), 0.4f);
        EXPECT_FLOAT_EQ(parameter(ParameterIds::length), 0.5f);
        EXPECT_NEAR(parameter(ParameterIds::tune), 3.0f, 1e-4);
        EXPECT_EQ(processor->undoStack.size(), steps) << "the sound did not change";
        // The selected entry of the list must lead to the new path too, or stepping and the name
        // shown would go by a file that is gone.
        EXPECT_EQ(panel.kickFilesById.at(panel.kickSelector.getSelectedId()), loaded());
        EXPECT_EQ(panel.kickNameLabel.getText(), c.shownName);
        EXPECT_TRUE(panel.statusMessage.isEmpty()) << "moves post no message";
    }
}

TEST_F(KickManagementTest, AMoveThatCannotHappenChangesNothing)
{
    setParameter(ParameterIds::tone, 0.3f);
    const auto steps = processor->undoStack.size();
    auto& c = content();

    // Alpha is already at the top, so this move has the same start and end. It must not become a
    // numbered copy or reload the kick.
    c.moveKickToFolder(alpha, "");
    // A kick from outside User Kicks is not moved in, even into a folder that exists.
    c.moveKickToFolder(writeOutside("Factory.wav"), "Deep");

    EXPECT_TRUE(alpha.existsAsFile());
    EXPECT_FALSE(userKick("Deep/Factory.wav").exists());
    EXPECT_EQ(loaded(), alpha.getFullPathName());
    EXPECT_FLOAT_EQ(parameter(ParameterIds::tone), 0.3f);
    EXPECT_EQ(processor->undoStack.size(), steps);
}

// A created folder is opened on the USER tab. For a refused name the browser stays on the ALL tab
// with no folder open.
TEST_F(KickManagementTest, CreatingAFolderOpensItOnTheUserTab)
{
    struct Case
    {
        const char* folder;
        bool created;
        const char* opened;
    };
    // "Drums/Deep" needs two levels at once, and "Deep" exists already, which still counts as
    // success and opens it. The empty name and a path that climbs out of User Kicks are refused.
    const Case cases[] = {
        {"Drums/Deep", true, "Drums/Deep"},
        {"Deep", true, "Deep"},
        {"Caf\xe9/Sub", true, "Caf\xe9/Sub"},
        {"", false, ""},
        {"../Escaped", false, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        resetLibrary();
        content().kickBrowser.onCreateFolder(ForeignNames::ofBytes(c.folder));
        EXPECT_EQ(content().kickBrowser.getCurrentTab(), c.created ? Tab::user : Tab::allKicks);
        EXPECT_EQ(ForeignNames::bytesOf(content().kickBrowser.getCurrentFolder()), c.opened);
        if (c.created)
        {
            EXPECT_TRUE(userKick(ForeignNames::ofBytes(c.folder)).isDirectory());
        }
        // Where "../Escaped" would have landed, beside User Kicks in the per-user data. Checked in
        // every case.
        EXPECT_FALSE(getUserDataFolder().getChildFile("Escaped").exists());
    }
}

TEST_F(KickManagementTest, OnlyAFolderEmptyOnDiskIsDeleted)
{
    // Three folders that show no kicks, yet only the first is truly empty: one holds a text file,
    // one a hidden file. Going by the list of kicks alone would delete the user's files.
    ASSERT_TRUE(userKick("Empty").createDirectory());
    ASSERT_TRUE(userKick("Notes").createDirectory() && userKick("Notes/notes.txt").replaceWithText("keep"));
    ASSERT_TRUE(userKick("Hidden").createDirectory() && userKick("Hidden/.keep").replaceWithText("keep"));
    // A name that the framework's folder reading would write past its buffer.
    writeKick(userKick(ForeignNames::ofBytes("Voil\xe0/\xe0 lire avant de supprimer.txt")));
    content().rebuildKickList();
    content().kickBrowser.showUserKicks();
    // The browser stands in the folder that is deleted last, so it can be seen to leave it.
    content().kickBrowser.setCurrentFolder("Empty");

    struct Case
    {
        const char* folder;
        bool deleted;
    };
    // Besides the folders with something in them, two names must be refused: "Alpha.wav" is a
    // file, and the empty name is User Kicks itself. Empty comes last, so the refusals happen
    // while the browser still shows it.
    const Case cases[] = {
        {"Notes", false},     {"Hidden", false}, {"Voil\xe0", false}, {"Deep", false},
        {"Alpha.wav", false}, {"", false},       {"Empty", true},
    };
    for (const auto& c : cases)
    {
        content().kickBrowser.onDeleteFolder(ForeignNames::ofBytes(c.folder));
        // Asks the disk, not the browser, whether the entry is still there.
        EXPECT_EQ(!userKick(ForeignNames::ofBytes(c.folder)).exists(), c.deleted) << c.folder;
    }

    EXPECT_TRUE(getUserKicksFolder().isDirectory());
    EXPECT_TRUE(alpha.existsAsFile());
    // The folder has to be gone from the processor's list as well as from the disk.
    EXPECT_FALSE(ZubAudioProcessor::listUserKickFolders().contains("Empty"));
    EXPECT_EQ(content().kickBrowser.getCurrentFolder(), "") << "the browser forgets a folder that is gone";
    EXPECT_TRUE(content().statusMessage.isEmpty()) << "folder operations post no message";
}
