/*
 * Drives the key cache from the outside: lookup either answers from an entry or queues the file, a
 * background thread analyses it, and onChange tells the message thread that new results exist.
 * Because of that, the tests poll lookup while pumping messages instead of blocking. Kicks are
 * synthesised at a known note, so a right answer can be told from a stale or mixed-up one. The
 * remaining tests look at the XML file: what is saved and when, what a restart reads back, and how
 * large caches behave during a save and at the reader's size limit.
 */
#include "engine/KeyCache.h"
#include "engine/BoundedXmlReader.h"
#include "engine/ExactXmlAttribute.h"
#include "engine/ZubAudioProcessor.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <thread>

namespace
{
constexpr double rate = 44100.0;

// Renders a kick that settles on the given MIDI note, with note 69 at 440 Hz and twelve notes to
// the octave: note 45 gives 440 * 2^(-24/12) = 110 Hz. The pitch starts at three times that, 330
// Hz, and falls, so the detector has to find the settled part. A different length also gives the
// file a different size.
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

// Tests the condition before the first wait, so one that already holds returns at once. Between
// tests it pumps messages for 10 ms, without which callbacks meant for the message thread, such as
// onChange, would not arrive while a test waits.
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

// The first lookup queues the file and the later ones ask again until the result is in. True means
// that an entry exists, not that a key was found; out.valid tells that.
bool analysed(orv::KeyCache& cache, const juce::File& file, KeyResult& out)
{
    return waitFor([&] { return cache.lookup(file.getFullPathName(), out); });
}

// Padding to six digits makes the order of the strings the order of the numbers: "000010" sorts
// after "000009", while "10" would sort before "9".
juce::String stalePath(int i)
{
    return "/nowhere/Kick " + juce::String(i).paddedLeft('0', 6) + ".wav";
}

juce::StringArray stalePaths(int count)
{
    juce::StringArray paths;
    paths.ensureStorageAllocated(count);
    for (int i = 0; i < count; ++i)
        paths.add(stalePath(i));
    return paths;
}

// The path as UTF-8. A name that is not UTF-8 would make the whole file read as another
// encoding, so its characters past Unicode go in as references, as the writer writes them; the
// ones made here start with the byte 0xf8, which UTF-8 never uses.
void writeCompactly(juce::MemoryOutputStream& text, const juce::String& path)
{
    if (std::string_view(path.toRawUTF8(), path.getNumBytesAsUTF8()).find('\xf8') == std::string_view::npos)
    {
        text << path;
        return;
    }
    // Walks by character and not by byte, as a reference has to name the whole character. Whatever
    // UTF-8 can represent goes in unchanged.
    for (auto c = path.getCharPointer(); !c.isEmpty();)
    {
        const auto character = c.getAndAdvance();
        if (juce::CharPointer_UTF8::canRepresent(character))
            text << juce::String::charToString(character);
        else
            text << "&#" << static_cast<int>(character) << ";";
    }
}

// A cache file of entries for kicks that no longer exist, written compactly, with no character
// escaped that need not be, so that any reader takes it in.
void writeStaleCache(const juce::File& file, const juce::StringArray& paths)
{
    juce::MemoryOutputStream text;
    text << "<ZUBKeyCache>\n";
    for (const auto& path : paths)
    {
        text << "<KEY path=\"";
        writeCompactly(text, path);
        // The values are the same for every entry, and "1.7e12" is in a form that can be compared
        // as text after a round trip, where a lost or reformatted number would show.
        text << "\" size=\"1000.0\" modified=\"1.7e12\" valid=\"1\" "
             << "hz=\"55.0\" note=\"33\" cents=\"1.5\" glide=\"0.5\" settled=\"0.05\" approx=\"0\"/>\n";
    }
    text << "</ZUBKeyCache>\n";
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithData(text.getData(), text.getDataSize()));
}

// Paths in the order of the file. A file that is missing or does not parse gives an empty list, so
// callers have to check the size or the contents.
juce::StringArray pathsIn(const juce::File& cacheFile)
{
    juce::StringArray paths;
    if (const auto xml = juce::parseXML(cacheFile))
        for (const auto* e : xml->getChildIterator())
            paths.add(e->getStringAttribute("path"));
    return paths;
}

juce::String paddedNumber(int i)
{
    return juce::String(i).paddedLeft('0', 6);
}

