/*
 * Drives the kick browser with made-up mouse and key events and with direct calls, then compares
 * the rows it lists, the callbacks it makes, its geometry, its tooltips and its painted pixels.
 * The fixture turns callbacks into lines of text in one list, so a test can compare what was
 * reported and in which order. Favourites and the key cache belong to a processor that the browser
 * only points at, and time comes from a counter that tests move by hand.
 */
#include "kit/PresetBrowserPopup.h"
#include "KickSynth.h"
#include "engine/FavouritesStore.h"
#include "engine/KickLibrary.h"
#include "engine/PathBytes.h"
#include "engine/ZubAudioProcessor.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "support/ForeignNames.h"
#include "support/MouseEventBuilder.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using orv::Palette;
using orv::PresetBrowserPopup;
using Tab = PresetBrowserPopup::Tab;

namespace
{
// Row centres and the spots of a row's marks, in browser coordinates.
constexpr int nameX = 100;
// These fall inside the marks that GeometryPerTab pins down: the star spans x 349 to 365, the
// delete mark 276 to 292 and the key column 301 to 340.
constexpr int starX = 357;
constexpr int deleteX = 284;
constexpr int keyX = 320;
// The list starts at y 201 and rows are 30 high, so row 2 is centred on 201 + 60 + 15 = 276.
// Scrolling is not accounted for: once the list has moved, getRowBounds() gives the true place.
int rowY(int row)
{
    return 201 + 30 * row + 15;
}

// Only a path: nothing is created here, since rows are built from names and paths. The test that
// needs a real file writes it itself.
juce::File factoryFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Factory");
}

// Takes id, origin and folder from the library's own helpers. The id is what the favourites hold:
// the file name of a factory kick, such as "Kick 02.wav", or the path of a user kick below the
// user folder, such as "Deep/Deep 1.wav".
PresetBrowserPopup::KickEntry entryFor(const juce::File& kick)
{
    return {kick.getFullPathName(), kick.getFileNameWithoutExtension().toUpperCase(),
            FavouritesStore::kickId(kick), ZubAudioProcessor::isUserKick(kick),
            ZubAudioProcessor::getUserKickSubfolder(kick)};
}

juce::File userKick(const juce::String& relativePath)
{
    return getUserKicksFolder().getChildFile(relativePath);
}

// Factory kicks, then user kicks in natural order of their relative paths, as the window hands them over.
std::vector<PresetBrowserPopup::KickEntry> fixtureKicks()
{
    std::vector<PresetBrowserPopup::KickEntry> kicks;
    for (const auto* name : {"Kick 01.wav", "Kick 02.wav"})
        kicks.push_back(entryFor(factoryFolder().getChildFile(name)));
    for (const auto* path : {"Deep/Deep 1.wav", "Deep/Sub/Sub 1.wav", "Top A.wav", "Top B.wav"})
        kicks.push_back(entryFor(userKick(path)));
    return kicks;
}

// Kicks that lie directly in the user folder, for tests that need enough rows to scroll or to
// reach under a dialog.
std::vector<PresetBrowserPopup::KickEntry> userKicks(int count)
{
    std::vector<PresetBrowserPopup::KickEntry> kicks;
    for (int i = 0; i < count; ++i)
        kicks.push_back(entryFor(userKick("Many " + juce::String(i) + ".wav")));
    return kicks;
}

// Numbered from 0, so on the ALL KICKS tab "Kick 50" is row 50 and its top lies 50 * 30 pixels
// down the list.
std::vector<PresetBrowserPopup::KickEntry> factoryKicks(int count)
{
    std::vector<PresetBrowserPopup::KickEntry> kicks;
    for (int i = 0; i < count; ++i)
        kicks.push_back(entryFor(factoryFolder().getChildFile("Kick " + juce::String(i) + ".wav")));
    return kicks;
}

// One row as text: "< parent" for a back row, "[label|path]" or "[label|path|empty]" for a folder, the
// display name for a kick.
juce::String describe(const PresetBrowserPopup::Row& row)
{
    switch (row.kind)
    {
    case PresetBrowserPopup::Row::backRow:
        return "< " + row.path;
    case PresetBrowserPopup::Row::folderRow:
        return "[" + row.label + "|" + row.path + (row.isEmptyFolder ? "|empty]" : "]");
    case PresetBrowserPopup::Row::kickRow:
        return row.kick->displayName;
    }
    return {};
}

// Asks for the rows anew on each call, so a test compares the state of the browser at that moment.
juce::StringArray describeRows(const PresetBrowserPopup& browser)
{
    juce::StringArray lines;
    for (const auto& row : browser.buildRows())
        lines.add(describe(row));
    return lines;
}

// Compares channel by channel, alpha included. The channels are bytes that widen to int before the
// subtraction, so a difference can be negative and abs() works; the default tolerance of 2 leaves
// room for rounding in blending.
bool coloursClose(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Opens each test on a visible browser with six kicks and three folders, of which "Empty" holds no
// kick. The order of the members matters: the browser is declared after the typefaces, the
// processor and the parent, so it is destroyed before them.
class PresetBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A global that ThemeColoursTheChildren leaves at light, so each test sets it again.
        orv::darkMode = true;
        parent.setSize(400, 710);
        // Added without being made visible, so that show() below is what opens the browser.
        parent.addChildComponent(browser);
        browser.setClock([this] { return now; });

        browser.onKickChosen = [this](juce::File kick) { calls.add("chosen " + kick.getFileName()); };
        browser.onFavouritesChanged = [this] { calls.add("favourites"); };
        browser.onAddKicks = [this](juce::String folder) { calls.add("add " + folder); };
        browser.onRemoveKick = [this](juce::File kick) { calls.add("remove " + kick.getFileName()); };
        browser.onCreateFolder = [this](juce::String path) { calls.add("create " + path); };
        browser.onDeleteFolder = [this](juce::String path) { calls.add("delete " + path); };
        browser.onFolderChanged = [this] { calls.add("folder"); };
        browser.onMoveKickToFolder = [this](juce::File kick, juce::String folder)
        { calls.add("move " + kick.getFileName() + " to '" + folder + "'"); };

        browser.setKickList(fixtureKicks(), {"Deep", "Deep/Sub", "Empty"});
        browser.show();
    }

    // Opens a folder on the USER tab. Both calls may report through onFolderChanged, so the record
    // is cleared last and a test sees only what it causes itself.
    void openUserFolder(const juce::String& folder)
    {
        browser.showUserKicks();
        browser.setCurrentFolder(folder);
        calls.clear();
    }

    void press(juce::Point<int> p, int clicks = 1)
    {
        browser.mouseDown(mouseAt(browser, p).withClicks(clicks));
        browser.mouseUp(mouseAt(browser, p).withClicks(clicks));
    }

    // The order the framework uses for a real double-click: press and release counted 1, press and
    // release counted 2, then mouseDoubleClick. The second press reaches mouseDown like the first,
    // which is why one double-click can choose a kick twice.
    void doubleClick(juce::Point<int> p)
    {
        press(p, 1);
        press(p, 2);
        browser.mouseDoubleClick(mouseAt(browser, p).withClicks(2));
    }

    void moveTo(juce::Point<int> p) { browser.mouseMove(mouseAt(browser, p)); }

    // At scale 1 a pixel of the image has the same coordinates as in the browser.
    juce::Image snapshot() { return browser.createComponentSnapshot(browser.getLocalBounds(), true, 1.0f); }

    // Returns the first direct child of the type; with a text, the first one whose name or button
    // text matches it, and null when there is none. Since buttons are found by their label,
    // changing a label in the browser breaks the tests that look for it.
    template <typename Type> Type* findChild(const juce::String& buttonText = {})
    {
        for (auto* child : browser.getChildren())
            if (auto* typed = dynamic_cast<Type*>(child))
                if (buttonText.isEmpty() || child->getName() == buttonText ||
                    (dynamic_cast<juce::Button*>(child) != nullptr &&
                     dynamic_cast<juce::Button*>(child)->getButtonText() == buttonText))
                    return typed;
        return nullptr;
    }

    std::shared_ptr<orv::Fonts::TypefaceCache> typefaces = orv::Fonts::TypefaceCache::getShared();
    ZubAudioProcessor processor;
    // The processor's own list, which the browser reads through its pointer, so what a test
    // toggles here needs no further call to reach it.
    juce::StringArray& favourites = processor.favourites;
    // Moves only when a test adds to it, so time limits in the browser do not depend on how fast
    // the test runs.
    juce::uint32 now = 1000;
    juce::Component parent;
    PresetBrowserPopup browser{&favourites, &processor.keyCache};
    juce::StringArray calls;
};
} // namespace

