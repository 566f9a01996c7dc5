/*
 * Draws and runs the preset browser, a popup of three tabs listing kicks, starred kicks and the
 * user's own kicks in folders. setKickList takes the entries and indexKickList builds lookup
 * tables that point into them; kicksInView and getRowParts choose from these for the open tab and
 * folder. Painting, hit tests and mouse handlers work on row numbers, which getRow and
 * getRowBounds turn into content and pixels using the shared scrollOffset. updateLayout must run
 * after a change of tab, visibility or name editing, and clampScroll after anything that changes
 * the rows or list height. Choices leave through the on... callbacks.
 */
#include "PresetBrowserPopup.h"

#include "DrawStar.h"
#include "Fonts.h"
#include "Palette.h"
#include "engine/FavouritesStore.h"
#include "engine/KeyCache.h"
#include "engine/PathBytes.h"
#include "engine/Utf8Text.h"

#include <algorithm>
#include <utility>

namespace orv
{
namespace
{
// Layout, in the browser's own coordinates: the panel sits at a fixed place in the 400 by 710 window panel.
const juce::Rectangle<int> panelArea{20, 166, 360, 365};
// With these sizes the tab bar is 358 by 34 at (21, 167). The list below it is 329 pixels high, or
// 295 on the user tab, where the button strip takes the last 34.
constexpr int tabBarHeight = 34;
constexpr int buttonStripHeight = 34;
constexpr int buttonStripInsetX = 10;
constexpr int buttonStripInsetY = 5;
constexpr int buttonGap = 5;
constexpr int markSize = 17;
constexpr int markInsetY = 6;
// These three count back from the right edge of the list, x = 379: the star spans 349 to 366, the
// delete mark 276 to 293 and the key text 301 to 341. The star ends just before the 12 pixel
// scroll strip starts at 367, so the two never compete for a click.
constexpr int starFromRight = 30;
constexpr int deleteFromRight = 103;
constexpr int keyFromRight = 78;
constexpr int keyWidth = 40;
// The strip that reacts to the mouse is wider than the track drawn inside it, which makes the thin
// bar easier to hit.
constexpr int scrollStripWidth = 12;
constexpr int scrollTrackIdleWidth = 4;
constexpr int scrollTrackHoverWidth = 6;
constexpr int scrollTrackInsetRight = 3;
constexpr int scrollTrackInsetY = 4;
constexpr int minimumThumbHeight = 24;
constexpr int confirmInsetX = 24;
// Must stay half of confirmHeight, or the dialog is no longer centred in the panel.
constexpr int confirmHalfHeight = 74;
constexpr int confirmHeight = 148;
constexpr int confirmPadding = 16;
constexpr int confirmButtonHeight = 34;
constexpr int confirmButtonGap = 10;
// Height kept free under the dialog's text: the 34 pixel buttons plus 12 pixels of space. Of the
// 116 pixels inside the padding 70 remain, and the message, gap and name use 38 + 4 + 20 = 62 of
// them.
constexpr int confirmButtonsReserve = 46;
constexpr int confirmMessageHeight = 38;
constexpr int confirmNameGap = 4;
constexpr int confirmNameHeight = 20;

// Pixels the mouse must travel from the press before a kick is dragged, so a slightly shaky click
// still counts as a click.
constexpr int dragThreshold = 4;
// Presses this soon after the delete dialog opens are ignored. The dialog covers the middle of the
// list, so the second press of a double-click on a delete mark could otherwise land on REMOVE.
constexpr juce::uint32 confirmGuardMs = 450;
// A wheel step with deltaY 0.5 moves the list by 36 pixels.
constexpr float wheelPixelsPerUnit = 72.0f;

constexpr float nameFontHeight = 15.5f;
constexpr float keyFontHeight = 13.5f;
constexpr float tabFontHeight = 12.0f;
// Kerning is a share of the font height, so this adds 1.4 pixels between letters at height 12.
constexpr float tabKerning = 0.11666667f;
constexpr float emptyMessageFontHeight = 14.0f;
constexpr float confirmButtonFontHeight = 13.0f;
constexpr float confirmButtonKerning = 0.08f;
constexpr float chevronThickness = 1.6f;

constexpr juce::uint8 separatorAlpha = 0x99;
constexpr juce::uint8 rowHoverAlpha = 0x0b;
constexpr juce::uint8 tabHoverAlpha = 0x0a;
constexpr juce::uint8 loadedRowAlpha = 0x29;
constexpr juce::uint8 dropTargetAlpha = 0x38;
constexpr juce::uint8 idleMarkAlpha = 0xa6;
constexpr juce::uint8 veilAlpha = 0x8c;
constexpr juce::uint8 confirmOutlineAlpha = 0xbf;
constexpr juce::uint8 idleRemoveAlpha = 0xd9;
constexpr juce::uint8 selectionAlpha = 0x59;
constexpr juce::uint8 thumbDraggedAlpha = 0xff;
constexpr juce::uint8 thumbHoveredAlpha = 0xcc;
constexpr juce::uint8 thumbIdleAlpha = 0x8c;

constexpr int tabCount = 3;
// Indexed by the integer value of Tab, as are the empty list messages and the tab tooltips, so all
// three must keep the order of that enum.
const char* const tabNames[tabCount] = {"ALL KICKS", "FAVORITES", "USER"};
const char* const emptyListMessages[] = {"No kicks installed.",
                                         "Tap a star to keep your favourite kicks here.",
                                         "Drop your own kicks anywhere on ZUB, or use the button below."};
const juce::String reservedFolderName{"ZUB Sort History"};
// Characters that no folder name may hold on any of the systems ZUB runs on.
const juce::String forbiddenNameCharacters{"/\\:*?\"<>|"};

juce::Colour white(juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha(alpha);
}

// Covers the codes below 0x20, delete at 0x7f and the second control block up to 0x9f. The
// non-breaking space at 0xa0 is let through.
bool isControlCharacter(juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
} // namespace

// The favourites list and the key cache belong to the caller and must outlive the popup. Either
// may be null: then no kick counts as starred, or no key is shown. The children are added hidden,
// and updateLayout decides when they appear.
PresetBrowserPopup::PresetBrowserPopup(juce::StringArray* favouritesList, KeyCache* cache)
    : favourites(favouritesList), keyCache(cache), clock([] { return juce::Time::getMillisecondCounter(); })
{
    setVisible(false);
    setWantsKeyboardFocus(true);

    // The buttons refuse keyboard focus so that a click on them does not take the Escape key away
    // from the popup.
    addKicksButton.setWantsKeyboardFocus(false);
    addKicksButton.onClick = [this]
    {
        // The folder open at the time of the click is passed on, where an empty string means the
        // top of the user's kicks.
        if (onAddKicks)
            onAddKicks(currentFolder);
    };
    addChildComponent(addKicksButton);

    newFolderButton.setWantsKeyboardFocus(false);
    newFolderButton.onClick = [this] { startFolderEdit(); };
    addChildComponent(newFolderButton);

    folderNameEditor.setMultiLine(false);
    folderNameEditor.setReturnKeyStartsNewLine(false);
    // This colour is handed over only here and not in applyTheme, which works because mutedText
    // has the same value in both themes.
    folderNameEditor.setTextToShowWhenEmpty("Folder name", Palette::mutedText.colour());
    folderNameEditor.setJustification(juce::Justification::centredLeft);
    folderNameEditor.setFont(Fonts::regular(nameFontHeight));
    // Limits typing to the same length at which cleanFolderName cuts.
    folderNameEditor.setInputRestrictions(maxFolderNameLength);
    folderNameEditor.onReturnKey = [this] { commitNewFolder(); };
    folderNameEditor.onEscapeKey = [this] { cancelFolderEdit(); };
    folderNameEditor.onFocusLost = [this]
    {
        // Hiding the editor also makes it lose focus, so this runs again during a commit or
        // cancel. By then the flag is already false and nothing happens twice.
        if (editingFolderName)
            cancelFolderEdit();
    };
    addChildComponent(folderNameEditor);

    applyTheme();
}

PresetBrowserPopup::~PresetBrowserPopup() = default;

// Replaces the millisecond counter that times the delete dialog's guard. The function is called
// without a check, so it must not be empty.
void PresetBrowserPopup::setClock(std::function<juce::uint32()> newClock)
{
    clock = std::move(newClock);
}

//==============================================================================
// Entries, tabs and rows

void PresetBrowserPopup::setKickList(std::vector<KickEntry> newKicks, juce::StringArray newFolders)
{
    kicks = std::move(newKicks);
    folders = std::move(newFolders);
    // Has to follow the moves at once, because the tables still point into the old entries until
    // it has run.
    indexKickList();

    // If the open folder has disappeared, the view falls back to the top. This happens without a
    // call to onFolderChanged.
    if (currentFolder.isNotEmpty() && !PathBytes::contains(folders, currentFolder))
        currentFolder = {};

    clampScroll();
    if (isVisible())
        repaint();
}

// Rebuilds the tables for the three tabs in a few passes, so that opening a folder later is a
// single map lookup. Paths are keyed as std::string, which makes folders match by their exact
// bytes.
void PresetBrowserPopup::indexKickList()
{
    // A folder row is empty unless a user kick lies in it or below it, or a user folder lies below it.
    std::unordered_set<std::string> nonEmpty;
    allKicks.clear();
    allKicks.reserve(kicks.size());
    userKicksByFolder.clear();
    for (const auto& entry : kicks)
    {
        allKicks.push_back(&entry);
        if (!entry.isUserKick)
            continue;
        userKicksByFolder[entry.folder.toStdString()].push_back(&entry);
        nonEmpty.insert(entry.folder.toStdString());
        // Marks the folders above the kick too: a kick in "A/B/C" makes "A/B/C", "A" and "A/B"
        // non-empty.
        for (const int slash : PathBytes::slashesIn(entry.folder))
            nonEmpty.insert(PathBytes::before(entry.folder, slash).toStdString());
    }
    // Only the parts before a slash are marked, so a folder that merely appears in the list stays
    // empty. With "A" and "A/B" listed and no kicks, "A" is non-empty and "A/B" is empty.
    for (const auto& folder : folders)
        for (const int slash : PathBytes::slashesIn(folder))
            nonEmpty.insert(PathBytes::before(folder, slash).toStdString());

    childFoldersByParent.clear();
    std::unordered_map<std::string, std::unordered_set<std::string>> seen;
    // Adds the first part of rest as a child of parent. The set of seen names is needed because
    // "A/B" and "A/C" both offer "A" to the top, which must show it once. An empty rest, as after
    // a trailing slash, adds nothing.
    const auto addChild = [&](const juce::String& parent, const juce::String& rest)
    {
        if (rest.isEmpty())
            return;
        const auto slashes = PathBytes::slashesIn(rest);
        const auto name = slashes.empty() ? rest : PathBytes::before(rest, slashes.front());
        if (!seen[parent.toStdString()].insert(name.toStdString()).second)
            return;
        const auto path = PathBytes::joined(parent, name);
        childFoldersByParent[parent.toStdString()].push_back(
            {Utf8Text::displayable(name), path, nonEmpty.count(path.toStdString()) == 0});
    };
    // A folder is a child of the top and of every part of it before a "/"; the top's prefix is empty,
    // not "/", so a leading slash names no parent.
    for (const auto& folder : folders)
    {
        addChild({}, folder);
        for (const int slash : PathBytes::slashesIn(folder))
            if (slash > 0)
                addChild(PathBytes::before(folder, slash), PathBytes::after(folder, slash));
    }
    // Natural order puts "Kick 2" before "Kick 10". The sort is stable, so folders whose labels
    // compare equal keep the order of the incoming list.
    const auto byNaturalLabel = [](const ChildFolder& a, const ChildFolder& b)
    { return a.label.compareNatural(b.label) < 0; };
    for (auto& entry : childFoldersByParent)
        std::stable_sort(entry.second.begin(), entry.second.end(), byNaturalLabel);

    // The favourites still point into the previous entries, so they must be rebuilt even if no
    // star has changed.
    favouriteKicksStale = true;
}

// Returns the starred kicks in the order of the kick list, not in the order they were starred. The
// result is kept until the favourites or the kicks change, since painting asks for it again for
// each visible kick row.
const std::vector<const PresetBrowserPopup::KickEntry*>& PresetBrowserPopup::getFavouriteKicks() const
{
    static const juce::StringArray none;
    const auto& current = favourites != nullptr ? *favourites : none;

    // Compares the addresses of the strings' buffers instead of their text. JUCE strings share
    // their buffer when copied, and the copies in favouritesSeen keep those buffers alive, so an
    // equal address means equal text. A reloaded list with the same text has new buffers and
    // merely costs one needless rebuild.
    bool unchanged = current.size() == favouritesSeen.size();
    for (int i = 0; unchanged && i < current.size(); ++i)
        unchanged = current.getReference(i).getCharPointer().getAddress() ==
                    favouritesSeen.getReference(i).getCharPointer().getAddress();

    if (!unchanged)
    {
        favouritesSeen = current;
        favouriteIds.clear();
        for (const auto& id : favouritesSeen)
            favouriteIds.insert(id.toStdString());
        favouriteKicksStale = true;
    }

    if (favouriteKicksStale)
    {
        favouriteKicks.clear();
        // Ids of kicks that are not in the list are passed over, and an id listed twice still
        // gives one row.
        for (const auto& entry : kicks)
            if (favouriteIds.count(entry.id.toStdString()) != 0)
                favouriteKicks.push_back(&entry);
        favouriteKicksStale = false;
    }
    return favouriteKicks;
}

bool PresetBrowserPopup::isFavourite(const KickEntry& entry) const
{
    // Called for its side effect: it brings favouriteIds up to date with the caller's list before
    // the lookup.
    getFavouriteKicks();
    return favouriteIds.count(entry.id.toStdString()) != 0;
}

// The kick is remembered by its id rather than by a row or pointer, so the mark survives a new
// kick list and a change of tab.
void PresetBrowserPopup::setCurrentKick(const juce::File& kick)
{
    const auto id = FavouritesStore::kickId(kick);
    if (PathBytes::same(id, currentKickId))
        return;
    currentKickId = id;
    if (isVisible())
        repaint();
}

std::vector<const PresetBrowserPopup::KickEntry*> PresetBrowserPopup::getVisibleKicks() const
{
    return kicksInView();
}

// Hands out a reference to one of the stored tables, valid until the kick list or the favourites
// change. A folder without kicks has no table, so the static empty list stands in for it.
const std::vector<const PresetBrowserPopup::KickEntry*>& PresetBrowserPopup::kicksInView() const
{
    static const std::vector<const KickEntry*> none;
    switch (currentTab)
    {
    case Tab::favourites:
        return getFavouriteKicks();
    case Tab::user:
    {
        const auto found = userKicksByFolder.find(currentFolder.toStdString());
        return found == userKicksByFolder.end() ? none : found->second;
    }
    case Tab::allKicks:
        break;
    }
    return allKicks;
}

// Steps through the kicks of the open tab and folder, skipping folder rows. Running off either end
// lands on the opposite end, whatever the step: in a list of 5, index 3 with delta 3 gives 6 and
// so index 0. If the current kick is not in view, a step forward starts at the first kick and a
// step back at the last. An empty view gives an empty string.
juce::String PresetBrowserPopup::getAdjacentKick(const juce::File& current, int delta) const
{
    const auto& visible = kicksInView();
    if (visible.empty())
        return {};

    const auto id = FavouritesStore::kickId(current);
    const int count = static_cast<int>(visible.size());
    for (int i = 0; i < count; ++i)
    {
        if (!PathBytes::same(visible[static_cast<size_t>(i)]->id, id))
            continue;
        int j = i + delta;
        if (j < 0)
            j = count - 1;
        else if (j >= count)
            j = 0;
        return visible[static_cast<size_t>(j)]->path;
    }
    return delta >= 0 ? visible.front()->path : visible.back()->path;
}

int PresetBrowserPopup::RowParts::count() const
{
    return (hasBackRow ? 1 : 0) + static_cast<int>(childFolders.size() + kicks.size());
}

// Describes the rows in their fixed order: the back row if a folder is open, then child folders,
// then kicks. buildRows, getRow and the row count all start from this, which keeps their numbering
// equal.
PresetBrowserPopup::RowParts PresetBrowserPopup::getRowParts() const
{
    static const std::vector<ChildFolder> noChildren;
    if (currentTab != Tab::user)
        return {false, noChildren, kicksInView()};

    const auto found = childFoldersByParent.find(currentFolder.toStdString());
    return {currentFolder.isNotEmpty(), found == childFoldersByParent.end() ? noChildren : found->second,
            kicksInView()};
}

// Its path is the parent of the open folder, so a press on it goes through setCurrentFolder like
// any folder row. From "A/B" it leads to "A".
PresetBrowserPopup::Row PresetBrowserPopup::backRow() const
{
    return {Row::backRow, {}, PathBytes::beforeLastSlash(currentFolder)};
}

std::vector<PresetBrowserPopup::Row> PresetBrowserPopup::buildRows() const
{
    const auto parts = getRowParts();
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(parts.count()));