// Each generator gives its paths in the map's order.

// 12,000 paths of about 60 Cyrillic letters, as a library of Russian kick folders has.
juce::StringArray cyrillicPaths()
{
    juce::StringArray paths;
    for (int i = 0; i < 12000; ++i)
        paths.add(juce::String::fromUTF8("/Музыка/Бочки/") + ForeignNames::cyrillic(48, i) + " " +
                  paddedNumber(i) + ".wav");
    paths.sort(false);
    return paths;
}

// Paths in CJK folders, every tenth with a name that is not UTF-8.
juce::StringArray cjkPaths()
{
    juce::StringArray paths;
    for (int i = 0; i < 6000; ++i)
        paths.add(juce::String::fromUTF8("/音乐/") + ForeignNames::cjk(84, i) + "/" +
                  (i % 10 == 0 ? ForeignNames::notUtf8(i) : juce::String()) + paddedNumber(i) + ".wav");
    // The raw names among the others fall in a different place than their numbers suggest, so the
    // sort is needed for the comparison with the saved order.
    paths.sort(false);
    return paths;
}

// 30,400 paths of about 2 KB: compact, as the source file holds them, they fit the reader's
// limit; written with the writer's indentation and line wrapping they do not.
juce::StringArray longAsciiPaths()
{
    // 16 characters repeated 128 times are 2,048, and the folder, the two numbers and the
    // extension bring each path to 2,074 bytes. The padded number comes first, so the paths are
    // already in order and need no sort.
    const auto filler = juce::String::repeatedString("Kick Collection ", 128);
    juce::StringArray paths;
    for (int i = 0; i < 30400; ++i)
        paths.add("/nowhere/" + paddedNumber(i) + "/" + filler + paddedNumber(i) + ".wav");
    return paths;
}

juce::int64 perUserLimit()
{
    return static_cast<juce::int64>(BoundedXmlReader::perUserFile.maxBytes);
}

// Gives each test its own folder and removes it afterwards. The cache file is named in a "data"
// folder that is not created here, so a cache that saves to it has to make that folder itself.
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

    // Uses EXPECT because ASSERT returns without a value, which a function that returns a file
    // cannot do.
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
    // A value no result would have: it must still be there after the failed lookups, which shows
    // that they leave the output alone.
    key.note = -1;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    EXPECT_EQ(key.note, -1);

    ASSERT_TRUE(analysed(cache, kick, key));
    EXPECT_TRUE(key.valid);
    EXPECT_EQ(key.note, 36);
    // The entry can be visible before the notice has come through the message queue, so the count
    // is waited for. The extra 200 ms then give a second notice time to appear: twenty lookups of
    // one file must lead to a single one.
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
    // The lookup succeeds although there is no audio. Without an entry for such a file it would be
    // queued and analysed again each time it is asked for.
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
    // Nothing can be waited for when nothing should happen, so the test gives a wrongly queued
    // path 300 ms to announce itself.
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

    // Just past the two seconds. The next lookup compares the file with the entry again, finds it
    // changed, and answers false while it queues the new analysis.
    TestKicks::pumpMessages(2100);
    EXPECT_FALSE(cache.lookup(kick.getFullPathName(), key));
    ASSERT_TRUE(analysed(cache, kick, key));
    EXPECT_EQ(key.note, 45);

    // A deleted file loses its entry: bringing the same bytes and time back needs a new analysis.
    ASSERT_TRUE(kick.deleteFile());
    TestKicks::pumpMessages(2100);
    // This lookup is what drops the entry, since it runs while the file is gone. Without it the
    // cache would not have seen the deletion, and the restored size and time would match the old
    // entry.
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
    // The attribute order is part of the expected format, so a new attribute or a change of order
    // fails here.
    const juce::StringArray order{"path", "size",  "modified", "valid",   "hz",
                                  "note", "cents", "glide",    "settled", "approx"};
    const auto* first = xml->getChildElement(0);
    ASSERT_EQ(first->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(first->getAttributeName(i), order[i]);
    EXPECT_EQ(first->getStringAttribute("path"), kicks[0].getFullPathName());
    // Sizes are stored as floating-point numbers, so 1000 bytes are written as "1000.0".
    EXPECT_EQ(first->getStringAttribute("size"), juce::String(kicks[0].getSize()) + ".0");

    orv::KeyCache restarted;
    restarted.setCacheFile(cacheFile);
    int changes = 0;
    restarted.onChange = [&] { ++changes; };
    const int notes[] = {30, 40, 48};
    for (int i = 0; i < 3; ++i)
    {
        KeyResult key;
        // A single lookup has to answer, with no polling: the size and time in the file match the
        // kicks on disk. That no change is announced afterwards shows that nothing was queued
        // behind the answers.
        ASSERT_TRUE(restarted.lookup(kicks[i].getFullPathName(), key));
        EXPECT_TRUE(key.valid);
        EXPECT_EQ(key.note, notes[i]);
    }
    TestKicks::pumpMessages(300);
    EXPECT_EQ(changes, 0);
}