TEST_F(PresetBrowserTest, RowsFollowTabAndFolder)
{
    // "Top B.wav" is starred before "Kick 02.wav", yet the rows of the favourites tab follow the
    // order of the kicks. "Nowhere.wav" matches no kick and so makes no row.
    FavouritesStore::toggle(favourites, "Top B.wav");
    FavouritesStore::toggle(favourites, "Kick 02.wav");
    FavouritesStore::toggle(favourites, "Nowhere.wav");

    struct Case
    {
        Tab tab;
        const char* folder;
        juce::StringArray rows;
    };
    const Case cases[] = {
        {Tab::allKicks, "", {"KICK 01", "KICK 02", "DEEP 1", "SUB 1", "TOP A", "TOP B"}},
        {Tab::favourites, "", {"KICK 02", "TOP B"}},
        {Tab::user, "", {"[Deep|Deep]", "[Empty|Empty|empty]", "TOP A", "TOP B"}},
        {Tab::user, "Deep", {"< ", "[Sub|Deep/Sub]", "DEEP 1"}},
        {Tab::user, "Deep/Sub", {"< Deep", "SUB 1"}},
        {Tab::user, "Empty", {"< "}},
        // The ALL KICKS tab shows every kick whatever the folder.
        {Tab::allKicks, "Deep", {"KICK 01", "KICK 02", "DEEP 1", "SUB 1", "TOP A", "TOP B"}},
    };
    for (const auto& c : cases)
    {
        browser.setCurrentFolder(c.folder);
        // showUserKicks() opens the USER tab directly; the other two tabs have to be pressed.
        if (c.tab == Tab::user)
            browser.showUserKicks();
        else
            browser.mouseDown(mouseAt(browser, browser.getTabBounds(static_cast<int>(c.tab)).getCentre()));
        ASSERT_EQ(browser.getCurrentTab(), c.tab);
        EXPECT_EQ(describeRows(browser), c.rows) << static_cast<int>(c.tab) << " " << c.folder;
        // The visible kicks are the rows less the back row and the folders: with "Deep" open on
        // the USER tab that is one of three rows.
        EXPECT_EQ(browser.getVisibleKicks().size(),
                  static_cast<size_t>(std::count_if(c.rows.begin(), c.rows.end(),
                                                    [](const juce::String& r)
                                                    { return !r.startsWith("<") && !r.startsWith("["); })));
    }
}

TEST_F(PresetBrowserTest, FolderRowsAreDirectChildrenInNaturalOrderWithEmptinessFromBelow)
{
    // A is non-empty only through folders below it; B holds the empty folder C; a user kick makes D
    // non-empty; "Kick 2" sorts before "Kick 10"; factory kicks never count.
    auto kicks = factoryKicks(1);
    kicks.front().folder = "E";
    kicks.push_back(entryFor(userKick("A/D/Deep.wav")));
    browser.setKickList(std::move(kicks), {"A", "A/B", "A/B/C", "A/D", "Kick 10", "Kick 2", "E", "a"});

    browser.showUserKicks();
    // "A" and "a" stay two folders, and the kick in A/D fills only the first, so paths are
    // compared with their case.
    EXPECT_EQ(describeRows(browser), juce::StringArray({"[A|A]", "[a|a|empty]", "[E|E|empty]",
                                                        "[Kick 2|Kick 2|empty]", "[Kick 10|Kick 10|empty]"}));
    browser.setCurrentFolder("A");
    // No kick lies anywhere below A/B, but it holds a folder, and that is enough for it not to
    // count as empty.
    EXPECT_EQ(describeRows(browser), juce::StringArray({"< ", "[B|A/B]", "[D|A/D]"}));
    browser.setCurrentFolder("A/B");
    EXPECT_EQ(describeRows(browser), juce::StringArray({"< A", "[C|A/B/C|empty]"}));
}

TEST_F(PresetBrowserTest, EmptyBrowserHasNoRowsOnAnyTab)
{
    browser.setKickList({}, {});
    for (int tab = 0; tab < 3; ++tab)
    {
        browser.mouseDown(mouseAt(browser, browser.getTabBounds(tab).getCentre()));
        EXPECT_TRUE(browser.buildRows().empty()) << tab;
        // With no kick to go to, the answer is an empty path and not the kick passed in.
        EXPECT_EQ(browser.getAdjacentKick(factoryFolder().getChildFile("Kick 01.wav"), 1), "") << tab;
    }
}

TEST_F(PresetBrowserTest, FavouritesChangedElsewhereShowWithoutBeingToldAndKeepKickOrder)
{
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(1).getCentre()));
    EXPECT_TRUE(describeRows(browser).isEmpty());

    // The window's star and other instances change the list through the store, not through the browser.
    FavouritesStore::toggle(favourites, "Top A.wav");
    FavouritesStore::toggle(favourites, "Kick 01.wav");
    EXPECT_EQ(describeRows(browser), juce::StringArray({"KICK 01", "TOP A"}));

    FavouritesStore::toggle(favourites, "Top A.wav");
    EXPECT_EQ(describeRows(browser), juce::StringArray({"KICK 01"}));

    // Swaps the entry in memory only, past the store, and leaves the list at one entry: a browser
    // that noticed changes by the number of favourites would miss this.
    favourites.set(0, "Deep/Deep 1.wav");
    EXPECT_EQ(describeRows(browser), juce::StringArray({"DEEP 1"}));

    // A favourite added in another instance shows once the browser opens again.
    juce::StringArray otherInstance;
    // This list starts empty, but the toggle builds on the stored favourites, so Kick 01 is kept.
    // Reopening reads the store again: Deep 1, which was never stored, is gone, and Kick 01 is
    // back beside Top B.
    FavouritesStore::toggle(otherInstance, "Top B.wav");
    browser.close();
    browser.show();
    EXPECT_EQ(describeRows(browser), juce::StringArray({"KICK 01", "TOP B"}));
}

TEST_F(PresetBrowserTest, AdjacentKickWrapsWithinTheVisibleKicks)
{
    // Tells factory kicks by how the name begins, which holds for the names in this table.
    const auto kick = [](const char* path)
    { return juce::String(path).startsWith("Kick") ? factoryFolder().getChildFile(path) : userKick(path); };
    struct Case
    {
        Tab tab;
        const char* folder;
        juce::File current;
        int delta;
        juce::File expected;
    };
    // A current kick that is not among the visible ones, such as Kick 01 on the USER tab, still
    // gives an answer: stepping forward leads to the first visible kick and stepping back to the
    // last. A lone kick is its own neighbour, and a folder without kicks gives an empty path.
    const Case cases[] = {
        {Tab::allKicks, "", kick("Top B.wav"), 1, kick("Kick 01.wav")},
        {Tab::allKicks, "", kick("Kick 01.wav"), -1, kick("Top B.wav")},
        {Tab::allKicks, "", kick("Kick 02.wav"), 1, kick("Deep/Deep 1.wav")},
        {Tab::allKicks, "", kick("Deep/Sub/Sub 1.wav"), -1, kick("Deep/Deep 1.wav")},
        {Tab::user, "", kick("Kick 01.wav"), 1, kick("Top A.wav")},
        {Tab::user, "", kick("Kick 01.wav"), -1, kick("Top B.wav")},
        {Tab::user, "Deep", kick("Deep/Deep 1.wav"), 1, kick("Deep/Deep 1.wav")},
        {Tab::user, "Empty", kick("Top A.wav"), 1, {}},
    };
    for (const auto& c : cases)
    {
        browser.setCurrentFolder(c.folder);
        // Nothing in the loop goes back to ALL KICKS, so the cases for that tab have to stay ahead
        // of the USER ones.
        if (c.tab == Tab::user)
            browser.showUserKicks();
        EXPECT_EQ(browser.getAdjacentKick(c.current, c.delta), c.expected.getFullPathName())
            << c.current.getFileName() << " " << c.delta << " in '" << c.folder << "'";
    }
}