    if (parts.hasBackRow)
        rows.push_back(backRow());
    for (const auto& child : parts.childFolders)
        rows.push_back(child.asRow());

    // Built in place: a kick row's two empty strings are most of what a long list costs.
    for (const auto* entry : parts.kicks)
        rows.emplace_back().kick = entry;
    return rows;
}

// Builds just the one row asked for, which spares mouse handling the cost of the whole list. Any
// index out of range, including the -1 of rowAt, gives nullopt.
std::optional<PresetBrowserPopup::Row> PresetBrowserPopup::getRow(int index) const
{
    const auto parts = getRowParts();
    if (index < 0 || index >= parts.count())
        return std::nullopt;
    if (parts.hasBackRow && index == 0)
        return backRow();

    // With a back row, 2 child folders and 3 kicks, index 4 becomes i = 3, which lies past the
    // folders and picks kicks[1].
    const auto i = static_cast<size_t>(parts.hasBackRow ? index - 1 : index);
    if (i < parts.childFolders.size())
        return parts.childFolders[i].asRow();
    Row row;
    row.kick = parts.kicks[i - parts.childFolders.size()];
    return row;
}

int PresetBrowserPopup::getRowCount() const
{
    return getRowParts().count();
}

// Moves the list by the least amount that shows the loaded kick in full, and leaves it alone if
// the row is already in view or not part of this tab and folder.
void PresetBrowserPopup::scrollToCurrentKick()
{
    if (!isVisible())
        return;

    const auto rows = buildRows();
    const auto found =
        std::find_if(rows.begin(), rows.end(),
                     [this](const Row& row)
                     { return row.kind == Row::kickRow && PathBytes::same(row.kick->id, currentKickId); });
    if (found == rows.end())
        return;

    // As an example with rows 30 pixels high and a list of 329: row 12 has its top at 360, and
    // from offset 0 its end at 390 is out of view, so the offset becomes 390 - 329 = 61.
    const int top = rowHeight * static_cast<int>(found - rows.begin());
    if (top < scrollOffset)
        scrollOffset = top;
    else if (scrollOffset + listBounds.getHeight() >= top + rowHeight)
        return;
    else
        scrollOffset = top + rowHeight - listBounds.getHeight();

    clampScroll();
    repaint();
}

// Keeps scrollOffset between 0 and the height that does not fit. If all rows fit, the inner
// maximum is 0 and the list returns to its top.
void PresetBrowserPopup::clampScroll()
{
    if (scrollOffset < 0)
        scrollOffset = 0;
    else
        scrollOffset = std::min(scrollOffset, std::max(0, getTotalRowsHeight() - listBounds.getHeight()));
}

// Opens a folder without checking that it exists; openFolder does that for paths from outside.
// Hovered rows are reset because their numbers belong to the old folder. The callback comes last,
// when the new state is complete.
void PresetBrowserPopup::setCurrentFolder(juce::String path)
{
    if (PathBytes::same(path, currentFolder))
        return;

    currentFolder = std::move(path);
    hoveredRow = hoveredStarRow = hoveredDeleteRow = -1;
    scrollOffset = 0;
    cancelFolderEdit();
    clampScroll();
    repaint();
    if (onFolderChanged)
        onFolderChanged();
}

// An empty path means the top. A path that is not in the folder list is ignored.
void PresetBrowserPopup::openFolder(const juce::String& path)
{
    if (path.isEmpty() || PathBytes::contains(folders, path))
        setCurrentFolder(path);
}

// Switches to the user tab from code and keeps the folder that was open there. Any delete question
// or half-typed folder name is dropped first.
void PresetBrowserPopup::showUserKicks()
{
    if (currentTab == Tab::user)
        return;

    openDeleteConfirm({}, {});
    cancelFolderEdit();
    currentTab = Tab::user;
    scrollOffset = 0;
    hoveredRow = hoveredStarRow = hoveredDeleteRow = -1;
    // Needs the new tab already set, and must come before clampScroll, because the button strip
    // makes the list 34 pixels shorter here.
    updateLayout();
    clampScroll();
    repaint();
    if (onFolderChanged)
        onFolderChanged();
}

// Reloads the favourites before anything is drawn, then covers the whole parent, so that a press
// outside the panel reaches this component and closes it. Tab and folder stay as they were.
void PresetBrowserPopup::show()
{
    if (favourites != nullptr)
        FavouritesStore::load(*favourites);
    if (auto* parent = getParentComponent())
        setBounds(0, 0, parent->getWidth(), parent->getHeight());
    // Must precede updateLayout, which shows the button strip only while the popup is visible, and
    // grabKeyboardFocus, which needs a component on screen.
    setVisible(true);
    updateLayout();
    clampScroll();
    toFront(true);
    grabKeyboardFocus();
    repaint();
}

void PresetBrowserPopup::close()
{
    openDeleteConfirm({}, {});
    // While the popup is still visible, cancelling an edit brings the two buttons back through
    // updateLayout. That is why they are hidden one by one further down.
    cancelFolderEdit();
    setVisible(false);
    addKicksButton.setVisible(false);
    newFolderButton.setVisible(false);
    folderNameEditor.setVisible(false);
}

//==============================================================================
// Layout

void PresetBrowserPopup::resized()
{
    updateLayout();
}

// Cuts the panel into tab bar, button strip and list, and decides which child components show. The
// list takes what is left, so its height depends on the tab. It reads currentTab,
// editingFolderName and isVisible, and has to run again when one of them changes.
void PresetBrowserPopup::updateLayout()
{
    panelBounds = panelArea;
    auto area = panelBounds.reduced(1);
    tabBounds = area.removeFromTop(tabBarHeight);

    const bool onUserTab = currentTab == Tab::user;
    if (onUserTab)
    {
        auto strip = area.removeFromBottom(buttonStripHeight).reduced(buttonStripInsetX, buttonStripInsetY);
        // The strip is 338 wide here, so the folder button gets 676 / 5 = 135 pixels, and after
        // the gap of 5 the other button keeps 198.
        newFolderBounds = strip.removeFromRight(strip.getWidth() * 2 / 5);
        strip.removeFromRight(buttonGap);
        addKicksBounds = strip;
        addKicksButton.setBounds(addKicksBounds);
        newFolderButton.setBounds(newFolderBounds);
        // While a name is typed, the editor takes the place of both buttons and the gap between
        // them.
        folderNameEditor.setBounds(addKicksBounds.getUnion(newFolderBounds));
    }
    else
    {
        addKicksBounds = {};
        newFolderBounds = {};
    }

    const bool showStrip = onUserTab && isVisible();
    addKicksButton.setVisible(showStrip && !editingFolderName);
    newFolderButton.setVisible(showStrip && !editingFolderName);
    folderNameEditor.setVisible(showStrip && editingFolderName);

    listBounds = area;
}

juce::Rectangle<int> PresetBrowserPopup::getTabBounds(int tab) const
{
    const int third = tabBounds.getWidth() / tabCount;
    const int x = tabBounds.getX() + third * tab;
    // The last tab takes the rounding remainder: 358 / 3 gives 119 for the first two and 120 for
    // the third, so no column of pixels is left without a tab.
    const int width = tab == tabCount - 1 ? tabBounds.getRight() - x : third;
    return {x, tabBounds.getY(), width, tabBounds.getHeight()};
}

// The result may lie partly or wholly outside the list for rows scrolled out of view. Painting
// clips to the list, and mouse code finds its row through rowAt first.
juce::Rectangle<int> PresetBrowserPopup::getRowBounds(int row) const
{
    return {listBounds.getX(), listBounds.getY() + rowHeight * row - scrollOffset, listBounds.getWidth(),
            rowHeight};
}

juce::Rectangle<int> PresetBrowserPopup::getRowStarBounds(int row) const
{
    return {listBounds.getRight() - starFromRight, getRowBounds(row).getY() + markInsetY, markSize, markSize};
}

juce::Rectangle<int> PresetBrowserPopup::getRowDeleteBounds(int row) const
{
    // An empty rectangle contains no point, so hit tests for the delete mark fail by themselves on
    // the other tabs.
    if (currentTab != Tab::user)
        return {};
    return {listBounds.getRight() - deleteFromRight, getRowBounds(row).getY() + markInsetY, markSize,
            markSize};
}

juce::Rectangle<int> PresetBrowserPopup::getRowKeyBounds(int row) const
{
    return {listBounds.getRight() - keyFromRight, getRowBounds(row).getY(), keyWidth, rowHeight};
}

bool PresetBrowserPopup::isScrollable() const
{
    return listBounds.getHeight() < getTotalRowsHeight();
}

juce::Rectangle<int> PresetBrowserPopup::getScrollbarHitBounds() const
{
    if (!isScrollable())
        return {};
    return {listBounds.getRight() - scrollStripWidth, listBounds.getY(), scrollStripWidth,
            listBounds.getHeight()};
}

juce::Rectangle<int> PresetBrowserPopup::getScrollTrackBounds() const
{
    if (!isScrollable())
        return {};
    const int w = scrollbarHovered || draggingScrollbar ? scrollTrackHoverWidth : scrollTrackIdleWidth;
    return {listBounds.getRight() - w - scrollTrackInsetRight, listBounds.getY() + scrollTrackInsetY, w,
            listBounds.getHeight() - 2 * scrollTrackInsetY};
}

// The thumb's share of the track equals the visible share of the rows, but never falls below 24
// pixels. With 3290 pixels of rows in a list of 329, the track is 321 high and the thumb 32. At
// the largest offset, 2961, it has moved by 321 - 32 = 289 and touches the end of the track.
juce::Rectangle<int> PresetBrowserPopup::getScrollThumbBounds() const
{
    const auto track = getScrollTrackBounds();
    if (track.isEmpty())
        return {};

    const double total = getTotalRowsHeight();
    const double visible = listBounds.getHeight();
    const int thumbHeight =
        std::max(minimumThumbHeight, juce::roundToInt(visible / total * track.getHeight()));
    const int top = track.getY() + juce::roundToInt(scrollOffset / std::max(1.0, total - visible) *
                                                    (track.getHeight() - thumbHeight));
    return {track.getX(), top, track.getWidth(), thumbHeight};
}

// Empty unless a delete is being confirmed, and the button bounds derived from it are then empty
// too. In the fixed panel the dialog is 336 by 148 at (32, 274).
juce::Rectangle<int> PresetBrowserPopup::getConfirmDialogBounds() const
{
    if (!isConfirmingDelete())
        return {};
    const int w = panelBounds.getWidth() - confirmInsetX;
    return {panelBounds.getX() + panelBounds.getWidth() / 2 - w / 2,
            panelBounds.getY() + panelBounds.getHeight() / 2 - confirmHalfHeight, w, confirmHeight};
}

juce::Rectangle<int> PresetBrowserPopup::getCancelButtonBounds() const
{
    const auto d = getConfirmDialogBounds();
    if (d.isEmpty())
        return {};
    const int iw = std::max(0, d.getWidth() - 2 * confirmPadding);
    const int ih = std::max(0, d.getHeight() - 2 * confirmPadding);
    const int bh = std::min(ih, confirmButtonHeight);
    // The inner width of 304 less the gap of 10 gives two buttons of 147. CANCEL starts at x = 48
    // and REMOVE at 205.
    const int bw = std::min(iw, (iw - confirmButtonGap) / 2);
    return {d.getX() + confirmPadding, d.getY() + confirmPadding + ih - bh, bw, bh};
}

juce::Rectangle<int> PresetBrowserPopup::getRemoveButtonBounds() const
{
    const auto d = getConfirmDialogBounds();
    if (d.isEmpty())
        return {};
    const auto cancel = getCancelButtonBounds();
    const int iw = std::max(0, d.getWidth() - 2 * confirmPadding);
    return cancel.withX(d.getX() + confirmPadding + iw - cancel.getWidth());
}

int PresetBrowserPopup::tabAt(juce::Point<int> position) const
{
    for (int tab = 0; tab < tabCount; ++tab)
        if (getTabBounds(tab).contains(position))
            return tab;
    return -1;
}

int PresetBrowserPopup::rowAt(juce::Point<int> position) const
{
    // This test must come before the division: a point just above the list gives a small negative
    // number, which integer division would turn into row 0.
    if (!listBounds.contains(position))
        return -1;
    const int row = (position.y + scrollOffset - listBounds.getY()) / rowHeight;
    return row < getRowCount() ? row : -1;
}

// A kick can be dropped on the back row, which means the parent folder, or on a child folder.
// folderOut is written only when the result is true.
bool PresetBrowserPopup::folderDropTargetAt(int row, juce::String& folderOut) const
{
    const auto target = getRow(row);
    if (!target || target->kind == Row::kickRow || PathBytes::same(target->path, currentFolder))
        return false;
    folderOut = target->path;
    return true;
}

//==============================================================================
// Painting

void PresetBrowserPopup::paint(juce::Graphics& g)
{
    if (panelBounds.isEmpty())
        return;

    // Everything is clipped to the panel, so the veil and rows cannot spill over its edges. The
    // dialog is painted last because it has to cover the tabs, list and scrollbar.
    juce::Graphics::ScopedSaveState clipped(g);
    g.reduceClipRegion(panelBounds);

    // Half a pixel inwards puts the one pixel outline on whole pixels, which keeps it sharp.
    const auto panel = panelBounds.toFloat().reduced(0.5f);
    g.setColour(Palette::panelFill.colour());
    g.fillRoundedRectangle(panel, 7.0f);
    g.setColour(Palette::outline.colour());
    g.drawRoundedRectangle(panel, 7.0f, 1.0f);

    paintTabs(g);
    paintList(g);
    paintScrollbar(g);
    paintDeleteConfirm(g);
}

void PresetBrowserPopup::paintTabs(juce::Graphics& g)
{
    const auto font = Fonts::semiBold(tabFontHeight).withExtraKerningFactor(tabKerning);
    for (int t = 0; t < tabCount; ++t)
    {
        const auto area = getTabBounds(t);
        const bool isCurrent = t == static_cast<int>(currentTab);
        if (isCurrent)
        {
            g.setColour(Palette::accent.colour());
            g.fillRect(area.getX() + 10, area.getBottom() - 2, area.getWidth() - 20, 2);
        }
        else if (t == hoveredTab)
        {
            g.setColour(white(tabHoverAlpha));
            g.fillRect(area);
        }

        const auto textColour = isCurrent ? Palette::text.colour() : Palette::mutedText.colour();
        g.setFont(font);
        if (t == static_cast<int>(Tab::favourites))
        {
            // Star and text are centred as one group, where 18 is the star's 11 pixels plus a gap
            // of 7. A text of 82 pixels in the tab from 140 to 259 puts the star at 199 - 50 = 149
            // and the text at 167.
            const float textWidth = font.getStringWidthFloat(tabNames[t]);
            const float left =
                static_cast<float>(area.getX() + area.getWidth() / 2) - (textWidth + 18.0f) * 0.5f;
            drawStar(g, {left, static_cast<float>(area.getY() + area.getHeight() / 2) - 6.5f, 11.0f, 11.0f},
                     currentTab == Tab::favourites, false);
            g.setColour(textColour);
            g.drawText(tabNames[t],
                       juce::Rectangle<int>(juce::roundToInt(left + 18.0f), area.getY(),
                                            juce::roundToInt(textWidth), area.getHeight()),
                       juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour(textColour);
            g.drawText(tabNames[t], area, juce::Justification::centred, true);
        }
    }

    g.setColour(Palette::brightDivider());
    g.drawLine(static_cast<float>(tabBounds.getX() + 6), static_cast<float>(tabBounds.getBottom()),
               static_cast<float>(tabBounds.getRight() - 6), static_cast<float>(tabBounds.getBottom()), 1.0f);
}

void PresetBrowserPopup::paintList(juce::Graphics& g)
{
    const auto rows = buildRows();
    // The back row counts as a row, so an open folder without content shows BACK instead of this
    // message.
    if (rows.empty())
    {
        g.setColour(Palette::mutedText.colour());
        g.setFont(Fonts::regular(emptyMessageFontHeight));
        g.drawFittedText(emptyListMessages[static_cast<int>(currentTab)], listBounds.reduced(26, 10),
                         juce::Justification::centred, 3, 0.0f);
        return;
    }

    juce::Graphics::ScopedSaveState clipped(g);
    g.reduceClipRegion(listBounds);

    const int lastRow = static_cast<int>(rows.size()) - 1;
    const int first = std::max(0, scrollOffset / rowHeight);
    // Includes a row that is only partly in view. If a row starts exactly at the lower edge it is
    // counted as well, and the clip region hides it.
    const int last = std::min((scrollOffset + listBounds.getHeight()) / rowHeight, lastRow);
    for (int i = first; i <= last; ++i)
    {
        const auto& row = rows[static_cast<size_t>(i)];
        const auto r = getRowBounds(i);
        const bool isDrop = i == dropTargetRow;
        switch (row.kind)
        {
        case Row::backRow:
            paintBackRow(g, r, i, isDrop);
            break;
        case Row::folderRow:
            paintFolderRow(g, row, r, i, isDrop);
            break;
        case Row::kickRow:
            paintKickRow(g, *row.kick, r, i);
            break;
        }

        if (i != lastRow)
        {
            g.setColour(Palette::divider.colour().withAlpha(separatorAlpha));
            g.drawLine(static_cast<float>(r.getX() + 13), static_cast<float>(r.getBottom()),
                       static_cast<float>(r.getRight() - 13), static_cast<float>(r.getBottom()), 1.0f);
        }
    }
}

namespace
{
// The drop highlight replaces the hover tint instead of being laid over it, so a row never shows
// both.
void paintFolderRowBackground(juce::Graphics& g, juce::Rectangle<int> r, bool hovered, bool isDrop)
{
    if (hovered && !isDrop)
    {
        g.setColour(white(rowHoverAlpha));
        g.fillRect(r);
    }
    if (isDrop)
    {
        g.setColour(Palette::accent.colour().withAlpha(dropTargetAlpha));
        g.fillRect(r);
        g.setColour(Palette::accent.colour());
        g.drawRect(r, 1);
    }
}
} // namespace

void PresetBrowserPopup::paintBackRow(juce::Graphics& g, juce::Rectangle<int> r, int index, bool isDrop)
{
    paintFolderRowBackground(g, r, index == hoveredRow, isDrop);

    g.setColour(Palette::mutedText.colour());
    const float ax = static_cast<float>(r.getX() + 17);
    const float cy = static_cast<float>(r.getY() + r.getHeight() / 2);
    g.drawLine(ax + 4.0f, cy - 4.0f, ax, cy, chevronThickness);
    g.drawLine(ax, cy, ax + 4.0f, cy + 4.0f, chevronThickness);

    const int inner = std::max(0, r.getWidth() - 26);
    const int m = std::min(16, inner);
    g.setFont(Fonts::regular(nameFontHeight));
    g.drawText("BACK", juce::Rectangle<int>(r.getX() + 13 + m, r.getY(), inner - m, r.getHeight()),
               juce::Justification::centredLeft, true);
}

void PresetBrowserPopup::paintFolderRow(juce::Graphics& g, const Row& row, juce::Rectangle<int> r, int index,
                                        bool isDrop)
{
    paintFolderRowBackground(g, r, index == hoveredRow, isDrop);

    g.setColour(Palette::mutedText.colour());
    const float gx = static_cast<float>(r.getX() + 13);
    const float gy = static_cast<float>(r.getY() + r.getHeight() / 2) - 4.5f;
    // The folder icon consists of two rectangles, a body of 11 by 7 and a tab half as wide on top.
    g.fillRect(juce::Rectangle<float>(gx, gy + 2.0f, 11.0f, 7.0f));
    g.fillRect(juce::Rectangle<float>(gx, gy, 5.5f, 2.0f));

    const int sx = listBounds.getRight() - starFromRight;
    // Held at least 6 pixels left of the chevron column, so the label's width below cannot become
    // negative in a narrow row.
    const int x = std::min(r.getX() + 13 + std::min(20, std::max(0, r.getWidth() - 26)), sx - 6);
    g.setColour(Palette::text.colour());
    g.setFont(Fonts::semiBold(nameFontHeight));
    g.drawText(row.label, juce::Rectangle<int>(x, r.getY(), sx - x - 6, r.getHeight()),
               juce::Justification::centredLeft, true);

    g.setColour(Palette::mutedText.colour());
    const float cx = static_cast<float>(sx + 8);
    const float cy = static_cast<float>(r.getY() + 14);
    g.drawLine(cx - 2.0f, cy - 4.0f, cx + 2.0f, cy, chevronThickness);
    g.drawLine(cx + 2.0f, cy, cx - 2.0f, cy + 4.0f, chevronThickness);

    // Only an empty folder offers the delete mark, the same condition that pressRow checks before
    // it reports a deletion.
    if (row.isEmptyFolder && index == hoveredRow)
        paintDeleteMark(g, getRowDeleteBounds(index), index);
}

void PresetBrowserPopup::paintKickRow(juce::Graphics& g, const KickEntry& entry, juce::Rectangle<int> r,
                                      int index)
{
    const bool current = PathBytes::same(entry.id, currentKickId);
    // The loaded kick's tint wins over the hover tint.
    if (current)
    {
        g.setColour(Palette::accent.colour().withAlpha(loadedRowAlpha));
        g.fillRect(r);
    }
    else if (index == hoveredRow)
    {
        g.setColour(white(rowHoverAlpha));
        g.fillRect(r);
    }

    const auto nameColour = current ? Palette::accent.colour() : Palette::text.colour();
    const int sx = listBounds.getRight() - starFromRight;
    const int x = std::min(r.getX() + 13, sx - 54);
    g.setColour(nameColour);
    g.setFont(Fonts::regular(nameFontHeight));
    // The name ends 54 pixels before the star, at x = 295, which leaves 6 pixels before the key
    // column.
    g.drawText(entry.displayName, juce::Rectangle<int>(x, r.getY(), sx - x - 54, r.getHeight()),
               juce::Justification::centredLeft, true);

    KeyResult key;
    // The key is drawn only if the cache has an answer and that answer is valid. It keeps the
    // colour set for the name, so the loaded kick's key is in the accent colour too.
    if (keyCache != nullptr && keyCache->lookup(entry.path, key) && key.valid)
    {
        g.setFont(Fonts::semiBold(keyFontHeight));
        g.drawText(key.approx ? "~" + key.noteName() : key.noteName(), getRowKeyBounds(index),
                   juce::Justification::centredRight, false);
    }

    drawStar(g, getRowStarBounds(index).toFloat(), isFavourite(entry), index == hoveredStarRow);

    if (entry.isUserKick && currentTab == Tab::user && index == hoveredRow)
        paintDeleteMark(g, getRowDeleteBounds(index), index);
}

void PresetBrowserPopup::paintDeleteMark(juce::Graphics& g, juce::Rectangle<int> area, int index)
{
    const bool hovered = index == hoveredDeleteRow;
    g.setColour(hovered ? Palette::accent.colour() : Palette::mutedText.colour().withAlpha(idleMarkAlpha));
    const float thickness = hovered ? 1.8f : 1.4f;
    const float x = static_cast<float>(area.getX());
    const float y = static_cast<float>(area.getY());
    g.drawLine(x + 4.0f, y + 4.0f, x + 13.0f, y + 13.0f, thickness);
    g.drawLine(x + 13.0f, y + 4.0f, x + 4.0f, y + 13.0f, thickness);
}

void PresetBrowserPopup::paintScrollbar(juce::Graphics& g)
{
    const auto track = getScrollTrackBounds();
    if (track.isEmpty())
        return;

    // Half the track's width rounds the ends into semicircles, both at 4 and at 6 pixels.
    const float corner = static_cast<float>(track.getWidth()) * 0.5f;
    g.setColour(Palette::divider.colour().brighter(0.25f));
    g.fillRoundedRectangle(track.toFloat(), corner);

    const auto alpha = draggingScrollbar  ? thumbDraggedAlpha
                       : scrollbarHovered ? thumbHoveredAlpha
                                          : thumbIdleAlpha;
    g.setColour(Palette::mutedText.colour().withAlpha(alpha));
    g.fillRoundedRectangle(getScrollThumbBounds().toFloat(), corner);
}

void PresetBrowserPopup::paintDeleteConfirm(juce::Graphics& g)
{
    const auto dialog = getConfirmDialogBounds();
    if (dialog.isEmpty())
        return;

    g.setColour(juce::Colours::black.withAlpha(veilAlpha));
    g.fillRect(panelBounds);

    g.setColour(Palette::panelFill.colour().brighter(0.1f));
    g.fillRoundedRectangle(dialog.toFloat(), 8.0f);
    g.setColour(Palette::accent.colour().withAlpha(confirmOutlineAlpha));
    g.drawRoundedRectangle(dialog.toFloat(), 8.0f, 1.3f);

    auto textArea = dialog.reduced(confirmPadding);
    textArea.removeFromBottom(confirmButtonsReserve);

    g.setFont(Fonts::semiBold(nameFontHeight));
    g.setColour(Palette::text.colour());
    g.drawFittedText("Are you sure you want to remove this sample from your ZUB library?",
                     textArea.removeFromTop(confirmMessageHeight), juce::Justification::centredTop, 2, 0.0f);

    textArea.removeFromTop(confirmNameGap);
    g.setColour(Palette::accent.colour());
    g.drawText(deleteConfirmName, textArea.removeFromTop(confirmNameHeight), juce::Justification::centred,
               true);

    paintConfirmButton(g, getCancelButtonBounds(), "CANCEL", false, deleteConfirmHover == 0);
    paintConfirmButton(g, getRemoveButtonBounds(), "REMOVE", true, deleteConfirmHover == 1);
}

void PresetBrowserPopup::paintConfirmButton(juce::Graphics& g, juce::Rectangle<int> area,
                                            const juce::String& text, bool primary, bool highlighted)
{
    if (primary)
        g.setColour(Palette::accent.colour().withAlpha(highlighted ? juce::uint8(0xff) : idleRemoveAlpha));
    else
        g.setColour(highlighted ? Palette::outline.colour().brighter(0.25f) : Palette::outline.colour());
    g.fillRoundedRectangle(area.toFloat(), 6.0f);

    g.setColour(primary ? Palette::textOnAccent.colour() : Palette::text.colour());
    g.setFont(Fonts::semiBold(confirmButtonFontHeight).withExtraKerningFactor(confirmButtonKerning));
    g.drawText(text, area, juce::Justification::centred, true);
}

//==============================================================================
// Interaction

void PresetBrowserPopup::mouseMove(const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    // While the dialog is open only its buttons react: 0 stands for CANCEL, 1 for REMOVE and -1
    // for neither. The rows behind the veil keep their last hover state.
    if (isConfirmingDelete())
    {
        const int h = getCancelButtonBounds().contains(position)   ? 0
                      : getRemoveButtonBounds().contains(position) ? 1
                                                                   : -1;
        if (h != deleteConfirmHover)
        {
            deleteConfirmHover = h;
            repaint();
        }
        return;
    }

    const bool strip = getScrollbarHitBounds().contains(position);
    const int tab = tabAt(position);
    int row = -1, star = -1, del = -1;
    // Tabs and scroll strip come before rows, so a row is not lit while the mouse is on the bar at
    // its right end.
    if (tab < 0 && !strip)
    {
        row = rowAt(position);
        if (row >= 0)
        {
            star = getRowStarBounds(row).contains(position) ? row : -1;
            del = getRowDeleteBounds(row).contains(position) ? row : -1;
        }
    }

    // Mouse moves arrive in quick succession, so the popup is repainted only when something under
    // the mouse has changed.
    if (tab != hoveredTab || row != hoveredRow || star != hoveredStarRow || del != hoveredDeleteRow ||
        strip != scrollbarHovered)
    {
        hoveredTab = tab;
        hoveredRow = row;
        hoveredStarRow = star;
        hoveredDeleteRow = del;
        scrollbarHovered = strip;
        repaint();
    }
}

void PresetBrowserPopup::mouseExit(const juce::MouseEvent&)
{
    // A scrollbar drag goes on outside the popup, so the thumb stays lit until mouseUp works out
    // the hover state again.
    if (draggingScrollbar)
        return;

    const bool hadDropTarget = std::exchange(dropTargetRow, -1) >= 0;
    if (hadDropTarget || hoveredTab >= 0 || hoveredRow >= 0 || hoveredStarRow >= 0 || scrollbarHovered)
    {
        hoveredTab = hoveredRow = hoveredStarRow = -1;
        scrollbarHovered = false;
        repaint();
    }
}

// Sends the press to the first area that claims it. The delete dialog comes first and so blocks
// everything behind it, and a press outside the panel closes the popup.
void PresetBrowserPopup::mouseDown(const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const bool secondClick = e.getNumberOfClicks() > 1;
    // Takes the kick of the previous press and clears it at once. A path is stored again only if
    // this press also lands on a kick, so it always belongs to the press directly before.
    const auto firstClickKick = std::exchange(lastPressedKickPath, {});
    secondClickAccepted = false;

    if (isConfirmingDelete())
        pressDeleteConfirm(position);
    else if (!panelBounds.contains(position))
        close();
    else if (getScrollbarHitBounds().contains(position))
        pressScrollbar(position);
    else if (const int tab = tabAt(position); tab >= 0)
        pressTab(tab);
    else
        pressRow(position, secondClick, firstClickKick);
}

void PresetBrowserPopup::pressDeleteConfirm(juce::Point<int> position)
{
    if (!canConfirmDelete())
        return;
    const bool remove = getRemoveButtonBounds().contains(position);
    // The file has to be taken before the next step, which clears the path. The callback then runs
    // with the dialog already closed. A press anywhere other than REMOVE counts as cancel.
    const auto kick = PathBytes::fileAt(deleteConfirmPath);
    openDeleteConfirm({}, {});
    if (remove && onRemoveKick)
        onRemoveKick(kick);
}

void PresetBrowserPopup::pressScrollbar(juce::Point<int> position)
{
    const auto thumb = getScrollThumbBounds();
    if (thumb.contains(position))
    {
        // Remembers where the thumb was grabbed so that it does not jump: grabbed at 310 with its
        // top at 300, it keeps 10, and a drag to 350 puts the top at 340.
        scrollbarDragOffset = position.y - thumb.getY();
    }
    else
    {
        // A press on the bare track centres the thumb under the mouse, and the drag carries on
        // from there.
        scrollbarDragOffset = thumb.getHeight() / 2;
        scrollToThumbPosition(position.y - thumb.getHeight() / 2);
    }
    draggingScrollbar = true;
    repaint();
}

void PresetBrowserPopup::pressTab(int tab)
{
    if (tab == static_cast<int>(currentTab))
        return;
    currentTab = static_cast<Tab>(tab);
    scrollOffset = 0;
    hoveredRow = hoveredStarRow = -1;
    updateLayout();
    repaint();
    if (onFavouritesChanged)
        onFavouritesChanged();
}

void PresetBrowserPopup::pressRow(juce::Point<int> position, bool secondClick,
                                  const juce::String& firstClickKick)
{
    const int index = rowAt(position);
    const auto row = getRow(index);
    if (!row)
        return;

    // The first press may have changed the list, for example by opening a folder, so the second
    // could hit a different row in the same place. It counts only on the kick that the first press
    // chose. Clearing pressedRow also stops it from starting a drag.
    if (secondClick && (row->kind != Row::kickRow || !PathBytes::same(row->kick->path, firstClickKick)))
    {
        pressedRow = -1;
        return;
    }

    pressedRow = index;
    pressPosition = position;

    if (row->kind == Row::kickRow)
    {
        pressKickRow(*row->kick, index, position, secondClick);
    }
    else if (row->kind == Row::folderRow && row->isEmptyFolder &&
             getRowDeleteBounds(index).contains(position))
    {
        if (onDeleteFolder)
            onDeleteFolder(row->path);
    }
    else
    {
        // Serves both folder rows and the back row, since each carries the path it leads to.
        setCurrentFolder(row->path);
    }
}

// Decides between the delete mark, the star and the rest of the row, in that order. The kick is
// chosen on the press itself, so a later double-click has only to close the popup.
void PresetBrowserPopup::pressKickRow(const KickEntry& kick, int index, juce::Point<int> position,
                                      bool secondClick)
{
    if (kick.isUserKick && currentTab == Tab::user && getRowDeleteBounds(index).contains(position))
    {
        // Returns without storing the path, so a second press on the same mark does not pass as a
        // double-click on the kick.
        openDeleteConfirm(kick.path, kick.displayName);
        return;
    }

    // Callbacks may hand over a new kick list, so nothing below them touches the entry again.
    lastPressedKickPath = kick.path;
    secondClickAccepted = secondClick;
    if (getRowStarBounds(index).contains(position))
    {
        if (favourites != nullptr)
            FavouritesStore::toggle(*favourites, kick.id);
        // On the favourites tab, removing a star also removes the row, which can leave the offset
        // beyond the new end.
        clampScroll();
        repaint();
        if (onFavouritesChanged)
            onFavouritesChanged();
    }
    else if (onKickChosen)
    {
        onKickChosen(PathBytes::fileAt(kick.path));
    }
}

void PresetBrowserPopup::mouseDrag(const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (draggingScrollbar)
    {
        scrollToThumbPosition(position.y - scrollbarDragOffset);
        repaint();
        return;
    }

    // Only the user tab has folders to drop on, so no other tab starts a drag.
    if (currentTab != Tab::user || isConfirmingDelete() || editingFolderName)
        return;

    if (draggedKickPath.isEmpty())
    {
        if (pressedRow < 0 || position.getDistanceFrom(pressPosition) < dragThreshold)
            return;
        // The row is looked up anew because the press has already called out, and the list may
        // have changed since. From here on the path is kept, not the row number, so a later change
        // of the list cannot swap the dragged kick.
        const auto pressed = getRow(pressedRow);
        if (!pressed || pressed->kind != Row::kickRow || !pressed->kick->isUserKick)
            return;
        draggedKickPath = pressed->kick->path;
    }

    const int target = rowAt(position);
    juce::String folder;
    const int dropRow = folderDropTargetAt(target, folder) ? target : -1;
    if (dropRow != dropTargetRow)
    {
        dropTargetRow = dropRow;
        repaint();
    }
}

void PresetBrowserPopup::mouseUp(const juce::MouseEvent& e)
{
    if (draggingScrollbar)
    {
        draggingScrollbar = false;
        scrollbarHovered = getScrollbarHitBounds().contains(e.getPosition());
        repaint();
        return;
    }

    // Clears the drag state before any callback runs. The path is empty if the press never became
    // a drag.
    const auto path = std::exchange(draggedKickPath, {});
    dropTargetRow = -1;
    pressedRow = -1;
    if (path.isEmpty())
        return;

    juce::String folder;
    // The target is worked out again from the point of release rather than taken from the last
    // highlighted row.
    const bool dropped = folderDropTargetAt(rowAt(e.getPosition()), folder);
    repaint();
    if (dropped && onMoveKickToFolder)
        onMoveKickToFolder(PathBytes::fileAt(path), folder);
}

// Closes the popup after a double-click on a kick, which its presses have already chosen. The flag
// shows that both presses hit the same kick. Two quick presses on a star just toggle it twice.
void PresetBrowserPopup::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!std::exchange(secondClickAccepted, false) || isConfirmingDelete())
        return;

