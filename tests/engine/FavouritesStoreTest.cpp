/*
 * Exercises the favourites file from the outside: ids are toggled, saved and loaded through
 * FavouritesStore, and the XML on disk is then compared with the caller's list. The first tests
 * cover the format, damaged files, foreign names and the size limit. The later ones cover the
 * lock, with threads, with another account's process and with several processes at once. For the
 * last, the test binary starts itself again as workers, which get their home and id prefix through
 * environment variables.
 */
#include "engine/FavouritesStore.h"
#include "engine/KickLibrary.h"
#include "engine/ZubAudioProcessor.h"
#include "support/ForeignNames.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr const char* workerHomeVariable = "ZUB_FAVOURITES_WORKER_HOME";
constexpr const char* workerPrefixVariable = "ZUB_FAVOURITES_WORKER_PREFIX";
constexpr int workerProcesses = 6;
constexpr int workerThreads = 4;
constexpr int togglesPerWorker = 50;
// Serves as both user and group id of the other account; 65534 is the usual "nobody" on Linux.
constexpr int nobodyId = 65534;

// Parses the file without FavouritesStore::read, so the writer is checked independently of its own
// reader. It filters neither tags nor ids, and a missing or unparseable file gives an empty list,
// the same as a file with no entries.
juce::StringArray idsInFile()
{
    juce::StringArray ids;
    if (auto xml = juce::parseXML(FavouritesStore::getFile()))
        for (auto* entry : xml->getChildIterator())
            ids.add(entry->getStringAttribute("id"));
    return ids;
}

// Ids of kicks in folders named in scripts that the writer escapes letter by letter: the
// Cyrillic ones as long as a folder and a file name of about 120 letters make them.
juce::StringArray longCyrillicIds(int count)
{
    juce::StringArray ids;
    // The running number keeps the ids distinct, so none is dropped as a repeat; for i = 7 the
    // name ends in " 0007.wav".
    for (int i = 0; i < count; ++i)
        ids.add(ForeignNames::cyrillic(70, i) + "/" + ForeignNames::cyrillic(120, i + 1) + " " +
                juce::String(i).paddedLeft('0', 4) + ".wav");
    return ids;
}

juce::StringArray cjkIds(int count)
{
    juce::StringArray ids;
    for (int i = 0; i < count; ++i)
        ids.add(ForeignNames::cjk(40, i) + "/" + ForeignNames::cjk(80, i + 1) + juce::String(i) + ".wav");
    return ids;
}

// Latin-1 names, whose stray bytes the framework's writer turns into other characters, and which
// its comparison finds equal up to an "\xe0".
juce::StringArray latin1Ids(int count)
{
    juce::StringArray ids;
    // The odd ids differ only after the \xe0. With 1,200 ids, a comparison that stops there would
    // merge 600 of them into one.
    for (int i = 0; i < count; ++i)
        ids.add(ForeignNames::ofBytes(i % 2 == 0 ? "Caf\xe9/caf\xe9 " : "Voil\xe0 ") + juce::String(i) +
                ".wav");
    return ids;
}

juce::StringArray notUtf8Ids(int count)
{
    juce::StringArray ids;
    for (int i = 0; i < count; ++i)
        ids.add("Kick " + ForeignNames::notUtf8(i) + juce::String(i) + ".wav");
    return ids;
}

// Returns void because ASSERT_TRUE needs it. A failure here ends the helper, not the test that
// called it.
void writeFile(const juce::String& text)
{
    ASSERT_TRUE(FavouritesStore::getFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(FavouritesStore::getFile().replaceWithText(text));
}
} // namespace

TEST(FavouritesStore, KickIdsAreRelativeToUserKicksElseTheFileName)
{
    const auto userKicks = getUserKicksFolder();
    EXPECT_EQ(FavouritesStore::getFile(), getUserDataFolder().getChildFile("favorites.xml"));
    EXPECT_EQ(FavouritesStore::kickId(userKicks.getChildFile("Sub/Kick 01.wav")), "Sub/Kick 01.wav");
    EXPECT_EQ(FavouritesStore::kickId(userKicks.getChildFile("Kick 01.wav")), "Kick 01.wav");
    // Outside the user's folder the directory is lost, so this kick has the same id as "Kick
    // 01.wav" at the top of that folder, and one star stands for both.
    EXPECT_EQ(FavouritesStore::kickId(juce::File("/opt/ZUB Presets/Kick 01.wav")), "Kick 01.wav");
}