TEST_F(PresetBrowserTest, KickListWithoutTheOpenFolderGoesBackToTheTopSilently)
{
    openUserFolder("Deep/Sub");
    browser.setKickList(fixtureKicks(), {"Deep", "Deep/Sub"});
    EXPECT_EQ(browser.getCurrentFolder(), "Deep/Sub");

    // Deep is still in the list, but the browser goes to the top and not to the nearest folder
    // left. The tab stays as it was.
    browser.setKickList(fixtureKicks(), {"Deep"});
    EXPECT_EQ(browser.getCurrentFolder(), "");
    EXPECT_EQ(browser.getCurrentTab(), Tab::user);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PresetBrowserTest, FolderAndTabOperationsCallBackOnlyOnChange)
{
    // The folder is the top already, so nothing is reported.
    browser.setCurrentFolder("");
    EXPECT_TRUE(calls.isEmpty());

    browser.showUserKicks();
    EXPECT_EQ(calls, juce::StringArray({"folder"}));
    browser.showUserKicks();
    EXPECT_EQ(calls.size(), 1);

    // Not in the folder list, so the folder stays and nothing is reported; Deep/Sub alone takes
    // the count from 1 to 2.
    browser.openFolder("Nowhere");
    EXPECT_EQ(browser.getCurrentFolder(), "");
    browser.openFolder("Deep/Sub");
    EXPECT_EQ(browser.getCurrentFolder(), "Deep/Sub");
    EXPECT_EQ(calls.size(), 2);

    // setCurrentFolder takes any path; the folder shows once the USER tab is chosen.
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(0).getCentre()));
    browser.setCurrentFolder("Deep");
    EXPECT_EQ(browser.getCurrentTab(), Tab::allKicks);
    // The third entry comes from pressing the tab: a tab press reports through
    // onFavouritesChanged, whereas showUserKicks() reported a folder change.
    EXPECT_EQ(calls, juce::StringArray({"folder", "folder", "favourites", "folder"}));
}

TEST_F(PresetBrowserTest, PressesByTabRowAndSpot)
{
    // The check after the loop expects the result of the one star press in the table, so the list
    // has to start empty.
    favourites.clear();
    struct Case
    {
        Tab tab;
        const char* folder;
        juce::Point<int> at;
        juce::StringArray calls;
        const char* folderAfter;
        bool confirming;
    };
    // On the USER tab the place of the delete mark means different things by row: an empty folder
    // is reported for deletion at once, a folder with content opens, and a kick only brings up the
    // confirmation. A back row goes up one level even where a star would be.
    const Case cases[] = {
        {Tab::allKicks, "", {nameX, rowY(0)}, {"chosen Kick 01.wav"}, "", false},
        {Tab::allKicks, "", {keyX, rowY(1)}, {"chosen Kick 02.wav"}, "", false},
        {Tab::allKicks, "", {starX, rowY(4)}, {"favourites"}, "", false},
        // No delete mark off the USER tab: the spot chooses the kick.
        {Tab::allKicks, "", {deleteX, rowY(4)}, {"chosen Top A.wav"}, "", false},
        {Tab::user, "", {nameX, rowY(0)}, {"folder"}, "Deep", false},
        {Tab::user, "", {deleteX, rowY(0)}, {"folder"}, "Deep", false},
        {Tab::user, "", {deleteX, rowY(1)}, {"delete Empty"}, "", false},
        {Tab::user, "", {nameX, rowY(1)}, {"folder"}, "Empty", false},
        {Tab::user, "", {nameX, rowY(2)}, {"chosen Top A.wav"}, "", false},
        {Tab::user, "", {deleteX, rowY(3)}, {}, "", true},
        {Tab::user, "Deep", {nameX, rowY(0)}, {"folder"}, "", false},
        {Tab::user, "Deep/Sub", {starX, rowY(0)}, {"folder"}, "Deep", false},
        // Below the last row and on the current tab nothing happens.
        {Tab::user, "Deep/Sub", {nameX, rowY(5)}, {}, "Deep/Sub", false},
        {Tab::allKicks, "", browser.getTabBounds(0).getCentre(), {}, "", false},
        {Tab::allKicks, "", browser.getTabBounds(2).getCentre(), {"favourites"}, "", false},
    };
    for (const auto& c : cases)
    {
        // Closing drops a confirmation left open by the case before, which would otherwise take
        // the next press.
        browser.close();
        browser.show();
        browser.setCurrentFolder(c.folder);
        if (c.tab == Tab::user)
            browser.showUserKicks();
        else
            browser.mouseDown(mouseAt(browser, browser.getTabBounds(static_cast<int>(c.tab)).getCentre()));
        calls.clear();

        press(c.at);
        EXPECT_EQ(calls, c.calls) << c.at.toString() << " in '" << c.folder << "'";
        EXPECT_EQ(browser.getCurrentFolder(), c.folderAfter) << c.at.toString();
        EXPECT_EQ(browser.isConfirmingDelete(), c.confirming) << c.at.toString();
        EXPECT_TRUE(browser.isVisible());
    }
    EXPECT_EQ(favourites, juce::StringArray({"Top A.wav"}));
    // The toggle goes to the store as well as to the shared list.
    EXPECT_EQ(FavouritesStore::read(), favourites);
}

TEST_F(PresetBrowserTest, StarOnFavouritesRemovesTheRowAndClampsTheScroll)
{
    browser.setKickList(factoryKicks(20), {});
    for (int i = 0; i < 20; ++i)
        FavouritesStore::toggle(favourites, "Kick " + juce::String(i) + ".wav");
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(1).getCentre()));
    calls.clear();
    // One unit of wheel movement scrolls 72 pixels, so -10 asks for 720 and is held at the end of
    // the list, 600 - 329 = 271.
    browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(0)}), {0.0f, -10.0f, false, false, false});
    const int maxOffset = 20 * 30 - 329;
    ASSERT_EQ(browser.getScrollOffset(), maxOffset);

    // (271 + 328) / 30 = 19: the lowest pixel in view belongs to the last row, Kick 19.
    const int lastVisibleRow = (maxOffset + 328) / 30;
    // The list has scrolled, so the height comes from getRowBounds() and not from rowY().
    press({starX, browser.getRowBounds(lastVisibleRow).getCentreY()});
    EXPECT_EQ(browser.buildRows().size(), 19u);
    EXPECT_FALSE(favourites.contains("Kick 19.wav"));
    // The shorter list ends at 570 - 329 = 241; an offset left at 271 would show a gap of 30
    // pixels below the last row.
    EXPECT_EQ(browser.getScrollOffset(), 19 * 30 - 329);
    EXPECT_EQ(calls, juce::StringArray({"favourites"}));
}

TEST_F(PresetBrowserTest, PressOutsideThePanelClosesTheBrowser)
{
    // The panel starts at (20, 166), so this point is on the browser but outside its panel.
    press({10, 10});
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PresetBrowserTest, KickDragStartsAtFourPixelsAndDropsOnFolderRows)
{
    struct Case
    {
        const char* folder;
        int pressedRow;
        // The distance is measured along the straight line: (3, 3) is about 4.2 pixels and starts
        // a drag, although neither part reaches 4.
        juce::Point<int> dragBy;
        // Folder rows and the back row take a drop. At the top, row 3 is a kick and takes none; in
        // Deep, row 0 is the back row, which moves the kick to the parent, and row 8 lies below
        // all rows.
        int releaseRow;
        juce::StringArray calls;
    };
    // The press itself chooses the kick; a move follows only a drag of 4 pixels or more.
    const Case cases[] = {
        {"", 2, {3, 0}, 0, {"chosen Top A.wav"}},
        {"", 2, {4, 0}, 0, {"chosen Top A.wav", "move Top A.wav to 'Deep'"}},
        {"", 3, {0, -4}, 1, {"chosen Top B.wav", "move Top B.wav to 'Empty'"}},
        {"", 2, {3, 3}, 1, {"chosen Top A.wav", "move Top A.wav to 'Empty'"}},
        {"", 2, {4, 0}, 3, {"chosen Top A.wav"}},
        {"Deep", 2, {4, 0}, 0, {"chosen Deep 1.wav", "move Deep 1.wav to ''"}},
        {"Deep", 2, {4, 0}, 1, {"chosen Deep 1.wav", "move Deep 1.wav to 'Deep/Sub'"}},
        {"Deep", 2, {4, 0}, 8, {"chosen Deep 1.wav"}},
    };
    for (const auto& c : cases)
    {
        openUserFolder(c.folder);
        const juce::Point<int> start{nameX, rowY(c.pressedRow)};
        browser.mouseDown(mouseAt(browser, start));
        // The event carries the place of the press, from which the length of the drag follows.
        browser.mouseDrag(mouseAt(browser, start + c.dragBy).pressedAt(start));
        browser.mouseUp(mouseAt(browser, {nameX, rowY(c.releaseRow)}).pressedAt(start));
        EXPECT_EQ(calls, c.calls) << c.folder << " row " << c.pressedRow << " by " << c.dragBy.toString();
    }
}