// Latin-1 names, which the framework's writer would change and its comparison would find equal
// up to the "\xe0" it reads as the end of the text.
TEST_F(KeyCacheTest, KicksWhoseNamesAreNotUtf8KeepTheirOwnKeysAndTheirExactPaths)
{
    struct Kick
    {
        const char* name;
        int note;
    };
    // The two names beginning "Voil" differ only after the stray byte, and each kick has its own
    // note, so entries merged under one path would return a wrong key.
    const Kick kicks[] = {{"caf\xe9.wav", 40}, {"Voil\xe0 1.wav", 45}, {"Voil\xe0 2.wav", 50}};
    juce::StringArray paths;
    {
        orv::KeyCache cache;
        cache.setCacheFile(cacheFile);
        for (const auto& kick : kicks)
        {
            const auto file = writeKick(ForeignNames::ofBytes(kick.name), kick.note);
            paths.add(file.getFullPathName());
            KeyResult key;
            ASSERT_TRUE(analysed(cache, file, key)) << kick.name;
            EXPECT_EQ(key.note, kick.note) << kick.name;
        }
    }

    const auto xml = BoundedXmlReader::parse(cacheFile, BoundedXmlReader::perUserFile);
    ASSERT_NE(xml, nullptr);
    juce::StringArray saved;
    for (const auto* e : xml->getChildIterator())
        saved.add(ExactXmlAttribute::get(*e, "path"));
    // Sorted on both sides, because the file follows the map's order and the list the order of
    // writing. The comparison is by bytes, as comparing the strings could miss a difference.
    EXPECT_EQ(ForeignNames::sortedBytesOf(saved), ForeignNames::sortedBytesOf(paths));

    orv::KeyCache restarted;
    restarted.setCacheFile(cacheFile);
    for (int i = 0; i < paths.size(); ++i)
    {
        KeyResult key;
        ASSERT_TRUE(restarted.lookup(paths[i], key)) << kicks[i].name;
        EXPECT_EQ(key.note, kicks[i].note) << kicks[i].name;
    }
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
        // The kick on disk is at note 36, so an answer of 40 can come only from this entry and not
        // from an analysis.
        e->setAttribute("note", 40);
        // An entry without a path belongs to no file. It must not disturb the one before it, and
        // the attributes left out of that one, such as "approx", take their defaults.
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
    // The entry is the same as before and still matches the kick. Only the root tag differs, and
    // that alone has to keep the file from being used.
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

    // Waits for the path that was queued last, with a longer limit as a hundred kicks come before
    // it. The loop at the end then checks that none of the others was passed over.
    ASSERT_TRUE(waitFor([&] { return cache.lookup(paths[99], key); }, 60000));
    TestKicks::pumpMessages(300);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    ASSERT_FALSE(calls.empty());
    // The allowance grows with the time taken: a run of 1,500 ms may give 1500 / 150 + 2 = 12
    // notices, far fewer than one for each kick.
    EXPECT_LE(calls.size(), elapsed / 150 + 2);
    // Leaves out the last gap, since the notice for the end of the queue may follow sooner. With
    // five calls, the gaps before the second, third and fourth are checked and the one before the
    // fifth is not.
    for (size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_GE(calls[i] - calls[i - 1], 100u) << i;
    for (const auto& path : paths)
        EXPECT_TRUE(cache.lookup(path, key)) << path;
}

TEST_F(KeyCacheTest, ResultsFoundJustBeforeTheProcessorIsDestroyedAreSaved)
{
    juce::StringArray paths;
    for (int i = 0; i < 40; ++i)
        paths.add(writeKick("long" + juce::String(i) + ".wav", 36, 1.5).getFullPathName());

    // The first result is saved at once and the next save is due ten seconds later, so every
    // result after the first reaches the file only through the save as the thread stops.
    juce::StringArray found;
    auto processor = std::make_unique<ZubAudioProcessor>();
    KeyResult key;
    ASSERT_TRUE(waitFor(
        [&]
        {
            // Paths already answered are not asked again, so the list holds each one once. Four
            // results are enough to have some after the first save while most of the queue is
            // still waiting.
            for (const auto& path : paths)
                if (!found.contains(path) && processor->keyCache.lookup(path, key))
                    found.add(path);
            return found.size() >= 4;
        }));
    ASSERT_LT(found.size(), paths.size()) << "the queue ran empty, which saves too";

    const auto before = juce::Time::getMillisecondCounter();
    processor.reset();
    // Destruction must not work through the rest of the queue. It may finish the kick in hand,
    // then save and stop.
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 2000u) << "waits for one analysis at most";

    const auto saved = pathsIn(ZubAudioProcessor::getKeyCacheFile());
    // Checks that the found ones are contained and not that the lists are equal, because the
    // thread may finish another kick after the last poll.
    for (const auto& path : found)
        EXPECT_TRUE(saved.contains(path)) << path;
    EXPECT_LT(saved.size(), paths.size());
    const auto xml = juce::parseXML(ZubAudioProcessor::getKeyCacheFile());
    ASSERT_NE(xml, nullptr);
    for (const auto* e : xml->getChildIterator())
    {
        // Holds for every entry in the file, so a kick whose analysis was cut short by the stop
        // must not be saved as one without a key.
        EXPECT_TRUE(e->getBoolAttribute("valid"));
        EXPECT_EQ(e->getIntAttribute("note"), 36);
    }
}

