#include "engine/KeyCache.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;

std::vector<float> kickAtNote(int note, double seconds = 0.6)
{
    KickRecipe recipe;
    recipe.settledHz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    recipe.startHz = recipe.settledHz * 3.0;
    recipe.click = 0.0;
    recipe.decaySeconds = 1.0;
    recipe.lengthSeconds = seconds;
    return KickSynth::render(recipe, rate);
}

template <typename Condition> bool waitFor(Condition condition, int milliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        TestKicks::pumpMessages(10);
    }
    return true;
}

bool analysed(orv::KeyCache& cache, const juce::File& file, KeyResult& out)
{
    return waitFor([&] { return cache.lookup(file.getFullPathName(), out); });
}

class KeyCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("keycache");
        ASSERT_TRUE(folder.createDirectory());
        cacheFile = folder.getChildFile("data/keycache.xml");
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeKick(const juce::String& name, int note, double seconds = 0.6)
    {
        const auto file = folder.getChildFile(name);
        EXPECT_TRUE(TestKicks::writeWav(file, kickAtNote(note, seconds), rate));
        return file;
    }

    juce::File folder;
    juce::File cacheFile;
};
} // namespace

TEST_F(KeyCacheTest, QueuesAnUnknownFileAndAnswersOnceItIsAnalysed)
{
    const auto kick = writeKick("Kick 36.wav", 36);
    orv::KeyCache cache;
    EXPECT_EQ(cache.getThreadName(), "ZUB key detect");
    int changes = 0;
    cache.onChange = [&]
    {
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        ++changes;
    };

    KeyResult key;
    key.note = -1;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    EXPECT_EQ(key.note, -1);

    ASSERT_TRUE(analysed(cache, kick, key));
    EXPECT_TRUE(key.valid);
    EXPECT_EQ(key.note, 36);
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    TestKicks::pumpMessages(200);
    EXPECT_EQ(changes, 1);
}

TEST_F(KeyCacheTest, FilesWithoutAKeyAreCachedAsInvalid)
{
    const auto fake = folder.getChildFile("Fake.wav");
    ASSERT_TRUE(fake.replaceWithText("no audio"));
    orv::KeyCache cache;
    KeyResult key;
    ASSERT_TRUE(analysed(cache, fake, key));
    EXPECT_FALSE(key.valid);
}

TEST_F(KeyCacheTest, FoldersEmptyPathsAndMissingFilesAreNeitherAnsweredNorQueued)
{
    orv::KeyCache cache;
    int changes = 0;
    cache.onChange = [&] { ++changes; };
    KeyResult key;
    for (const auto& path : {folder.getFullPathName(), juce::String(),
                             folder.getChildFile("gone.wav").getFullPathName(), juce::String("relative.wav")})
        EXPECT_FALSE(cache.lookup(path, key)) << path;
    TestKicks::pumpMessages(300);
    EXPECT_EQ(changes, 0);
}

TEST_F(KeyCacheTest, TrustsAnEntryForTwoSecondsThenNoticesChanges)
{
    const auto kick = writeKick("Kick.wav", 36);
    orv::KeyCache cache;
    cache.setCacheFile(cacheFile);
    KeyResult key;
    ASSERT_TRUE(analysed(cache, kick, key));
    ASSERT_EQ(key.note, 36);
    juce::MemoryBlock original;
    ASSERT_TRUE(kick.loadFileAsData(original));
    const auto originalTime = kick.getLastModificationTime();

    // Within the trust window the disk is not consulted.
    ASSERT_TRUE(TestKicks::writeWav(kick, kickAtNote(45, 0.7), rate));
    ASSERT_TRUE(cache.lookup(kick.getFullPathName(), key));
    EXPECT_EQ(key.note, 36);

    TestKicks::pumpMessages(2100);
    EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    ASSERT_TRUE(analysed(cache, kick, key));
    EXPECT_EQ(key.note, 45);

    // A deleted file loses its entry: bringing the same bytes and time back needs a new analysis.
    ASSERT_TRUE(kick.deleteFile());
    TestKicks::pumpMessages(2100);
    EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    ASSERT_TRUE(kick.replaceWithData(original.getData(), original.getSize()));
    ASSERT_TRUE(kick.setLastModificationTime(originalTime));
    EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    ASSERT_TRUE(analysed(cache, kick, key));
    EXPECT_EQ(key.note, 36);
}