TEST_F(PresetBrowserTest, KickDragNeverStartsOffTheUserTab)
{
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(0).getCentre()));
    // Row 4 is Top A on ALL KICKS, and 40 pixels are far beyond the drag threshold, so it is the
    // tab that keeps the drag from starting.
    const juce::Point<int> start{nameX, rowY(4)};
    browser.mouseDown(mouseAt(browser, start));
    browser.mouseDrag(mouseAt(browser, start + juce::Point<int>(0, 40)).pressedAt(start));
    // The same spot on the USER tab's layout is the folder Deep.
    browser.showUserKicks();
    // Drops the choice made by the press and the report of the tab change, which leaves only what
    // the release does.
    calls.clear();
    browser.mouseUp(mouseAt(browser, {nameX, rowY(0)}).pressedAt(start));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PresetBrowserTest, DeleteConfirmationIgnoresEarlyPressesAndRemovesOnce)
{
    struct Case
    {
        // Ticks of the test clock between opening the confirmation and the press: at 449 the press
        // is still ignored, at 450 it counts. The second press of a quick double-click on the
        // delete mark thus cannot confirm the removal.
        juce::uint32 after;
        juce::Point<int> at;
        bool stillOpen;
        juce::StringArray calls;
    };
    const auto remove = browser.getRemoveButtonBounds();
    ASSERT_TRUE(remove.isEmpty());
    // Points in the middle of the two buttons, written out because the bounds are empty until the
    // confirmation opens.
    const juce::Point<int> removeAt{278, 389};
    const juce::Point<int> cancelAt{120, 389};
    // From 450 on, a press elsewhere than on the remove button only closes the confirmation: on a
    // folder row it does not open the folder, and outside the panel it does not close the browser,
    // as it would without the dialog.
    const Case cases[] = {
        {300, removeAt, true, {}},
        {449, removeAt, true, {}},
        {450, removeAt, false, {"remove Top B.wav"}},
        {2000, removeAt, false, {"remove Top B.wav"}},
        {450, cancelAt, false, {}},
        {450, {200, 300}, false, {}},
        {450, {nameX, rowY(0)}, false, {}},
        {450, {5, 5}, false, {}},
    };
    for (const auto& c : cases)
    {
        openUserFolder("");
        // The case before ended with the browser closed.
        browser.show();
        press({deleteX, rowY(3)});
        ASSERT_TRUE(browser.isConfirmingDelete());
        EXPECT_EQ(browser.getRemoveButtonBounds(), juce::Rectangle<int>(205, 372, 147, 34));
        EXPECT_EQ(browser.getCancelButtonBounds(), juce::Rectangle<int>(48, 372, 147, 34));
        EXPECT_TRUE(calls.isEmpty());

        now += c.after;
        press(c.at);
        EXPECT_EQ(browser.isConfirmingDelete(), c.stillOpen) << c.after << " " << c.at.toString();
        EXPECT_EQ(calls, c.calls) << c.after << " " << c.at.toString();
        EXPECT_TRUE(browser.isVisible());
        browser.close();
    }
}

