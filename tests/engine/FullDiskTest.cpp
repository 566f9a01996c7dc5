// A user's kick is never lost or cut off on a full disk or on another volume: each case runs on
// small file systems of its own.
#include "engine/DragFolder.h"
#include "engine/FavouritesStore.h"
#include "engine/KeyCache.h"
#include "engine/KickLibrary.h"
#include "support/SmallDisk.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double rate = 44100.0;
constexpr double kickSeconds = 1.0;
// Owner and group given to the trash folder in one case below, so that it belongs to someone other
// than the account running the test.
constexpr int nobodyId = 65534;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Compares all bytes, not only the size. A missing file loads as an empty block, so it matches
// only empty content, and the failure message then says that there is no such file.
testing::AssertionResult holds(const juce::File& file, const juce::MemoryBlock& content)
{
    if (contentOf(file) == content)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << file.getFullPathName() << " holds " << file.getSize() << " of " << content.getSize() << " bytes"
           << (file.existsAsFile() ? "" : " (no such file)");
}

// Returns the value of the "Path=" line in the trash's info file for that name, with its percent
// escapes decoded. The result is empty when the file or the line is missing.
juce::String trashInfoPath(const juce::File& trash, const juce::String& name)
{
    const auto text = trash.getChildFile("info").getChildFile(name + ".trashinfo").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines(text))
        if (line.startsWith("Path="))
            return juce::URL::removeEscapeChars(line.fromFirstOccurrenceOf("=", false, false));
    return {};
}

class FullDiskTest : public testing::Test
{
protected:
    // setenv lasts for the whole process, so the value set by the trash test below would otherwise
    // still be there for a test that runs after it.
    void SetUp() override { unsetenv("XDG_DATA_HOME"); }

    // User Kicks/Far is a link onto the disk's folder "Kicks", as a user links in another drive.
    void linkFarFolderOnto(const juce::File& disk)
    {
        // The trash test calls this once for each new volume mounted at the same place. "Kicks"
        // has to be made each time, but a link from an earlier call still holds the right path and
        // is kept.
        ASSERT_TRUE(userKicks.createDirectory());
        ASSERT_TRUE(disk.getChildFile("Kicks").createDirectory());
        const auto far = userKicks.getChildFile("Far");
        if (!far.isSymbolicLink())
        {
            ASSERT_TRUE(disk.getChildFile("Kicks").createSymbolicLink(far, true));
        }
    }

    juce::File userKicks = getUserKicksFolder();
};
} // namespace

TEST_F(FullDiskTest, AMoveOntoAFullDiskLeavesTheKickWhereItWas)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const SmallDisk disk(home().getChildFile("disk"));
    ASSERT_TRUE(disk.isMounted());
    linkFarFolderOnto(disk.folder);
    const auto kick = TestKicks::writeKick(userKicks.getChildFile("Kick.wav"), kickSeconds);
    const auto original = contentOf(kick);

    // Room for half the kick lets a copy begin but not finish, which is the moment when a move
    // could lose data.
    ASSERT_TRUE(disk.fillLeaving(original.getSize() / 2));
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(kick, "Far").isEmpty());
    EXPECT_TRUE(holds(kick, original));
    // Checked on the disk itself and not through the link: the failed copy must leave no partial
    // file behind.
    EXPECT_FALSE(disk.folder.getChildFile("Kicks/Kick.wav").exists());

    // The same move now has room to spare, so the refusal above came from the full disk and not
    // from the link or the name.
    ASSERT_TRUE(disk.fillLeaving(2 * original.getSize()));
    EXPECT_EQ(ZubAudioProcessor::moveUserKickToFolder(kick, "Far"),
              userKicks.getChildFile("Far/Kick.wav").getFullPathName());
    EXPECT_FALSE(kick.exists());
    // Reading the kick from the disk's own folder shows that it went through the link onto the
    // other volume.
    EXPECT_TRUE(holds(disk.folder.getChildFile("Kicks/Kick.wav"), original));
}