TEST_F(KeyCacheTest, ARestartWithAnUnchangedLibraryAnalysesNothing)
{
    const juce::File kicks[] = {writeKick("a.wav", 30), writeKick("b.wav", 40), writeKick("c.wav", 48)};
    {
        orv::KeyCache cache;
        cache.setCacheFile(cacheFile);
        for (const auto& kick : kicks)
        {
            KeyResult key;
            ASSERT_TRUE(analysed(cache, kick, key));
        }
    }
    ASSERT_TRUE(cacheFile.existsAsFile());

    const auto xml = juce::parseXML(cacheFile);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "ZUBKeyCache");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    ASSERT_EQ(xml->getNumChildElements(), 3);
    const juce::StringArray order{"path", "size",  "modified", "valid",   "hz",
                                  "note", "cents", "glide",    "settled", "approx"};
    const auto* first = xml->getChildElement(0);
    ASSERT_EQ(first->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(first->getAttributeName(i), order[i]);
    EXPECT_EQ(first->getStringAttribute("path"), kicks[0].getFullPathName());
    EXPECT_EQ(first->getStringAttribute("size"), juce::String(kicks[0].getSize()) + ".0");

    orv::KeyCache restarted;
    restarted.setCacheFile(cacheFile);
    int changes = 0;
    restarted.onChange = [&] { ++changes; };
    const int notes[] = {30, 40, 48};
    for (int i = 0; i < 3; ++i)
    {
        KeyResult key;
        ASSERT_TRUE(restarted.lookup(kicks[i].getFullPathName(), key));
        EXPECT_TRUE(key.valid);
        EXPECT_EQ(key.note, notes[i]);
    }
    TestKicks::pumpMessages(300);
    EXPECT_EQ(changes, 0);
}

TEST_F(KeyCacheTest, ReadsARootTagInAnyCaseAndIgnoresOtherRoots)
{
    const auto kick = writeKick("Kick.wav", 36);
    auto writeCache = [&](const juce::String& tag)
    {
        juce::XmlElement root(tag);
        auto* e = root.createNewChildElement("key");
        e->setAttribute("path", kick.getFullPathName());
        e->setAttribute("size", static_cast<double>(kick.getSize()));
        e->setAttribute("modified", static_cast<double>(kick.getLastModificationTime().toMilliseconds()));
        e->setAttribute("valid", 1);
        e->setAttribute("hz", 82.4);
        e->setAttribute("note", 40);
        root.createNewChildElement("KEY")->setAttribute("note", 12);
        ASSERT_TRUE(cacheFile.getParentDirectory().createDirectory());
        ASSERT_TRUE(root.writeTo(cacheFile));
    };

    writeCache("zubkeycache");
    {
        orv::KeyCache cache;
        cache.setCacheFile(cacheFile);
        KeyResult key;
        ASSERT_TRUE(cache.lookup(kick.getFullPathName(), key));
        EXPECT_EQ(key.note, 40);
        EXPECT_DOUBLE_EQ(key.hz, 82.4);
        EXPECT_FALSE(key.approx);
    }

    writeCache("OtherCache");
    orv::KeyCache cache;
    cache.setCacheFile(cacheFile);
    KeyResult key;
    EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
}

TEST_F(KeyCacheTest, NotifiesAtMostEveryFewHundredMillisecondsWhileBusy)
{
    juce::StringArray paths;
    for (int i = 0; i < 100; ++i)
        paths.add(writeKick("k" + juce::String(i) + ".wav", 30 + i % 20, 0.3).getFullPathName());

    orv::KeyCache cache;
    std::vector<juce::uint32> calls;
    cache.onChange = [&] { calls.push_back(juce::Time::getMillisecondCounter()); };
    const auto start = juce::Time::getMillisecondCounter();
    KeyResult key;
    for (const auto& path : paths)
        EXPECT_FALSE(cache.lookup(path, key));

    ASSERT_TRUE(waitFor([&] { return cache.lookup(paths[99], key); }, 60000));
    TestKicks::pumpMessages(300);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.size(), elapsed / 150 + 2);
    for (size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_GE(calls[i] - calls[i - 1], 100u) << i;
    for (const auto& path : paths)
        EXPECT_TRUE(cache.lookup(path, key)) << path;
}

TEST_F(KeyCacheTest, DestroyingWhileAnalysingStopsInTimeAndStillSaves)
{
    juce::StringArray paths;
    for (int i = 0; i < 40; ++i)
        paths.add(writeKick("long" + juce::String(i) + ".wav", 36, 1.5).getFullPathName());

    juce::uint32 stopMs = 0;
    {
        auto cache = std::make_unique<orv::KeyCache>();
        cache->setCacheFile(cacheFile);
        bool changed = false;
        cache->onChange = [&] { changed = true; };
        KeyResult key;
        for (const auto& path : paths)
            cache->lookup(path, key);
        ASSERT_TRUE(waitFor([&] { return changed; }));

        const auto before = juce::Time::getMillisecondCounter();
        cache.reset();
        stopMs = juce::Time::getMillisecondCounter() - before;
    }
    EXPECT_LT(stopMs, 2000u);

    const auto xml = juce::parseXML(cacheFile);
    ASSERT_NE(xml, nullptr);
    EXPECT_GE(xml->getNumChildElements(), 1);
    EXPECT_LT(xml->getNumChildElements(), 40);
    for (const auto* e : xml->getChildIterator())
    {
        EXPECT_TRUE(e->getBoolAttribute("valid"));
        EXPECT_EQ(e->getIntAttribute("note"), 36);
    }
}