    const auto position = e.getPosition();
    const int index = rowAt(position);
    const auto row = getRow(index);
    if (!row || getRowStarBounds(index).contains(position) || row->kind != Row::kickRow)
        return;
    close();
}

void PresetBrowserPopup::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!listBounds.contains(e.getPosition()))
        return;
    // A positive deltaY moves the view towards the top.
    scrollOffset -= juce::roundToInt(wheel.deltaY * wheelPixelsPerUnit);
    clampScroll();
    repaint();
}

// The reverse of getScrollThumbBounds: it turns a wanted thumb top into a scroll offset. With 3290
// pixels of rows in a list of 329, the track starts at 205 and the thumb can travel 289, so a top
// of 349 gives 144 / 289 of 2961, or 1475. Positions beyond the ends are limited to them.
void PresetBrowserPopup::scrollToThumbPosition(int thumbTop)
{
    const auto track = getScrollTrackBounds();
    const auto thumb = getScrollThumbBounds();
    // Without room for the thumb to travel, the division below would be by zero.
    if (track.getWidth() < 1 || track.getHeight() < 1 || thumb.getWidth() < 1 || thumb.getHeight() < 1 ||
        track.getHeight() - thumb.getHeight() < 1)
        return;

    const double f = juce::jlimit(0.0, 1.0,
                                  static_cast<double>(thumbTop - track.getY()) /
                                      static_cast<double>(track.getHeight() - thumb.getHeight()));
    scrollOffset = juce::roundToInt((getTotalRowsHeight() - listBounds.getHeight()) * f);
    clampScroll();
}