TEST_F(FullDiskTest, AKickOnAnotherVolumeGoesWholeIntoThatVolumesTrash)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    // Both kinds of trash on a volume carry the user's number: as a folder inside ".Trash", or as
    // the ending of ".Trash-".
    const juce::String uid(static_cast<int>(::geteuid()));

    // The place where the whole kick is expected after its removal. With "nowhere" the removal
    // still succeeds, but no trash holds the file.
    enum class Lands
    {
        sharedTrash,
        ownTrash,
        homeTrash,
        nowhere
    };
    struct Case
    {
        const char* name;
        // Receives the volume's top folder and runs after the link is set up but before the kick
        // is written, so the trash folders are in their final state when the kick is removed.
        std::function<void(const juce::File& top)> prepare;
        // When false, the home disk is filled until a kick no longer fits, so a kick that wrongly
        // goes to the home trash cannot arrive there whole.
        bool homeTrashHasRoom;
        Lands lands;
    };
    const auto sharedTrash = [](const juce::File& top, mode_t mode)
    {
        ASSERT_TRUE(top.getChildFile(".Trash").createDirectory());
        // chmod sets the mode exactly, whereas the mode of a newly made folder is cut down by the
        // process's umask. The sticky bit is the only difference between 01777 and 0777, and it
        // decides whether the shared trash is used.
        ASSERT_EQ(::chmod(top.getChildFile(".Trash").getFullPathName().toRawUTF8(), mode), 0);
    };
    const Case cases[] = {
        {"no shared trash", [](const juce::File&) {}, false, Lands::ownTrash},
        {"a sticky shared trash", [&](const juce::File& top) { sharedTrash(top, 01777); }, false,
         Lands::sharedTrash},
        {"a shared trash without the sticky bit", [&](const juce::File& top) { sharedTrash(top, 0777); },
         false, Lands::ownTrash},
        {"a shared trash that is a link",
         [](const juce::File& top)
         {
             ASSERT_TRUE(top.getChildFile("elsewhere").createDirectory());
             ASSERT_EQ(::chmod(top.getChildFile("elsewhere").getFullPathName().toRawUTF8(), 01777), 0);
             // The link's target has the mode that is accepted in the sticky case, so being a link
             // is the only reason left to pass it over.
             ASSERT_TRUE(top.getChildFile("elsewhere").createSymbolicLink(top.getChildFile(".Trash"), true));
         },
         false, Lands::ownTrash},
        {"an own trash made by another account",
         [&](const juce::File& top)
         {
             const auto own = top.getChildFile(".Trash-" + uid);
             ASSERT_TRUE(own.createDirectory());
             // The folder has the right name but the wrong owner, so it must not be used. The home
             // trash has room in this case and takes the kick across volumes.
             ASSERT_EQ(::chown(own.getFullPathName().toRawUTF8(), nobodyId, nobodyId), 0);
         },
         true, Lands::homeTrash},
        {"no trash on the volume and a full home trash",
         [&](const juce::File& top) { ASSERT_TRUE(top.getChildFile(".Trash-" + uid).replaceWithText("x")); },
         false, Lands::nowhere},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both disks are locals of the loop body, so they are destroyed at the end of each case,
        // also after "continue", and the next case mounts new ones at the same paths.
        const SmallDisk volume(home().getChildFile("volume"));
        const SmallDisk homeDisk(home().getChildFile("home-disk"));
        ASSERT_TRUE(volume.isMounted() && homeDisk.isMounted());
        // Puts the home trash on a small disk of its own, so its free room can be set without
        // touching the volume that holds the kick. It has to be set before the kick is removed.
        setenv("XDG_DATA_HOME", homeDisk.folder.getFullPathName().toRawUTF8(), 1);
        linkFarFolderOnto(volume.folder);
        c.prepare(volume.folder);

        const auto kick = TestKicks::writeKick(userKicks.getChildFile("Far/Kick.wav"), kickSeconds);
        const auto original = contentOf(kick);
        if (!c.homeTrashHasRoom)
        {
            ASSERT_TRUE(homeDisk.fillLeaving(original.getSize() / 2));
        }

        EXPECT_TRUE(ZubAudioProcessor::removeUserKick(kick));
        EXPECT_FALSE(kick.exists());
        const auto homeTrash = homeDisk.folder.getChildFile("Trash");
        // The last branch serves both "homeTrash" and "nowhere"; the latter leaves the loop body
        // before it uses this value.
        const auto trash = c.lands == Lands::sharedTrash ? volume.folder.getChildFile(".Trash/" + uid)
                           : c.lands == Lands::ownTrash  ? volume.folder.getChildFile(".Trash-" + uid)
                                                         : homeTrash;
        if (c.lands == Lands::nowhere)
        {
            // The aborted copy must leave neither a kick nor an info file. A folder that was never
            // made also counts as zero files.
            EXPECT_EQ(homeTrash.getChildFile("files").getNumberOfChildFiles(juce::File::findFiles), 0);
            EXPECT_EQ(homeTrash.getChildFile("info").getNumberOfChildFiles(juce::File::findFiles), 0);
            continue;
        }

        EXPECT_TRUE(holds(trash.getChildFile("files/Kick.wav"), original));
        // The path restores the kick: below the volume's top folder there, absolute in the home trash.
        const auto path = trashInfoPath(trash, "Kick.wav");
        const auto restored =
            c.lands == Lands::homeTrash ? juce::File(path) : volume.folder.getChildFile(path);
        // On the volume the kick is named by its real place, "Kicks/Kick.wav", because "Far"
        // exists only in the user's kicks folder. The home trash keeps the path by which the kick
        // was removed, link included.
        const auto where = c.lands == Lands::homeTrash ? kick : volume.folder.getChildFile("Kicks/Kick.wav");
        EXPECT_EQ(restored.getFullPathName(), where.getFullPathName());
        if (c.lands != Lands::homeTrash)
        {
            // When the volume's own trash takes the kick, the home trash must not even be created.
            EXPECT_FALSE(homeTrash.exists());
        }
    }
}