TEST_F(KeyCacheTest, ALookUpIsNotHeldUpByASaveOfALargeCache)
{
    constexpr int entries = 60000;
    const auto source = folder.getChildFile("large.xml");
    writeStaleCache(source, stalePaths(entries));
    orv::KeyCache cache;
    cache.load(source);

    std::atomic<bool> saving{true};
    double saveMs = 0.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::thread saver(
        [&]
        {
            cache.save(cacheFile);
            // Set before the flag is cleared and read after the join, so the main thread sees the
            // finished value without a lock of its own.
            saveMs = juce::Time::getMillisecondCounterHiRes() - start;
            saving = false;
        });

    double longestMs = 0.0;
    int lookupsDuringSave = 0;
    KeyResult key;
    while (saving)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        cache.lookup("/nowhere/missing.wav", key);
        longestMs = std::max(longestMs, juce::Time::getMillisecondCounterHiRes() - before);
        // Counts only lookups that ended while the save was still running. The minimum of ten
        // further down makes sure that the two really overlapped; otherwise the time limit would
        // prove nothing.
        if (saving)
            ++lookupsDuringSave;
    }
    saver.join();

    EXPECT_GE(lookupsDuringSave, 10);
    // A lookup that waited for the whole save would take about as long as the save itself.
    // Measuring against half of it keeps the check independent of the machine's speed.
    EXPECT_LT(longestMs, saveMs / 2) << "save " << saveMs << " ms";
    const auto saved = pathsIn(cacheFile);
    ASSERT_EQ(saved.size(), entries);
    EXPECT_EQ(saved[0], stalePath(0));
    EXPECT_EQ(saved[entries - 1], stalePath(entries - 1));
}

TEST_F(KeyCacheTest, DestroyingTheProcessorDuringASaveOfALargeCacheIsClean)
{
    constexpr int entries = 60000;
    // Written before the processor exists, so that its cache starts out with these entries. The
    // count expected at the end, 60,001, shows that they were loaded and then saved whole together
    // with the new kick.
    writeStaleCache(ZubAudioProcessor::getKeyCacheFile(), stalePaths(entries));
    const auto kick = writeKick("Kick.wav", 40);

    auto processor = std::make_unique<ZubAudioProcessor>();
    bool changed = false;
    processor->keyCache.onChange = [&] { changed = true; };
    KeyResult key;
    EXPECT_FALSE(processor->keyCache.lookup(kick.getFullPathName(), key));
    // The first result is announced and then saved at once: the processor goes while the thread
    // writes the whole cache. Nothing here takes the cache's lock, which would wait for the save.
    ASSERT_TRUE(waitFor([&] { return changed; }));
    processor.reset();

    const auto saved = pathsIn(ZubAudioProcessor::getKeyCacheFile());
    EXPECT_EQ(saved.size(), entries + 1);
    EXPECT_TRUE(saved.contains(kick.getFullPathName()));
}