TEST_F(PresetBrowserTest, EscapeClosesTheConfirmationThenTheBrowser)
{
    openUserFolder("");
    press({deleteX, rowY(2)});
    ASSERT_TRUE(browser.isConfirmingDelete());
    auto* addKicks = findChild<juce::TextButton>("+  ADD KICKS");
    ASSERT_NE(addKicks, nullptr);
    // The button is a child component that takes its own clicks, which the browser's mouse
    // handling cannot hold back, so it is disabled while the dialog is open.
    EXPECT_FALSE(addKicks->isEnabled());

    // Escape with a modifier and keys the browser has no use for return false, which lets the
    // framework offer them elsewhere, and they leave the dialog open.
    EXPECT_FALSE(
        browser.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(browser.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_FALSE(browser.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(browser.isConfirmingDelete());

    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(browser.isConfirmingDelete());
    EXPECT_TRUE(addKicks->isEnabled());
    EXPECT_TRUE(browser.isVisible());

    EXPECT_TRUE(browser.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PresetBrowserTest, DoubleClickClosesOnlyOnTheKickRowItChose)
{
    doubleClick({nameX, rowY(1)});
    // Each of the two presses chooses the kick; the double-click then closes the browser without a
    // third choice.
    EXPECT_EQ(calls, juce::StringArray({"chosen Kick 02.wav", "chosen Kick 02.wav"}));
    EXPECT_FALSE(browser.isVisible());

    // On the star it toggles twice and leaves the browser open.
    browser.show();
    calls.clear();
    doubleClick({starX, rowY(1)});
    // The star takes both presses, so the second toggle undoes the first.
    EXPECT_EQ(calls, juce::StringArray({"favourites", "favourites"}));
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_TRUE(browser.isVisible());
}

TEST_F(PresetBrowserTest, DoubleClickOnAFolderOpensItOnceAndKeepsTheBrowserOpen)
{
    // The first press opens Deep; the second lands on Deep's back row and must not go back.
    openUserFolder("");
    doubleClick({nameX, rowY(0)});
    EXPECT_EQ(browser.getCurrentFolder(), "Deep");
    EXPECT_EQ(calls, juce::StringArray({"folder"}));
    EXPECT_TRUE(browser.isVisible());

    // The back row: the second press lands on the folder row Deep of the top.
    calls.clear();
    doubleClick({nameX, rowY(0)});
    EXPECT_EQ(browser.getCurrentFolder(), "");
    EXPECT_EQ(calls, juce::StringArray({"folder"}));
    EXPECT_TRUE(browser.isVisible());

    // Deep/Sub's rows are a back row and a kick: a second press on the kick that the first did not
    // choose chooses nothing.
    openUserFolder("Deep");
    // Row 1 is the folder Sub at the first press and the kick SUB 1 at the second.
    doubleClick({nameX, rowY(1)});
    EXPECT_EQ(browser.getCurrentFolder(), "Deep/Sub");
    EXPECT_EQ(calls, juce::StringArray({"folder"}));
    EXPECT_TRUE(browser.isVisible());
}

TEST_F(PresetBrowserTest, DoubleClickAfterARowVanishedTouchesNoOtherRow)
{
    FavouritesStore::toggle(favourites, "Kick 01.wav");
    FavouritesStore::toggle(favourites, "Kick 02.wav");
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(1).getCentre()));
    calls.clear();

    // The first press unstars Kick 01 and its row goes, so Kick 02 moves up under the pointer; the
    // second press must not unstar that one too.
    doubleClick({starX, rowY(0)});
    EXPECT_EQ(favourites, juce::StringArray({"Kick 02.wav"}));
    EXPECT_EQ(calls, juce::StringArray({"favourites"}));
    EXPECT_TRUE(browser.isVisible());

    // Confirming a removal with a double-click chooses nothing under the dialog.
    auto kicks = fixtureKicks();
    // Ten more kicks make the list long enough for a row to lie under the remove button.
    for (auto& more : userKicks(10))
        kicks.push_back(more);
    browser.setKickList(std::move(kicks), {"Deep", "Deep/Sub", "Empty"});
    openUserFolder("");
    press({deleteX, rowY(2)});
    // Past the time in which the dialog ignores presses, so the first press of the double-click
    // confirms.
    now += 450;
    doubleClick({278, 389});
    // Row 6 spans y 381 to 410, so the second press really has a kick beneath it once the dialog
    // is gone.
    ASSERT_EQ(browser.rowAt({278, 389}), 6);
    EXPECT_EQ(calls, juce::StringArray({"remove Top A.wav"}));
    EXPECT_TRUE(browser.isVisible());
}

TEST_F(PresetBrowserTest, CallbackThatReplacesTheKickListLeavesNoDanglingRow)
{
    // The window answers a choice by rebuilding its list; the double-click that follows works on the new one.
    browser.onKickChosen = [this](juce::File kick)
    {
        calls.add("chosen " + kick.getFileName());
        // Replaces the entries while the press on one of them is still being handled. A row refers
        // to its kick by pointer, so the browser may not use the row after the callback returns.
        browser.setKickList(fixtureKicks(), {"Deep", "Deep/Sub", "Empty"});
    };
    browser.onFavouritesChanged = [this]
    {
        calls.add("favourites");
        browser.setKickList(fixtureKicks(), {"Deep", "Deep/Sub", "Empty"});
    };
    doubleClick({starX, rowY(2)});
    doubleClick({nameX, rowY(2)});
    EXPECT_EQ(calls,
              juce::StringArray({"favourites", "favourites", "chosen Deep 1.wav", "chosen Deep 1.wav"}));
    // The new list has the same kicks in the same places, so the double-click still lands on the
    // kick its first press chose.
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(PresetBrowserTest, NewFolderNamesAreCleanedBeforeAnythingIsCreated)
{
    struct Case
    {
        const char* folder;
        juce::String typed;
        juce::String textAfterReturn; // what the open editor shows after the first Return
        juce::StringArray calls;      // after a second Return, when the editor stayed open
        const char* folderAfter;
    };
    // A name that cleaning changes is put back into the editor and needs a second Return; spaces
    // around a name are dropped without asking. A name that exists already opens that folder and
    // creates nothing. "ZUB Sort History" is refused in either case of letters, but only at the
    // top: inside Deep it is created. A name of 100 characters is created with 63.
    const Case cases[] = {
        {"", "Kick:s/1", "Kicks1", {"create Kicks1"}, ""},
        {"Deep", "Kick:s/1", "Kicks1", {"create Deep/Kicks1"}, "Deep"},
        {"", "  Tops  ", {}, {"create Tops"}, ""},
        {"", "   ", {}, {}, ""},
        {"", "Deep", {}, {"folder"}, "Deep"},
        {"Deep", "Sub", {}, {"folder"}, "Deep/Sub"},
        {"", "a\\b*c?d\"e<f>g|h", "abcdefgh", {"create abcdefgh"}, ""},
        {"",
         juce::String("Tab") + juce::String::charToString(0x09) + "Kick" + juce::String::charToString(0x7f),
         "TabKick",
         {"create TabKick"},
         ""},
        {"", ".hidden", "hidden", {"create hidden"}, ""},
        {"", "..", "", {}, ""},
        {"", "ZUB Sort History", "ZUB Sort History", {}, ""},
        {"", "zub sort history", "zub sort history", {}, ""},
        {"Deep", "ZUB Sort History", {}, {"create Deep/ZUB Sort History"}, "Deep"},
        {"",
         juce::String::repeatedString("x", 100),
         {},
         {"create " + juce::String::repeatedString("x", 63)},
         ""},
    };
    for (const auto& c : cases)
    {
        openUserFolder(c.folder);
        auto* newFolder = findChild<juce::TextButton>("+  NEW FOLDER");
        auto* editor = findChild<juce::TextEditor>();
        ASSERT_NE(newFolder, nullptr);
        ASSERT_NE(editor, nullptr);

        newFolder->triggerClick();
        // triggerClick() posts its click to the message queue, so nothing has happened until
        // messages are pumped.
        TestKicks::pumpMessages(20);
        ASSERT_TRUE(browser.isEditingFolderName());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(newFolder->isVisible());
        editor->insertTextAtCaret(c.typed);

        const auto pressReturn = [&]
        {
            editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            TestKicks::pumpMessages(20);
        };
        pressReturn();
        // An empty expected text stands both for an editor that closed and for one left open with
        // nothing in it, as after "..", so the browser is asked as well. An editor that stays open
        // against expectation also ends up here and fails.
        if (c.textAfterReturn.isNotEmpty() || browser.isEditingFolderName())
        {
            EXPECT_TRUE(browser.isEditingFolderName()) << c.typed;
            EXPECT_EQ(editor->getText(), c.textAfterReturn) << c.typed;
            EXPECT_TRUE(calls.isEmpty()) << c.typed;
            pressReturn();
            // No call although a name was left standing: the second Return refuses it again. After
            // ".." the text is empty, so the second Return closes the editor and Escape is not
            // needed.
            if (c.calls.isEmpty() && c.textAfterReturn.isNotEmpty())
            {
                // Refused names keep the editor open; Escape closes it.
                EXPECT_TRUE(browser.isEditingFolderName()) << c.typed;
                editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                TestKicks::pumpMessages(20);
            }
        }
        EXPECT_FALSE(browser.isEditingFolderName()) << c.typed;
        EXPECT_FALSE(editor->isVisible()) << c.typed;
        EXPECT_TRUE(newFolder->isVisible()) << c.typed;
        EXPECT_EQ(calls, c.calls) << c.typed;
        EXPECT_EQ(browser.getCurrentFolder(), c.folderAfter) << c.typed;
    }
}

TEST_F(PresetBrowserTest, CleanFolderName)
{
    struct Case
    {
        juce::String name;
        juce::String cleaned;
    };
    // Dots and spaces go from the front, so ". Space" keeps only its word, while a dot at the end
    // stays. U+0085 is a control character and is dropped; letters beyond ASCII are kept. The last
    // name has 64 characters: cut to 63 it ends in a space, which is then trimmed and leaves 62.
    // Trimming only before the cut would leave that space in the name.
    const Case cases[] = {
        {"Deep", "Deep"},
        {"Kick:s/1", "Kicks1"},
        {"...Dots", "Dots"},
        {". Space", "Space"},
        {"Trail.", "Trail."},
        {juce::String::fromUTF8("B\xc3\xa4sse"), juce::String::fromUTF8("B\xc3\xa4sse")},
        {juce::String("A") + juce::String::charToString(0x85) + "B", "AB"},
        {juce::String::repeatedString("y", 62) + " z", juce::String::repeatedString("y", 62)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetBrowserPopup::cleanFolderName(c.name), c.cleaned) << c.name;
}

TEST_F(PresetBrowserTest, AddKicksReportsTheShownFolder)
{
    openUserFolder("Deep/Sub");
    auto* addKicks = findChild<juce::TextButton>("+  ADD KICKS");
    ASSERT_NE(addKicks, nullptr);
    addKicks->triggerClick();
    TestKicks::pumpMessages(20);
    // The callback gets the whole path of the folder on show, not just its last part.
    EXPECT_EQ(calls, juce::StringArray({"add Deep/Sub"}));
}

TEST_F(PresetBrowserTest, GeometryPerTab)
{
    EXPECT_EQ(browser.getBounds(), juce::Rectangle<int>(0, 0, 400, 710));
    // The content keeps one pixel clear of the panel's edge: the tab bar starts at (21, 167) and
    // is 358 wide, and the list ends at y 530 where the panel ends at 531.
    EXPECT_EQ(browser.getPanelBounds(), juce::Rectangle<int>(20, 166, 360, 365));
    EXPECT_EQ(browser.getTabBarBounds(), juce::Rectangle<int>(21, 167, 358, 34));
    EXPECT_EQ(browser.getTabBounds(0), juce::Rectangle<int>(21, 167, 119, 34));
    EXPECT_EQ(browser.getTabBounds(1), juce::Rectangle<int>(140, 167, 119, 34));
    // 358 does not divide by three, so the last tab takes the pixel left over: 119 + 119 + 120.
    EXPECT_EQ(browser.getTabBounds(2), juce::Rectangle<int>(259, 167, 120, 34));
    EXPECT_EQ(browser.getListBounds(), juce::Rectangle<int>(21, 201, 358, 329));
    EXPECT_TRUE(browser.getAddKicksBounds().isEmpty());
    // Row 1 starts at y 231; a mark of 17 in a row of 30 leaves 13 pixels, of which 6 go above it.
    EXPECT_EQ(browser.getRowStarBounds(1), juce::Rectangle<int>(349, 237, 17, 17));
    EXPECT_EQ(browser.getRowKeyBounds(1), juce::Rectangle<int>(301, 231, 40, 30));
    EXPECT_TRUE(browser.getRowDeleteBounds(1).isEmpty());

    auto* addKicks = findChild<juce::TextButton>("+  ADD KICKS");
    auto* newFolder = findChild<juce::TextButton>("+  NEW FOLDER");
    auto* editor = findChild<juce::TextEditor>();
    ASSERT_TRUE(addKicks != nullptr && newFolder != nullptr && editor != nullptr);
    EXPECT_FALSE(addKicks->isVisible() || newFolder->isVisible() || editor->isVisible());
    // A button with the keyboard focus would be offered keys such as Escape before the browser.
    EXPECT_FALSE(addKicks->getWantsKeyboardFocus() || newFolder->getWantsKeyboardFocus());

    browser.showUserKicks();
    // The strip with the buttons takes 34 pixels from the list, whose end moves from y 530 up to
    // 496.
    EXPECT_EQ(browser.getListBounds(), juce::Rectangle<int>(21, 201, 358, 295));
    EXPECT_EQ(browser.getAddKicksBounds(), juce::Rectangle<int>(31, 501, 198, 24));
    EXPECT_EQ(browser.getNewFolderBounds(), juce::Rectangle<int>(234, 501, 135, 24));
    EXPECT_EQ(addKicks->getBounds(), browser.getAddKicksBounds());
    EXPECT_EQ(newFolder->getBounds(), browser.getNewFolderBounds());
    // The editor spans the place of both buttons, from x 31 to 369.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(31, 501, 338, 24));
    EXPECT_EQ(browser.getRowDeleteBounds(1), juce::Rectangle<int>(276, 237, 17, 17));
    EXPECT_TRUE(addKicks->isVisible() && newFolder->isVisible());
    EXPECT_FALSE(editor->isVisible());

    browser.mouseDown(mouseAt(browser, browser.getTabBounds(0).getCentre()));
    EXPECT_EQ(browser.getListBounds(), juce::Rectangle<int>(21, 201, 358, 329));
    EXPECT_FALSE(addKicks->isVisible() || newFolder->isVisible() || editor->isVisible());

    browser.close();
    EXPECT_FALSE(browser.isVisible());
    browser.show();
    EXPECT_EQ(browser.getCurrentTab(), Tab::allKicks);
}

TEST_F(PresetBrowserTest, ScrollBarExistsOnlyWhenRowsOverflowAndThumbFollowsTheList)
{
    struct Case
    {
        int kicks;
        bool scrolls;
        int thumbHeight;
    };
    // Ten rows are 300 pixels and fit into 329; eleven are 330, one pixel too many, and bring the
    // bar. The thumb shrinks with the share of the list in view but stops at 24: the true share
    // for 1000 kicks would be under 4 pixels.
    const Case cases[] = {{10, false, 0}, {11, true, 320}, {100, true, 35}, {1000, true, 24}};
    for (const auto& c : cases)
    {
        browser.setKickList(factoryKicks(c.kicks), {});
        EXPECT_EQ(!browser.getScrollbarHitBounds().isEmpty(), c.scrolls) << c.kicks;
        EXPECT_EQ(browser.getScrollThumbBounds().getHeight(), c.thumbHeight) << c.kicks;
        if (c.scrolls)
        {
            EXPECT_EQ(browser.getScrollbarHitBounds(), juce::Rectangle<int>(367, 201, 12, 329));
        }
    }

    // Without a scroll bar the list's right edge is part of the row.
    browser.setKickList(factoryKicks(10), {});
    calls.clear();
    // x 378 is the last column of the list, where the bar would be.
    press({378, rowY(0)});
    EXPECT_EQ(calls, juce::StringArray({"chosen Kick 0.wav"}));

    // A press on the track below the thumb centres the thumb on the pointer; dragging past the ends stops
    // there.
    browser.setKickList(factoryKicks(100), {});
    calls.clear();
    const juce::Point<int> onTrack{373, 400};
    browser.mouseDown(mouseAt(browser, onTrack));
    EXPECT_NEAR(browser.getScrollThumbBounds().toFloat().getCentreY(), 400.0f, 1.0f);
    // The bar is 6 wide while it is held and 4 once it is let go with the pointer away from it,
    // which is why the release below is at x 100.
    EXPECT_EQ(browser.getScrollTrackBounds().getWidth(), 6);
    browser.mouseDrag(mouseAt(browser, {373, -300}).pressedAt(onTrack));
    EXPECT_EQ(browser.getScrollOffset(), 0);
    browser.mouseDrag(mouseAt(browser, {373, 2000}).pressedAt(onTrack));
    // 100 rows are 3000 pixels, so the furthest offset is 2671.
    EXPECT_EQ(browser.getScrollOffset(), 100 * 30 - 329);
    browser.mouseUp(mouseAt(browser, {100, 2000}).pressedAt(onTrack));
    EXPECT_EQ(browser.getScrollTrackBounds().getWidth(), 4);
    // Neither the press on the bar nor the release away from it counts as a choice.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PresetBrowserTest, WheelScrollsOnlyOverTheList)
{
    browser.setKickList(factoryKicks(100), {});
    const juce::MouseWheelDetails down{0.0f, -2.0f, false, false, false};
    // Only the vertical part counts, at 72 pixels a unit: -2 scrolls down by 144, and 0.5 comes
    // back by 36 to 108. The 0.3 sideways changes nothing.
    const juce::MouseWheelDetails halfUp{0.3f, 0.5f, false, false, false};

    browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(3)}), down);
    EXPECT_EQ(browser.getScrollOffset(), 144);
    browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(3)}), halfUp);
    EXPECT_EQ(browser.getScrollOffset(), 108);
    browser.mouseWheelMove(mouseAt(browser, browser.getTabBounds(0).getCentre()), down);
    browser.mouseWheelMove(mouseAt(browser, {5, 600}), down);
    EXPECT_EQ(browser.getScrollOffset(), 108);
    for (int i = 0; i < 3; ++i)
        browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(3)}), halfUp);
    EXPECT_EQ(browser.getScrollOffset(), 0);

    // Under an open confirmation the list still scrolls.
    browser.showUserKicks();
    auto kicks = fixtureKicks();
    // Two folders and 22 kicks make 720 pixels against 295 in view, so the offset of 144 expected
    // below is not cut short by the end of the list.
    for (auto& more : userKicks(20))
        kicks.push_back(more);
    browser.setKickList(std::move(kicks), {"Deep", "Deep/Sub", "Empty"});
    press({deleteX, rowY(2)});
    ASSERT_TRUE(browser.isConfirmingDelete());
    browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(3)}), down);
    EXPECT_EQ(browser.getScrollOffset(), 144);
}