TEST_F(FullDiskTest, ADragOutThatCannotBeWrittenLeavesNoFileAndReportsTheFailure)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    // A small kick: its whole file fits the stream buffer that a writer flushes only at the end.
    ZubAudioProcessor processor;
    KickRecipe recipe;
    recipe.lengthSeconds = 0.05;
    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render(recipe, rate), rate));

    const SmallDisk cache(home().getChildFile(".cache"));
    ASSERT_TRUE(cache.isMounted());
    const auto folder = processor.getInstanceDragFolder();
    // The folders are prepared while the disk still has room, so what fails below is the writing
    // of the kick and not the making of its folder.
    ASSERT_TRUE(DragFolder::prepare(ZubAudioProcessor::getDragFolder()) && DragFolder::prepare(folder));

    // A full disk: not even an empty file is handed out.
    ASSERT_TRUE(cache.fillLeaving(0));
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);

    // Room is given back before the disk becomes read-only, so that the second failure has only
    // one possible cause.
    ASSERT_TRUE(cache.fillLeaving(SmallDisk::defaultBytes));
    ASSERT_TRUE(cache.makeReadOnly());
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(FullDiskTest, AnImportOntoAFullDiskReportsOnlyWholeCopies)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const auto first = TestKicks::writeKick(home().getChildFile("Downloads/First.wav"), 0.5);
    const auto second = TestKicks::writeKick(home().getChildFile("Downloads/Second.wav"), 0.5);
    const auto pack = TestKicks::writeKick(home().getChildFile("Downloads/Pack/Third.wav"), 0.5);

    // Mounted over the kicks folder after the sources were written to "Downloads", so the sources
    // take no room on the small disk.
    const SmallDisk disk(userKicks);
    ASSERT_TRUE(disk.isMounted());
    // Room for one and a half kicks: "First" fits, and the half that remains is too small for
    // "Second" or "Third", which have the same length.
    ASSERT_TRUE(disk.fillLeaving(static_cast<size_t>(first.getSize() * 3 / 2)));

    const auto added = ZubAudioProcessor::importKicks(
        {first.getFullPathName(), second.getFullPathName(), pack.getParentDirectory().getFullPathName()}, {});
    // Comparing the joined list checks its length as well: any further path reported as added
    // would make the text longer.
    EXPECT_EQ(added.joinIntoString("\n"), userKicks.getChildFile("First.wav").getFullPathName());
    EXPECT_TRUE(holds(userKicks.getChildFile("First.wav"), contentOf(first)));
    EXPECT_FALSE(userKicks.getChildFile("Second.wav").exists());
    EXPECT_FALSE(userKicks.getChildFile("Pack/Third.wav").exists());
}