// Handles Escape without Shift, Ctrl or Alt and leaves other keys to the rest of the window. The
// first press closes an open delete dialog, the next one the popup.
bool PresetBrowserPopup::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() ||
        mods.isAltDown())
        return false;

    if (isConfirmingDelete())
        openDeleteConfirm({}, {});
    else
        close();
    return true;
}

// Opens the dialog for a path, or closes it when the path is empty. Both ways reset the hover
// state and restart the guard time.
void PresetBrowserPopup::openDeleteConfirm(const juce::String& path, const juce::String& name)
{
    deleteConfirmPath = path;
    deleteConfirmName = name;
    deleteConfirmHover = -1;
    deleteConfirmOpenedMs = clock();
    // The button is a child component and receives its own clicks, past the dialog check in
    // mouseDown, so it is disabled while the question is open.
    addKicksButton.setEnabled(path.isEmpty());
    repaint();
}

bool PresetBrowserPopup::canConfirmDelete() const
{
    // The unsigned difference stays right when the millisecond counter wraps: opened at 0xffffff00
    // and pressed at 0x000000d0 gives 464, which is past the guard of 450.
    return isConfirmingDelete() && clock() - deleteConfirmOpenedMs >= confirmGuardMs;
}

void PresetBrowserPopup::startFolderEdit()
{
    // Set before updateLayout, which shows the editor because of it. The editor can take the focus
    // only once it is visible.
    editingFolderName = true;
    folderNameEditor.setText({}, juce::dontSendNotification);
    updateLayout();
    folderNameEditor.grabKeyboardFocus();
    repaint();
}