TEST_F(PresetBrowserTest, ScrollToCurrentKickBringsItsRowIntoView)
{
    browser.setKickList(factoryKicks(100), {});
    browser.setCurrentKick(factoryFolder().getChildFile("Kick 50.wav"));
    browser.scrollToCurrentKick();
    // The list scrolls no further than needed: row 50 ends at 1530, so at an offset of 1201 it is
    // the last row in view.
    EXPECT_EQ(browser.getScrollOffset(), 51 * 30 - 329);

    browser.setCurrentKick(factoryFolder().getChildFile("Kick 10.wav"));
    browser.scrollToCurrentKick();
    // Row 10 now lies above the view, so it is brought to the top edge.
    EXPECT_EQ(browser.getScrollOffset(), 10 * 30);
    browser.setCurrentKick(factoryFolder().getChildFile("Kick 15.wav"));
    browser.scrollToCurrentKick();
    // Row 15 spans 450 to 480, inside the view from 300 to 629, so nothing moves.
    EXPECT_EQ(browser.getScrollOffset(), 10 * 30);

    // A kick that is not among the rows of the tab, or a closed browser, leaves the scroll alone.
    for (int i = 0; i < 50; ++i)
        FavouritesStore::toggle(favourites, "Kick " + juce::String(i) + ".wav");
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(1).getCentre()));
    browser.mouseWheelMove(mouseAt(browser, {nameX, rowY(3)}), {0.0f, -2.0f, false, false, false});
    // Pressing the tab put the list back to the top; from 300 the wheel would have led to 444.
    ASSERT_EQ(browser.getScrollOffset(), 144);
    browser.setCurrentKick(factoryFolder().getChildFile("Kick 80.wav"));
    browser.scrollToCurrentKick();
    EXPECT_EQ(browser.getScrollOffset(), 144);

    browser.setCurrentKick(factoryFolder().getChildFile("Kick 49.wav"));
    browser.close();
    browser.scrollToCurrentKick();
    browser.show();
    // Kick 49 is among the favourites, so only the closed state kept the list from moving, and
    // reopening does not catch up on it.
    EXPECT_EQ(browser.getScrollOffset(), 144);
}