// "favorites.xml" and "keycache.xml" are rewritten whole on every change; on a nearly full disk
// the rewrite fails and the last whole file stays.
TEST_F(FullDiskTest, PerUserFilesKeepTheirLastWholeStateOnAFullDisk)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const SmallDisk disk(getUserDataFolder());
    ASSERT_TRUE(disk.isMounted());

    // Each name, such as "Pack/Kick 007.wav", has 17 characters, so the 300 names alone make 5100,
    // above the 4096 bytes required below.
    juce::StringArray favourites;
    for (int i = 0; i < 300; ++i)
        favourites.add("Pack/Kick " + juce::String(i).paddedLeft('0', 3) + ".wav");
    FavouritesStore::save(favourites);

    const auto cacheFile = getUserDataFolder().getChildFile("keycache.xml");
    // Writes a cache file with "count" entries for kicks that do not exist. It goes into the home
    // folder and not onto the small disk, so it can still be made after that disk is full.
    const auto staleEntries = [](int from, int count)
    {
        juce::XmlElement root("ZUBKeyCache");
        for (int i = from; i < from + count; ++i)
        {
            auto* entry = root.createNewChildElement("KEY");
            entry->setAttribute("path", "/nowhere/Kick " + juce::String(i) + ".wav");
            entry->setAttribute("size", 1000);
            entry->setAttribute("modified", 1.7e12);
            entry->setAttribute("valid", true);
            entry->setAttribute("hz", 55.0);
            entry->setAttribute("note", 33);
        }
        const auto file = home().getChildFile("cache-" + juce::String(from) + ".xml");
        EXPECT_TRUE(root.writeTo(file));
        return file;
    };
    orv::KeyCache cache;
    cache.load(staleEntries(0, 60));
    cache.save(cacheFile);

    const struct
    {
        const char* name;
        juce::File file;
        std::function<void()> change;
    } cases[] = {
        {"favourites", FavouritesStore::getFile(),
         [&]
         {
             // Works on a copy, so the list used for the first save stays as it was.
             auto copy = favourites;
             FavouritesStore::toggle(copy, "Pack/One more.wav");
         }},
        {"key cache", cacheFile,
         [&]
         {
             // Entry 60 follows the saved entries 0 to 59, so the cache has something to write
             // that the file on the disk does not hold.
             cache.load(staleEntries(60, 1));
             cache.save(cacheFile);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto whole = contentOf(c.file);
        ASSERT_GT(whole.getSize(), 4096u);
        // A complete new file cannot fit in half the size of the old one. With 6000 bytes on disk,
        // for example, 3000 would be free.
        ASSERT_TRUE(disk.fillLeaving(whole.getSize() / 2));
        c.change();
        EXPECT_TRUE(holds(c.file, whole));
        // The old content alone is not enough: the unfinished new file beside it, named with
        // ".new-", must be gone too.
        EXPECT_EQ(c.file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.new-*"), 0);
    }
}