// Ends the editing of a name, both when it is abandoned and when commitNewFolder has finished with
// it. Does nothing if no name is being edited, so callers need not check.
void PresetBrowserPopup::cancelFolderEdit()
{
    if (!editingFolderName)
        return;
    // Must be cleared before updateLayout hides the editor, because the loss of focus would
    // otherwise call this method again.
    editingFolderName = false;
    folderNameEditor.setText({}, juce::dontSendNotification);
    updateLayout();
    if (isVisible())
        grabKeyboardFocus();
    repaint();
}

// Drops characters that a folder name may not hold, then leading dots and outer spaces: "..My:
// Kick?" becomes "My Kick". The result can be empty.
juce::String PresetBrowserPopup::cleanFolderName(const juce::String& name)
{
    juce::String kept;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (!isControlCharacter(c) && !forbiddenNameCharacters.containsChar(c))
            kept += juce::String::charToString(c);
    }
    // Cutting to the maximum length can leave a space at the new end, hence the second trim.
    return kept.trimCharactersAtStart(".").trim().substring(0, maxFolderNameLength).trimEnd();
}

void PresetBrowserPopup::commitNewFolder()
{
    const auto name = folderNameEditor.getText().trim();
    if (name.isEmpty())
    {
        cancelFolderEdit();
        return;
    }

    const auto cleaned = cleanFolderName(name);
    // A name that had to be changed is not used straight away. The editor shows the cleaned text,
    // and the user accepts it with another Return.
    if (cleaned != name)
    {
        folderNameEditor.setText(cleaned, juce::dontSendNotification);
        folderNameEditor.moveCaretToEnd();
        return;
    }

    // The library never lists this folder at the top, so a kick moved into it would vanish.
    if (currentFolder.isEmpty() && name.equalsIgnoreCase(reservedFolderName))
        return;

    // Built before the edit ends, as cancelFolderEdit clears the editor's text. A folder that
    // already exists is simply opened instead of being created again.
    const auto path = PathBytes::joined(currentFolder, name);
    cancelFolderEdit();
    if (PathBytes::contains(folders, path))
        setCurrentFolder(path);
    else if (onCreateFolder)
        onCreateFolder(path);
}

