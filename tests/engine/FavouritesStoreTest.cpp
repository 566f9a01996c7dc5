#include "engine/FavouritesStore.h"
#include "engine/KickLibrary.h"
#include "engine/ZubAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr const char* workerHomeVariable = "ZUB_FAVOURITES_WORKER_HOME";
constexpr const char* workerPrefixVariable = "ZUB_FAVOURITES_WORKER_PREFIX";
constexpr int workerProcesses = 6;
constexpr int togglesPerWorker = 50;

juce::StringArray idsInFile()
{
    juce::StringArray ids;
    if (auto xml = juce::parseXML(FavouritesStore::getFile()))
        for (auto* entry : xml->getChildIterator())
            ids.add(entry->getStringAttribute("id"));
    return ids;
}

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
    EXPECT_EQ(FavouritesStore::kickId(juce::File("/opt/ZUB Presets/Kick 01.wav")), "Kick 01.wav");
}

TEST(FavouritesStore, TogglingTwiceRestoresFileAndList)
{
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

    EXPECT_FALSE(FavouritesStore::toggle(favourites, "Deep/Kick.wav"));
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_TRUE(idsInFile().isEmpty());
}

TEST(FavouritesStore, EachToggleStartsFromTheFileNotTheCallersList)
{
    ZubAudioProcessor a;
    ZubAudioProcessor b;
    EXPECT_TRUE(FavouritesStore::toggle(a.favourites, "X.wav"));
    EXPECT_TRUE(FavouritesStore::toggle(b.favourites, "Y.wav"));
    EXPECT_EQ(b.favourites, (juce::StringArray{"X.wav", "Y.wav"}));
    EXPECT_EQ(idsInFile(), b.favourites);
    EXPECT_EQ(a.favourites, juce::StringArray{"X.wav"});

    FavouritesStore::load(a.favourites);
    EXPECT_EQ(a.favourites, b.favourites);
    ZubAudioProcessor c;
    EXPECT_EQ(c.favourites, b.favourites);
}

TEST(FavouritesStore, ReadsAForeignRootDroppingEmptyAndRepeatedIds)
{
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

TEST(FavouritesStore, TheLockIsNamedPerUser)
{
    EXPECT_EQ(FavouritesStore::getLockName(),
              "Quarrow_ZUB_Favorites_" + juce::String(static_cast<int>(::getuid())));
}

// Run only as a child of the test below, which points it at a shared home.
TEST(FavouritesStoreWorker, DISABLED_TogglesItsOwnIds)
{
    const char* sharedHome = std::getenv(workerHomeVariable);
    const char* prefix = std::getenv(workerPrefixVariable);
    ASSERT_NE(sharedHome, nullptr);
    ASSERT_NE(prefix, nullptr);
    setenv("HOME", sharedHome, 1);

    juce::StringArray favourites;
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
        setenv(workerPrefixVariable, ("worker" + juce::String(w) + "-").toRawUTF8(), 1);
        auto* worker = workers.add(new juce::ChildProcess());
        ASSERT_TRUE(worker->start(juce::StringArray{self, "--gtest_also_run_disabled_tests",
                                                    "--gtest_filter=FavouritesStoreWorker.*"},
                                  0));
    }
    for (auto* worker : workers)
    {
        ASSERT_TRUE(worker->waitForProcessToFinish(60000));
        EXPECT_EQ(worker->getExitCode(), 0u);
    }

    const auto ids = idsInFile();
    EXPECT_EQ(ids.size(), workerProcesses * togglesPerWorker);
    for (int w = 0; w < workerProcesses; ++w)
        for (int i = 0; i < togglesPerWorker; ++i)
            EXPECT_TRUE(ids.contains("worker" + juce::String(w) + "-" + juce::String(i)));
}
