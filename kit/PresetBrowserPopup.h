#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv
{
class KeyCache;

// The kick browser: an overlay over the whole window panel that lists the kicks the window hands it
// under ALL KICKS, FAVORITES and USER (one user folder at a time). It reports every user action through
// its callbacks and changes no file itself; the only engine state it touches is the favourites list.
// Message thread only.
class PresetBrowserPopup : public juce::Component, public juce::TooltipClient
{
public:
    // One kick as the window hands it over.
    struct KickEntry
    {
        juce::String path;
        juce::String displayName;
        juce::String id;
        bool isUserKick = false;
        juce::String folder;
    };

    enum class Tab : int
    {
        allKicks = 0,
        favourites = 1,
        user = 2
    };

    // One line of the list. Rows are never stored: kick points into the entries of the last setKickList.
    struct Row
    {
        enum Kind : int
        {
            backRow = 0,
            folderRow = 1,
            kickRow = 2
        };

        Kind kind = kickRow;
        juce::String label;
        juce::String path;
        const KickEntry* kick = nullptr;
        bool isEmptyFolder = false;
    };

    static constexpr int rowHeight = 30;

    // Longest new folder name, in characters: 63 characters of up to four UTF-8 bytes each stay
    // within the file systems' 255-byte limit for one name.
    static constexpr int maxFolderNameLength = 63;

    // Both must outlive the browser.
    PresetBrowserPopup(juce::StringArray* favourites, KeyCache* keyCache);
    ~PresetBrowserPopup() override;

    std::function<void(juce::File)> onKickChosen;
    std::function<void()> onFavouritesChanged;
    std::function<void(juce::String)> onAddKicks;
    std::function<void(juce::File)> onRemoveKick;
    std::function<void(juce::String)> onCreateFolder;
    std::function<void(juce::String)> onDeleteFolder;
    std::function<void()> onFolderChanged;
    std::function<void(juce::File, juce::String)> onMoveKickToFolder;

    void setKickList(std::vector<KickEntry> newKicks, juce::StringArray newFolders);
    void setCurrentKick(const juce::File& kick);
    std::vector<const KickEntry*> getVisibleKicks() const;
    juce::String getAdjacentKick(const juce::File& current, int delta) const;
    void scrollToCurrentKick();
    void show();
    void close();
    void setCurrentFolder(juce::String path);
    void openFolder(const juce::String& path);
    void showUserKicks();
    bool isConfirmingDelete() const { return deleteConfirmPath.isNotEmpty(); }
    std::vector<Row> buildRows() const;
    void clampScroll();
    void updateLayout();
    void applyTheme();

    Tab getCurrentTab() const { return currentTab; }
    juce::String getCurrentFolder() const { return currentFolder; }
    int getScrollOffset() const { return scrollOffset; }
    bool isEditingFolderName() const { return editingFolderName; }

    // The millisecond counter behind the delete confirmation's guard; tests put in their own.
    void setClock(std::function<juce::uint32()> newClock);

    // Geometry, in the browser's own coordinates.
    juce::Rectangle<int> getPanelBounds() const { return panelBounds; }
    juce::Rectangle<int> getTabBarBounds() const { return tabBounds; }
    juce::Rectangle<int> getListBounds() const { return listBounds; }
    juce::Rectangle<int> getAddKicksBounds() const { return addKicksBounds; }
    juce::Rectangle<int> getNewFolderBounds() const { return newFolderBounds; }
    juce::Rectangle<int> getTabBounds(int tab) const;
    juce::Rectangle<int> getRowBounds(int row) const;
    juce::Rectangle<int> getRowStarBounds(int row) const;
    juce::Rectangle<int> getRowDeleteBounds(int row) const;
    juce::Rectangle<int> getRowKeyBounds(int row) const;
    juce::Rectangle<int> getScrollbarHitBounds() const;
    juce::Rectangle<int> getScrollTrackBounds() const;
    juce::Rectangle<int> getScrollThumbBounds() const;
    juce::Rectangle<int> getConfirmDialogBounds() const;
    juce::Rectangle<int> getCancelButtonBounds() const;
    juce::Rectangle<int> getRemoveButtonBounds() const;
    int rowAt(juce::Point<int> position) const;
    bool folderDropTargetAt(int row, juce::String& folderOut) const;

    // The tooltip for a pointer at the given position; getTooltip asks it for the pointer's position.
    juce::String getTooltipAt(juce::Point<int> position) const;

    // The editor's Return: cleans an unusable name in place, else opens or reports the folder.
    void commitNewFolder();

    // The name with every character removed that cannot stand in a folder name, leading dots
    // dropped (such a folder would be hidden) and cut to maxFolderNameLength characters.
    static juce::String cleanFolderName(const juce::String& name);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    // A direct sub-folder of some folder, as its folder row shows it.
    struct ChildFolder
    {
        juce::String label;
        juce::String path;
        bool isEmpty = true;

        Row asRow() const { return {Row::folderRow, label, path, nullptr, isEmpty}; }
    };

    // What the rows of the current view are made of, in order: the back row when a folder is open,
    // its folder rows, then its kick rows. The row list, the row lookup and the row count all read it.
    struct RowParts
    {
        bool hasBackRow;
        const std::vector<ChildFolder>& childFolders;
        const std::vector<const KickEntry*>& kicks;

        int count() const;
    };

    void indexKickList();
    const std::vector<const KickEntry*>& kicksInView() const;
    const std::vector<const KickEntry*>& getFavouriteKicks() const;
    bool isFavourite(const KickEntry& entry) const;
    RowParts getRowParts() const;
    Row backRow() const;
    // One row, built without building the others; none outside the list.
    std::optional<Row> getRow(int index) const;
    int getRowCount() const;
    int getTotalRowsHeight() const { return rowHeight * getRowCount(); }
    int tabAt(juce::Point<int> position) const;
    bool isScrollable() const;
    void scrollToThumbPosition(int thumbTop);
    void openDeleteConfirm(const juce::String& path, const juce::String& name);
    bool canConfirmDelete() const;
    void startFolderEdit();
    void cancelFolderEdit();

    // The steps of mouseDown, in the order in which it tries them.
    void pressDeleteConfirm(juce::Point<int> position);
    void pressScrollbar(juce::Point<int> position);
    void pressTab(int tab);
    void pressRow(juce::Point<int> position, bool secondClick, const juce::String& firstClickKick);
    void pressKickRow(const KickEntry& kick, int index, juce::Point<int> position, bool secondClick);

    void paintTabs(juce::Graphics& g);
    void paintList(juce::Graphics& g);
    void paintBackRow(juce::Graphics& g, juce::Rectangle<int> r, int index, bool isDrop);
    void paintFolderRow(juce::Graphics& g, const Row& row, juce::Rectangle<int> r, int index, bool isDrop);
    void paintKickRow(juce::Graphics& g, const KickEntry& entry, juce::Rectangle<int> r, int index);
    void paintDeleteMark(juce::Graphics& g, juce::Rectangle<int> area, int index);
    void paintScrollbar(juce::Graphics& g);
    void paintDeleteConfirm(juce::Graphics& g);
    void paintConfirmButton(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                            bool primary, bool highlighted);

    juce::StringArray* favourites;
    KeyCache* keyCache;
    std::vector<KickEntry> kicks;
    Tab currentTab = Tab::allKicks;
    juce::StringArray folders;
    juce::String currentFolder;
    juce::TextButton addKicksButton{"+  ADD KICKS"};
    juce::TextButton newFolderButton{"+  NEW FOLDER"};
    juce::TextEditor folderNameEditor;
    bool editingFolderName = false;
    juce::String currentKickId;
    int scrollOffset = 0;

    bool draggingScrollbar = false;
    int scrollbarDragOffset = 0;
    bool scrollbarHovered = false;
    int pressedRow = -1;
    juce::Point<int> pressPosition;
    juce::String draggedKickPath;
    int dropTargetRow = -1;

    juce::Rectangle<int> panelBounds, tabBounds, listBounds, addKicksBounds, newFolderBounds;

    int hoveredRow = -1;
    int hoveredStarRow = -1;
    int hoveredDeleteRow = -1;
    int hoveredTab = -1;

    juce::String deleteConfirmPath;
    juce::String deleteConfirmName;
    int deleteConfirmHover = -1;
    juce::uint32 deleteConfirmOpenedMs = 0;

    // The second click of a double-click acts only on the kick row that its first click chose:
    // after a folder opened or a row vanished, it would land on another row of the new view.
    juce::String lastPressedKickPath;
    bool secondClickAccepted = false;

    std::function<juce::uint32()> clock;

    // Built once per setKickList, so rows cost no scan of the whole list. Keyed by the folders'
    // bytes: the framework's comparison finds names equal that differ in a stray byte.
    std::vector<const KickEntry*> allKicks;
    std::unordered_map<std::string, std::vector<ChildFolder>> childFoldersByParent;
    std::unordered_map<std::string, std::vector<const KickEntry*>> userKicksByFolder;

    // Rebuilt when the favourites list changes; the seen copy shares the list's string buffers, so a
    // change shows as a different buffer address without comparing any text.
    mutable juce::StringArray favouritesSeen;
    mutable std::unordered_set<std::string> favouriteIds;
    mutable std::vector<const KickEntry*> favouriteKicks;
    mutable bool favouriteKicksStale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowserPopup)
};
} // namespace orv