// The buttons and the editor store their colours, so they need this call after a change of
// orv::darkMode. The painted parts read the palette at each repaint.
void PresetBrowserPopup::applyTheme()
{
    for (auto* button : {&addKicksButton, &newFolderButton})
    {
        button->setColour(juce::TextButton::buttonColourId, Palette::outline.colour());
        button->setColour(juce::TextButton::textColourOffId, Palette::text.colour());
    }

    const auto accent = Palette::accent.colour();
    folderNameEditor.setColour(juce::TextEditor::backgroundColourId, Palette::outline.colour());
    folderNameEditor.setColour(juce::TextEditor::textColourId, Palette::text.colour());
    folderNameEditor.setColour(juce::TextEditor::highlightColourId, accent.withAlpha(selectionAlpha));
    folderNameEditor.setColour(juce::TextEditor::outlineColourId, accent);
    folderNameEditor.setColour(juce::TextEditor::focusedOutlineColourId, accent);
    folderNameEditor.setColour(juce::CaretComponent::caretColourId, accent);
    repaint();
}

//==============================================================================
// Tooltips

juce::String PresetBrowserPopup::getTooltip()
{
    return getTooltipAt(getMouseXYRelative());
}

// Takes the position as an argument, so the text does not depend on where the mouse really is. An
// empty string means no tooltip, as for any point while the delete dialog is open.
juce::String PresetBrowserPopup::getTooltipAt(juce::Point<int> position) const
{
    if (isConfirmingDelete() || !panelBounds.contains(position))
        return {};

    static const char* const tabTips[] = {
        "Every kick that came with ZUB", "The kicks you have starred",
        "Kicks you have added yourself. Drop wav or aiff files anywhere on ZUB to add more."};
    if (const int tab = tabAt(position); tab >= 0)
        return tabTips[tab];

    if (getScrollbarHitBounds().contains(position))
        return "Drag to scroll, or click anywhere on the bar to jump straight there";

    const int index = rowAt(position);
    const auto row = getRow(index);
    if (!row)
        return {};

    if (row->kind == Row::backRow)
        return "Back to " + (row->path.isEmpty()
                                 ? juce::String("your kicks")
                                 : Utf8Text::displayable(PathBytes::afterLastSlash(row->path)));

    if (row->kind == Row::folderRow)
    {
        if (row->isEmptyFolder && getRowDeleteBounds(index).contains(position))
            return "Delete the empty folder " + row->label;
        return "Open " + row->label +
               (row->isEmptyFolder ? ". It is empty: add kicks to it from in here." : "");
    }

    const KickEntry& kick = *row->kick;
    if (kick.isUserKick && currentTab == Tab::user && getRowDeleteBounds(index).contains(position))
        return "Remove " + kick.displayName + " from your library. This deletes the file, so it asks first.";
    if (getRowStarBounds(index).contains(position))
        return isFavourite(kick) ? "Remove from favorites" : "Add to favorites";
    if (getRowKeyBounds(index).contains(position))
    {
        KeyResult key;
        if (keyCache != nullptr && keyCache->lookup(kick.path, key) && key.valid)
            return "This kick is in " + key.noteName() +
                   (key.approx ? ". The pitch moves, so it is an estimate." : "");
        return "No clear pitch could be found in this kick";
    }
    // The rest of the row shows the name of the file itself, which may differ from the display
    // name in the list.
    return Utf8Text::displayable(PathBytes::afterLastSlash(kick.path));
}
} // namespace orv