TEST(FavouritesStore, TogglingTwiceRestoresFileAndList)
{
    // The entry already in the list shows that load replaces the contents even when there is no
    // file to read.
    juce::StringArray favourites{"stale"};
    FavouritesStore::load(favourites);
    EXPECT_TRUE(favourites.isEmpty());

    EXPECT_TRUE(FavouritesStore::toggle(favourites, "Deep/Kick.wav"));
    EXPECT_EQ(favourites, juce::StringArray{"Deep/Kick.wav"});
    EXPECT_EQ(idsInFile(), favourites);
    const auto xml = juce::parseXML(FavouritesStore::getFile());
    EXPECT_EQ(xml->getTagName(), "ZUB_FAVORITES");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    EXPECT_EQ(xml->getChildElement(0)->getTagName(), "Favorite");

    // The result of toggle is the new state: true when the id was added, false when it was
    // removed.
    EXPECT_FALSE(FavouritesStore::toggle(favourites, "Deep/Kick.wav"));
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_TRUE(idsInFile().isEmpty());
}

TEST(FavouritesStore, EachToggleStartsFromTheFileNotTheCallersList)
{
    ZubAudioProcessor a;
    // Both processors are made before anything is starred, so b's own list lacks X.wav when it
    // adds Y.wav. A toggle based on that list would erase X.wav from the file.
    ZubAudioProcessor b;
    EXPECT_TRUE(FavouritesStore::toggle(a.favourites, "X.wav"));
    EXPECT_TRUE(FavouritesStore::toggle(b.favourites, "Y.wav"));
    EXPECT_EQ(b.favourites, (juce::StringArray{"X.wav", "Y.wav"}));
    EXPECT_EQ(idsInFile(), b.favourites);
    // A toggle updates the list passed to it and the file; other lists stay behind until they are
    // loaded again.
    EXPECT_EQ(a.favourites, juce::StringArray{"X.wav"});

    FavouritesStore::load(a.favourites);
    EXPECT_EQ(a.favourites, b.favourites);
    ZubAudioProcessor c;
    EXPECT_EQ(c.favourites, b.favourites);
}

TEST(FavouritesStore, ReadsAForeignRootDroppingEmptyAndRepeatedIds)
{
    // Tags match in any case, ids only exactly: "favorite" is accepted and "Other" skipped, while
    // "B.wav" and "b.wav" are two kicks. Of the repeated "B.wav" the first place is kept.
    writeFile("<Faves><Favorite id=\"B.wav\"/><favorite id=\"A.wav\"/><Other id=\"C.wav\"/>"
              "<Favorite/><Favorite id=\"\"/><Favorite id=\"B.wav\"/><Favorite id=\"b.wav\"/></Faves>");
    EXPECT_EQ(FavouritesStore::read(), (juce::StringArray{"B.wav", "A.wav", "b.wav"}));
    EXPECT_TRUE(FavouritesStore::contains(FavouritesStore::read(), "b.wav"));
    EXPECT_FALSE(FavouritesStore::contains(FavouritesStore::read(), "a.WAV"));

    juce::StringArray favourites;
    EXPECT_TRUE(FavouritesStore::toggle(favourites, "a.wav"));
    EXPECT_EQ(favourites, (juce::StringArray{"B.wav", "A.wav", "b.wav", "a.wav"}));
    EXPECT_EQ(juce::parseXML(FavouritesStore::getFile())->getTagName(), "ZUB_FAVORITES");
    EXPECT_FALSE(FavouritesStore::toggle(favourites, "b.wav"));
    EXPECT_EQ(idsInFile(), (juce::StringArray{"B.wav", "A.wav", "a.wav"}));
}

TEST(FavouritesStore, AFileThatDoesNotParseIsKeptAsideNotOverwritten)
{
    const juce::String damaged = "<ZUB_FAVORITES><Favorite id=\"Precious.wav\"/><Favor";
    writeFile(damaged);

    juce::StringArray favourites;
    FavouritesStore::load(favourites);
    EXPECT_TRUE(favourites.isEmpty());
    // Loading leaves the damaged file where it is; the move aside happens at the first toggle,
    // just before a new file takes its place.
    EXPECT_EQ(FavouritesStore::getFile().loadFileAsString(), damaged);

    EXPECT_TRUE(FavouritesStore::toggle(favourites, "New.wav"));
    EXPECT_EQ(idsInFile(), juce::StringArray{"New.wav"});
    const auto aside = getUserDataFolder().getChildFile("favorites unreadable.xml");
    EXPECT_EQ(aside.loadFileAsString(), damaged);

    // A second damaged file does not replace the first one kept aside.
    writeFile(damaged + "2");
    FavouritesStore::toggle(favourites, "Other.wav");
    EXPECT_EQ(aside.loadFileAsString(), damaged);
    EXPECT_EQ(getUserDataFolder().getChildFile("favorites unreadable(2).xml").loadFileAsString(),
              damaged + "2");
}