namespace
{
struct RoundTrip
{
    // Names the test case, so it may hold only letters, digits and underscores.
    const char* name;
    // A function and not the list itself, so the tens of thousands of paths are built when the
    // case runs and not when the cases are registered.
    juce::StringArray (*makeStalePaths)();
    bool pastTheLimit;
};

// GoogleTest finds this function by the type's namespace and uses it for messages, where it would
// otherwise print the bytes of the struct.
void PrintTo(const RoundTrip& row, std::ostream* out)
{
    *out << row.name;
}

class KeyCacheRoundTrip : public KeyCacheTest, public testing::WithParamInterface<RoundTrip>
{
};
} // namespace

// A cache of stale entries and one in use is saved and read back by the per-user reader. When the
// file cannot hold them all, it keeps the entry in use and the stale ones first in the map's
// order, as many as fit.
TEST_P(KeyCacheRoundTrip, ReadsBackTheFileItSavesAndKeepsTheEntryInUse)
{
    auto stale = GetParam().makeStalePaths();
    const auto source = folder.getChildFile("source.xml");
    writeStaleCache(source, stale);
    // The source must be within the limit itself, or the load would be refused and the test would
    // say nothing about saving.
    ASSERT_LE(source.getSize(), perUserLimit());
    const auto kick = writeKick("Kick.wav", 40);
    {
        orv::KeyCache cache;
        cache.load(source);
        KeyResult key;
        ASSERT_TRUE(analysed(cache, kick, key));
        cache.save(cacheFile);
    }

    const auto size = cacheFile.getSize();
    EXPECT_LE(size, perUserLimit());
    const auto xml = BoundedXmlReader::parse(cacheFile, BoundedXmlReader::perUserFile);
    ASSERT_NE(xml, nullptr) << "the reader refused the file of " << size << " bytes";
    juce::StringArray saved;
    int changed = 0;
    for (const auto* e : xml->getChildIterator())
    {
        // The kick is set apart before the stale paths are collected, so that those can be
        // compared in order with the list they came from.
        if (e->getStringAttribute("path") == kick.getFullPathName())
        {
            EXPECT_EQ(e->getIntAttribute("note"), 40);
            continue;
        }
        saved.add(e->getStringAttribute("path"));
        if (e->getStringAttribute("modified") != "1.7e12" || e->getStringAttribute("note") != "33")
            ++changed;
    }
    EXPECT_EQ(changed, 0) << "stale entries whose values changed";
    EXPECT_EQ(saved.size() + 1, xml->getNumChildElements()) << "the kick in use is kept";
    EXPECT_EQ(saved.size() < stale.size(), GetParam().pastTheLimit) << saved.size() << " saved";
    if (GetParam().pastTheLimit)
    {
        // Size divided by the number of entries, the kick included, is the average entry, and the
        // file plus two of those must pass the limit. With 1,000 bytes in 10 entries the sum is
        // 1000 + 2000 / 10 = 1,200. The second entry allows for differences in length.
        EXPECT_GT(size + 2 * size / (saved.size() + 1), perUserLimit())
            << "only what does not fit is dropped";
    }
    // Cuts the list down to as many paths as were saved, so the comparison asks for an unbroken
    // run from the start. When everything fitted, nothing is removed.
    stale.removeRange(saved.size(), stale.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both lists in full.
    EXPECT_TRUE(saved == stale);
}

INSTANTIATE_TEST_SUITE_P(KeyCache, KeyCacheRoundTrip,
                         testing::Values(RoundTrip{"CyrillicPaths", cyrillicPaths, false},
                                         RoundTrip{"CjkPaths", cjkPaths, false},
                                         RoundTrip{"LongAsciiPathsPastTheLimit", longAsciiPaths, true}),
                         [](const testing::TestParamInfo<RoundTrip>& row) { return row.param.name; });