TEST_F(PresetBrowserTest, TooltipsByPosition)
{
    FavouritesStore::toggle(favourites, "Top A.wav");
    struct Case
    {
        const char* folder;
        juce::Point<int> at;
        juce::String tip;
    };
    // Tips follow the same rows and marks as presses do: at the place of the delete mark, a folder
    // with content tells what a press does there, which is to open it. The point (100, 480) is in
    // the list but below its four rows, which end at y 321, so it has no tip.
    const Case cases[] = {
        {"", browser.getTabBounds(0).getCentre(), "Every kick that came with ZUB"},
        {"", browser.getTabBounds(1).getCentre(), "The kicks you have starred"},
        {"", browser.getTabBounds(2).getCentre(),
         "Kicks you have added yourself. Drop wav or aiff files anywhere on ZUB to add more."},
        {"", {5, 5}, ""},
        {"", {nameX, 480}, ""},
        {"", {nameX, rowY(0)}, "Open Deep"},
        {"", {deleteX, rowY(0)}, "Open Deep"},
        {"", {nameX, rowY(1)}, "Open Empty. It is empty: add kicks to it from in here."},
        {"", {deleteX, rowY(1)}, "Delete the empty folder Empty"},
        {"", {nameX, rowY(2)}, "Top A.wav"},
        {"", {deleteX, rowY(2)}, "Remove TOP A from your library. This deletes the file, so it asks first."},
        {"", {starX, rowY(2)}, "Remove from favorites"},
        {"", {starX, rowY(3)}, "Add to favorites"},
        {"", {keyX, rowY(3)}, "No clear pitch could be found in this kick"},
        {"Deep", {nameX, rowY(0)}, "Back to your kicks"},
        {"Deep/Sub", {nameX, rowY(0)}, "Back to Deep"},
    };
    for (const auto& c : cases)
    {
        openUserFolder(c.folder);
        EXPECT_EQ(browser.getTooltipAt(c.at), c.tip) << c.at.toString() << " in '" << c.folder << "'";
    }

    openUserFolder("");
    press({deleteX, rowY(2)});
    ASSERT_TRUE(browser.isConfirmingDelete());
    // While the confirmation is open a press goes to the dialog and not to the tab or row under
    // the pointer, and so these have no tip.
    EXPECT_EQ(browser.getTooltipAt(browser.getTabBounds(0).getCentre()), "");
    EXPECT_EQ(browser.getTooltipAt({nameX, rowY(2)}), "");

    browser.close();
    browser.show();
    browser.mouseDown(mouseAt(browser, browser.getTabBounds(0).getCentre()));
    browser.setKickList(factoryKicks(100), {});
    EXPECT_EQ(browser.getTooltipAt({373, 300}),
              "Drag to scroll, or click anywhere on the bar to jump straight there");
    // (300 - 201) / 30 gives row 3; the same height at x 373 belongs to the scroll bar.
    EXPECT_EQ(browser.getTooltipAt({200, 300}), "Kick 3.wav");
}

TEST_F(PresetBrowserTest, CachedKeyShowsInTheRowAndItsTooltip)
{
    const auto kick = factoryFolder().getChildFile("Kick 01.wav");
    KickRecipe recipe;
    recipe.settledHz = 55.0;
    // The key is found from the audio, so this test needs a real file on disk: a synthesised kick
    // that settles at 55 Hz, which is an A.
    ASSERT_TRUE(TestKicks::writeWav(kick, KickSynth::render(recipe, 44100.0), 44100.0));

    // Counts the bright pixels in the key column of row 0. The count of 0 taken before the key is
    // known shows that the bare column has none, so later ones come from the key's text.
    const auto keyInk = [this]
    {
        const auto image = snapshot();
        int ink = 0;
        const auto area = browser.getRowKeyBounds(0);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
        return ink;
    };
    // A key that is not known yet reads the same as a kick without a clear pitch.
    EXPECT_EQ(browser.getTooltipAt({keyX, rowY(0)}), "No clear pitch could be found in this kick");
    EXPECT_EQ(keyInk(), 0);

    KeyResult key;
    // The result is not there at once, so lookup() is asked again while messages are pumped, for
    // at most 200 rounds. The assertion after the loop reports a key that never came.
    for (int i = 0; i < 200 && !processor.keyCache.lookup(kick.getFullPathName(), key); ++i)
        TestKicks::pumpMessages(25);
    ASSERT_TRUE(key.valid);
    // Built from the cached result, so the test does not fix the note or whether it is an
    // estimate, only that the row tells what the cache holds.
    EXPECT_EQ(browser.getTooltipAt({keyX, rowY(0)}),
              "This kick is in " + key.noteName() +
                  (key.approx ? ". The pitch moves, so it is an estimate." : ""));
    EXPECT_GT(keyInk(), 10);
}

TEST_F(PresetBrowserTest, PaintedRowsTabsAndPanel)
{
    const auto panel = juce::Colour(Palette::panelFill.dark);
    const auto accent = juce::Colour(Palette::accent.dark);

    browser.setCurrentKick(factoryFolder().getChildFile("Kick 02.wav"));
    auto image = snapshot();
    // x 250 lies right of the names and left of the marks, so it shows the bare row. Row 1 is the
    // loaded kick: the accent at alpha 0x29, about 16 percent, laid over the panel.
    EXPECT_TRUE(
        coloursClose(image.getPixelAt(250, 236), panel.overlaidWith(accent.withAlpha(juce::uint8(0x29)))));
    EXPECT_TRUE(coloursClose(image.getPixelAt(250, 206), panel));
    // Near the foot of the tab bar, in the middle of the first tab and then of the second: the
    // open tab has an accent line there, the other has none.
    EXPECT_TRUE(coloursClose(image.getPixelAt(80, 199), accent));
    EXPECT_TRUE(coloursClose(image.getPixelAt(199, 199), panel));

    // The loaded kick under the pointer keeps the loaded tint only; another row gets the hover tint.
    moveTo({250, 236});
    image = snapshot();
    EXPECT_TRUE(
        coloursClose(image.getPixelAt(250, 236), panel.overlaidWith(accent.withAlpha(juce::uint8(0x29)))));
    moveTo({250, 206});
    image = snapshot();
    EXPECT_TRUE(coloursClose(image.getPixelAt(250, 206), panel.overlaidWith(juce::Colour(0x0bffffff))));

    // Deep/Sub has two rows: a separator under the first, none under the last.
    openUserFolder("Deep/Sub");
    // Takes the pointer off the rows, whose hover tint would change the pixels read below.
    moveTo({5, 5});
    image = snapshot();
    // y 230 is the last line of row 0 and y 260 that of row 1. The wider tolerance makes this
    // check stricter, as the separator has to differ from the panel by more than 4 in some
    // channel.
    EXPECT_FALSE(coloursClose(image.getPixelAt(200, 230), panel, 4));
    EXPECT_TRUE(coloursClose(image.getPixelAt(200, 260), panel));
    EXPECT_TRUE(coloursClose(image.getPixelAt(200, 261), panel));
    EXPECT_TRUE(coloursClose(image.getPixelAt(200, 262), panel));
}

TEST_F(PresetBrowserTest, NothingIsDrawnOutsideThePanel)
{
    // Visits every pixel, since a stray line may be only one pixel wide.
    const auto outsidePanelIsClear = [this](const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (!browser.getPanelBounds().contains(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    };

    openUserFolder("");
    browser.setKickList(userKicks(40), {"Deep"});
    // The pointer rests on the scroll bar, so the snapshot includes the bar as it looks under the
    // pointer.
    moveTo({373, 300});
    ASSERT_FALSE(browser.getScrollThumbBounds().isEmpty());
    EXPECT_TRUE(outsidePanelIsClear(snapshot()));
    // Makes sure that something was drawn at all; an empty image would pass the check above.
    EXPECT_FALSE(snapshot().getPixelAt(200, 300).isTransparent());

    press({deleteX, rowY(2)});
    ASSERT_TRUE(browser.isConfirmingDelete());
    EXPECT_TRUE(outsidePanelIsClear(snapshot()));

    // Before its first layout the browser draws nothing at all.
    PresetBrowserPopup fresh{&favourites, &processor.keyCache};
    juce::Image image(juce::Image::ARGB, 400, 710, true);
    juce::Graphics g(image);
    // Painted by hand into an image, as a component without a size has no area to take a snapshot
    // of.
    fresh.paint(g);
    EXPECT_TRUE(fresh.getPanelBounds().isEmpty());
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST_F(PresetBrowserTest, ThemeColoursTheChildren)
{
    auto* editor = findChild<juce::TextEditor>();
    auto* addKicks = findChild<juce::TextButton>("+  ADD KICKS");
    ASSERT_TRUE(editor != nullptr && addKicks != nullptr);

    for (const bool dark : {true, false})
    {
        // The flag has to change before applyTheme(), which takes the colours of the theme then in
        // force.
        orv::darkMode = dark;
        browser.applyTheme();
        EXPECT_EQ(addKicks->findColour(juce::TextButton::buttonColourId), Palette::outline.forTheme(dark));
        EXPECT_EQ(addKicks->findColour(juce::TextButton::textColourOffId), Palette::text.forTheme(dark));
        EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId), Palette::outline.forTheme(dark));
        // Selection and caret keep one orange in both themes; the selection has alpha 0x59, about
        // 35 percent.
        EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), juce::Colour(0x59ec6b21));
        EXPECT_EQ(editor->findColour(juce::CaretComponent::caretColourId), juce::Colour(0xffec6b21));
    }
}