TEST(FavouritesStore, ReadsBackEveryListItSavesAndAStarPressKeepsIt)
{
    struct Case
    {
        const char* what;
        juce::StringArray ids;
    };
    const Case cases[] = {
        {"1,200 long Cyrillic ids", longCyrillicIds(1200)},
        {"CJK ids", cjkIds(1200)},
        {"names that are not UTF-8", notUtf8Ids(1200)},
        {"Latin-1 names", latin1Ids(1200)},
    };

    const auto aside = getUserDataFolder().getChildFile("favorites unreadable.xml");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FavouritesStore::save(c.ids);
        // Compares bytes, because the framework's own string comparison can call different names
        // with stray bytes equal.
        EXPECT_TRUE(ForeignNames::bytesOf(FavouritesStore::read()) == ForeignNames::bytesOf(c.ids));

        juce::StringArray favourites;
        EXPECT_TRUE(FavouritesStore::toggle(favourites, "New.wav"));
        auto expected = c.ids;
        expected.add("New.wav");
        EXPECT_TRUE(ForeignNames::bytesOf(favourites) == ForeignNames::bytesOf(expected))
            << favourites.size() << " favourites";
        EXPECT_TRUE(ForeignNames::bytesOf(FavouritesStore::read()) == ForeignNames::bytesOf(expected));
        // No file kept aside means that the toggle could parse what save had written. A failed
        // parse would have moved the list away and started from an empty one.
        EXPECT_FALSE(aside.exists());
    }
}

TEST(FavouritesStore, AListTooLongForItsReaderLeavesTheFileAsItWas)
{
    // These 1,200 ids take about 1.7 MB and are accepted, while the 50,000 below would take about
    // 70 MB. Save has to refuse those, or the next read would fail and the favourites would be
    // lost.
    const auto ids = longCyrillicIds(1200);
    FavouritesStore::save(ids);
    const auto before = FavouritesStore::getFile().loadFileAsString();

    // About 1.4 kB each as written: more than the reader takes.
    FavouritesStore::save(longCyrillicIds(50000));
    EXPECT_TRUE(FavouritesStore::getFile().loadFileAsString() == before);
    EXPECT_TRUE(FavouritesStore::read() == ids);
}