namespace
{
// One row by its bytes, as describe() gives it; the text shown must be displayable, with no
// control character, whatever the bytes of the folder names.
std::string describeBytes(const PresetBrowserPopup::Row& row)
{
    switch (row.kind)
    {
    case PresetBrowserPopup::Row::backRow:
        return "< " + ForeignNames::bytesOf(row.path);
    case PresetBrowserPopup::Row::folderRow:
        // Label and path differ for a foreign name: the label has U+FFFD for each stray byte,
        // while the path keeps the bytes that lead to the folder.
        return "[" + ForeignNames::bytesOf(row.label) + "|" + ForeignNames::bytesOf(row.path) +
               (row.isEmptyFolder ? "|empty]" : "]");
    case PresetBrowserPopup::Row::kickRow:
        return ForeignNames::bytesOf(row.kick->displayName);
    }
    return {};
}
} // namespace

TEST_F(PresetBrowserTest, FoldersWhoseNamesAreNotUtf8ShowDisplayableAndAreHandedBackByTheirBytes)
{
    using ForeignNames::bytesOf;
    using ForeignNames::ofBytes;
    const auto shown = "\xef\xbf\xbd"; // U+FFFD, for each stray byte
    // Fills the entry by hand: the relative path serves as the id too, and the display name is
    // plain ASCII, so in the rows below replacement characters come from folder names alone.
    const auto kick = [](const char* relative, const char* folder, const char* displayName)
    {
        return PresetBrowserPopup::KickEntry{
            getUserKicksFolder().getChildFile(ofBytes(relative)).getFullPathName(), displayName,
            ofBytes(relative), true, ofBytes(folder)};
    };
    // The bytes 0xe9 and 0xc9 are the small and the capital form of one letter in Latin-1, and
    // both names show alike, so only a comparison by bytes keeps the two Caf folders apart. Voil
    // with 0xe0 is also the beginning of another folder's name, and the kick in that one must not
    // make it count as filled.
    juce::StringArray folders;
    for (const auto* folder :
         {"Caf\xe9", "Caf\xe9/Sub", "Caf\xc9", "Voil\xe0", "Voil\xe0 Kicks", "Voil\xe0 Kicks/\xc9t\xe9"})
        folders.add(ofBytes(folder));
    browser.setKickList({kick("caf\xe9.wav", "", "CAFE"), kick("Caf\xe9/Sub/deep.wav", "Caf\xe9/Sub", "DEEP"),
                         kick("Voil\xe0 Kicks/\xc9t\xe9/\xe0.wav", "Voil\xe0 Kicks/\xc9t\xe9", "A")},
                        folders);

    // Kept as std::string, so that the comparison at the end is byte for byte.
    std::vector<std::string> handedBack;
    browser.onKickChosen = [&handedBack](juce::File k)
    { handedBack.push_back("chosen " + bytesOf(k.getFullPathName())); };
    browser.onDeleteFolder = [&handedBack](juce::String f) { handedBack.push_back("delete " + bytesOf(f)); };
    browser.onMoveKickToFolder = [&handedBack](juce::File, juce::String f)
    { handedBack.push_back("move to " + bytesOf(f)); };
    browser.onAddKicks = [&handedBack](juce::String f) { handedBack.push_back("add " + bytesOf(f)); };

    struct Case
    {
        const char* folder;
        std::vector<std::string> rows;
    };
    const std::string caf = std::string("Caf") + shown;
    const std::string voila = std::string("Voil") + shown;
    const Case cases[] = {
        {"",
         {"[" + caf + "|Caf\xe9]", "[" + caf + "|Caf\xc9|empty]", "[" + voila + "|Voil\xe0|empty]",
          "[" + voila + " Kicks|Voil\xe0 Kicks]", "CAFE"}},
        {"Caf\xe9", {"< ", "[Sub|Caf\xe9/Sub]"}},
        {"Caf\xe9/Sub", {"< Caf\xe9", "DEEP"}},
        {"Caf\xc9", {"< "}},
        {"Voil\xe0 Kicks", {"< ", "[" + std::string(shown) + "t" + shown + "|Voil\xe0 Kicks/\xc9t\xe9]"}},
        {"Voil\xe0 Kicks/\xc9t\xe9", {"< Voil\xe0 Kicks", "A"}},
    };
    for (const auto& c : cases)
    {
        openUserFolder(ofBytes(c.folder));
        std::vector<std::string> rows;
        for (const auto& row : browser.buildRows())
        {
            rows.push_back(describeBytes(row));
            EXPECT_TRUE(ForeignNames::isShowable(row.label)) << c.folder;
        }
        EXPECT_EQ(rows, c.rows) << c.folder;
        // Asks at the name and at the delete mark, since these give different tips on kicks and on
        // empty folders.
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            for (const auto x : {nameX, deleteX})
                EXPECT_TRUE(ForeignNames::isShowable(browser.getTooltipAt({x, rowY(row)})))
                    << c.folder << " row " << row;
    }

    struct Tip
    {
        const char* folder;
        juce::Point<int> at;
        std::string tip;
    };
    // Tips use the displayable form as well, and the tip of a kick has its file name with the
    // extension, not the display name.
    const Tip tips[] = {
        {"", {nameX, rowY(0)}, "Open " + caf},
        {"", {deleteX, rowY(1)}, "Delete the empty folder " + caf},
        {"", {nameX, rowY(4)}, std::string("caf") + shown + ".wav"},
        {"Voil\xe0 Kicks/\xc9t\xe9", {nameX, rowY(0)}, "Back to " + voila + " Kicks"},
        {"Voil\xe0 Kicks/\xc9t\xe9", {nameX, rowY(1)}, std::string(shown) + ".wav"},
    };
    for (const auto& t : tips)
    {
        openUserFolder(ofBytes(t.folder));
        EXPECT_EQ(bytesOf(browser.getTooltipAt(t.at)), t.tip) << t.folder << " " << t.at.toString();
    }

    // Opening, deleting, moving into, adding to and choosing from these folders hand back their bytes.
    openUserFolder("");
    // Opening a folder makes no entry in handedBack, so its bytes are read through
    // getCurrentFolder().
    press({nameX, rowY(0)});
    EXPECT_EQ(bytesOf(browser.getCurrentFolder()), "Caf\xe9");
    openUserFolder("");
    // Row 1 is the second Caf folder, which is empty and so reported for deletion without a
    // confirmation. It shows the same text as row 0; the byte 0xc9 in the result tells that the
    // right one was meant.
    press({deleteX, rowY(1)});
    const juce::Point<int> start{nameX, rowY(4)};
    // One gesture gives two entries: the press chooses the kick in row 4, and after a drag of 8
    // pixels the release on row 3 moves it into the folder there.
    browser.mouseDown(mouseAt(browser, start));
    browser.mouseDrag(mouseAt(browser, start + juce::Point<int>{0, -8}).pressedAt(start));
    browser.mouseUp(mouseAt(browser, {nameX, rowY(3)}).pressedAt(start));
    openUserFolder(ofBytes("Voil\xe0 Kicks/\xc9t\xe9"));
    press({nameX, rowY(1)});
    auto* addKicks = findChild<juce::TextButton>("+  ADD KICKS");
    ASSERT_NE(addKicks, nullptr);
    addKicks->triggerClick();
    TestKicks::pumpMessages(20);
    // Kicks are handed back as files, so their paths begin with the user folder, while folders
    // come as paths relative to it.
    const auto kickPath = bytesOf(getUserKicksFolder().getFullPathName());
    EXPECT_EQ(handedBack,
              (std::vector<std::string>{"delete Caf\xc9", "chosen " + kickPath + "/caf\xe9.wav",
                                        "move to Voil\xe0 Kicks",
                                        "chosen " + kickPath + "/Voil\xe0 Kicks/\xc9t\xe9/\xe0.wav",
                                        "add Voil\xe0 Kicks/\xc9t\xe9"}));
}