TEST(FavouritesStore, TheLockIsAPrivateFileThatNoLinkRedirects)
{
    const auto lock = FavouritesStore::getLockFile();
    EXPECT_EQ(lock, getUserDataFolder().getChildFile("favorites.lock"));
    juce::StringArray favourites;
    FavouritesStore::load(favourites);
    // Holds only while no earlier test has left a data folder in the same home.
    EXPECT_FALSE(getUserDataFolder().exists()) << "a load makes no folder";
    EXPECT_TRUE(FavouritesStore::toggle(favourites, "A.wav"));
    struct stat info;
    // lstat looks at the name itself, so a link there would fail the regular file check instead of
    // passing for its target.
    ASSERT_EQ(::lstat(lock.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link in its place is not followed; the store goes on without the lock.
    ASSERT_TRUE(lock.deleteFile());
    // The target does not exist. Opening the lock through the link with creation allowed would
    // make it, which the check after the toggle would notice.
    const auto elsewhere = getUserDataFolder().getSiblingFile("elsewhere.lock");
    ASSERT_TRUE(elsewhere.createSymbolicLink(lock, true));
    EXPECT_FALSE(FavouritesStore::toggle(favourites, "A.wav"));
    EXPECT_FALSE(elsewhere.exists());
    EXPECT_TRUE(idsInFile().isEmpty());
}

TEST(FavouritesStore, ThreadsTogglingAtOnceLoseNothing)
{
    std::vector<std::thread> threads;
    // Threads need a test apart from processes: a POSIX record lock belongs to the whole process
    // and does not keep its own threads from each other.
    for (int t = 0; t < workerThreads; ++t)
        threads.emplace_back(
            [t]
            {
                juce::StringArray favourites;
                for (int i = 0; i < togglesPerWorker; ++i)
                    FavouritesStore::toggle(favourites, "thread" + juce::String(t) + "-" + juce::String(i));
            });
    for (auto& thread : threads)
        thread.join();
    // Each id is toggled once, so none is removed again and 4 * 50 = 200 must remain. A lost
    // update shows as a smaller count.
    EXPECT_EQ(idsInFile().size(), workerThreads * togglesPerWorker);
}

TEST(FavouritesStore, AnotherAccountHoldingTheOldSharedLockHoldsUpNothing)
{
    // Without private mounts the test passes with nothing checked, since it must not cover the
    // real /var/tmp.
    if (!SmallDisk::runsInPrivateMounts())
        return;
    // Mode 01777 lets the other account create its file in the fresh mount.
    const SmallDisk varTmp(juce::File("/var/tmp"), SmallDisk::defaultBytes, 01777);
    ASSERT_TRUE(varTmp.isMounted());
    // The name carries this process's user id, so it has to be built before the child changes its
    // own.
    const auto oldLock =
        varTmp.folder.getChildFile("Quarrow_ZUB_Favorites_" + juce::String(static_cast<int>(::geteuid())));
    const auto oldLockName = oldLock.getFullPathName();
    const auto* oldLockPath = oldLockName.toRawUTF8();
    ASSERT_TRUE(getUserDataFolder().createDirectory());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        // Another account makes the name first, for everyone, and holds it.
        struct flock whole = {};
        // Start and length stay zero from the initialiser; a length of zero reaches to the end of
        // the file, however long.
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // The user id goes last, because without root's rights the groups could no longer be
        // changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)
            ::_exit(1);
        const int fd = ::open(oldLockPath, O_RDWR | O_CREAT, 0666);
        // The mode given to open is cut by the umask, for example 0666 to 0644 under 022, so
        // fchmod sets it again. The byte is written to the pipe only once the lock is held.
        if (fd < 0 || ::fchmod(fd, 0666) != 0 || ::fcntl(fd, F_SETLK, &whole) != 0)
            ::_exit(1);
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        // The lock ends with the process, so the child stays until it is killed.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // If the child exits early, read returns 0 instead of blocking, but only because the parent
    // has closed its own write end first.
    const bool holding = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    std::promise<void> loaded;
    auto done = loaded.get_future();
    // Runs on its own thread so that a store stuck on the lock fails the five second limit instead
    // of hanging the test.
    std::thread loader(
        [&loaded]
        {
            juce::StringArray favourites;
            FavouritesStore::load(favourites);
            FavouritesStore::toggle(favourites, "Kick.wav");
            loaded.set_value();
        });
    const bool prompt = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The holder is killed before the join: its lock is gone then, and a loader that was waiting
    // for it can finish.
    loader.join();

    // Asserted only after the clean-up. Returning earlier would destroy a joinable thread, which
    // terminates the program, and would leave the child running.
    ASSERT_TRUE(holding) << "the other account could not take the old lock";
    struct stat info;
    ASSERT_EQ(::stat(oldLockPath, &info), 0);
    EXPECT_EQ(info.st_uid, static_cast<uid_t>(nobodyId));
    EXPECT_TRUE(prompt) << "loading or starring waited for the other account";
    EXPECT_EQ(idsInFile(), juce::StringArray{"Kick.wav"});
}

// Run only as a child of the test below, which points it at a shared home.
TEST(FavouritesStoreWorker, DISABLED_TogglesItsOwnIds)
{
    const char* sharedHome = std::getenv(workerHomeVariable);
    const char* prefix = std::getenv(workerPrefixVariable);
    ASSERT_NE(sharedHome, nullptr);
    ASSERT_NE(prefix, nullptr);
    // Must come before the first toggle, or the ids would land in another home than the one the
    // parent counts.
    setenv("HOME", sharedHome, 1);

    juce::StringArray favourites;
    // The prefix is this worker's own, so each toggle adds and returns true; false would mean that
    // the id was already in the file.
    for (int i = 0; i < togglesPerWorker; ++i)
        ASSERT_TRUE(FavouritesStore::toggle(favourites, juce::String(prefix) + juce::String(i)));
}

TEST(FavouritesStore, ProcessesTogglingAtOnceLoseNothing)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    setenv(workerHomeVariable, home.getFullPathName().toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    juce::OwnedArray<juce::ChildProcess> workers;
    for (int w = 0; w < workerProcesses; ++w)
    {
        // A child gets the environment as it is at its start, so overwriting the variable for the
        // next worker does not reach those already started.
        setenv(workerPrefixVariable, ("worker" + juce::String(w) + "-").toRawUTF8(), 1);
        auto* worker = workers.add(new juce::ChildProcess());
        ASSERT_TRUE(worker->start(juce::StringArray{self, "--gtest_also_run_disabled_tests",
                                                    "--gtest_filter=FavouritesStoreWorker.*"},
                                  0));
    }
    // Waiting begins only after all workers are started; otherwise they would run one after
    // another and not compete for the file.
    for (auto* worker : workers)
    {
        ASSERT_TRUE(worker->waitForProcessToFinish(60000));
        EXPECT_EQ(worker->getExitCode(), 0u);
    }

    const auto ids = idsInFile();
    // 6 * 50 = 300 ids. The loop below then looks for each by name, so the right count made of
    // wrong ids fails as well.
    EXPECT_EQ(ids.size(), workerProcesses * togglesPerWorker);
    for (int w = 0; w < workerProcesses; ++w)
        for (int i = 0; i < togglesPerWorker; ++i)
            EXPECT_TRUE(ids.contains("worker" + juce::String(w) + "-" + juce::String(i)));
}
