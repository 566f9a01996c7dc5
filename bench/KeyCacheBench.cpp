// Saving a large key cache, and how long a look-up on the message thread waits while that save runs.
#include "engine/KeyCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Builds a key cache file of made-up entries, loads it, then saves it on a second thread while the
// benchmark thread keeps looking up a path and records the longest wait. The entries are added
// from last to first because prepending to an XML element is immediate, while appending walks the
// whole list of children; with three entries, 2, 1, 0 are added and the file reads 0, 1, 2. The
// root element owns and deletes its children.
juce::File writeCacheFile(const juce::File& folder, int entries)
{
    juce::XmlElement root("ZUBKeyCache");
    for (int i = entries; --i >= 0;)
    {
        auto* e = new juce::XmlElement("KEY");
        e->setAttribute("path",
                        "/nowhere/Pack " + juce::String(i / 100) + "/Kick " + juce::String(i) + ".wav");
        e->setAttribute("size", 123456.0);
        e->setAttribute("modified", 1.7e12 + i);
        e->setAttribute("valid", 1);
        e->setAttribute("hz", 55.123456789);
        e->setAttribute("note", 33);
        e->setAttribute("cents", 12.345);
        e->setAttribute("glide", 0.5);
        e->setAttribute("settled", 0.05);
        e->setAttribute("approx", 0);
        root.prependChildElement(e);
    }
    const auto file = folder.getChildFile("keycache.xml");
    root.writeTo(file);
    return file;
}

void saveWhileLookingUp(benchmark::State& state)
{
    const auto entries = static_cast<int>(state.range(0));
    const auto folder = juce::File::createTempFile("keycachebench");
    folder.createDirectory();
    const auto source = writeCacheFile(folder, entries);
    const auto target = folder.getChildFile("saved.xml");

    orv::KeyCache cache;
    cache.load(source);

    double saveMs = 0.0;
    double longestWaitMs = 0.0;
    int lookups = 0;
    for (auto _ : state)
    {
        std::atomic<bool> done{false};
        // Read before the thread starts, so saveMs includes the cost of starting it.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::thread saver(
            [&]
            {
                cache.save(target);
                saveMs = juce::Time::getMillisecondCounterHiRes() - start;
                // Set last, so the look-ups cover the whole save.
                done = true;
            });

        // A path the cache does not hold: the look-up takes the lock twice and touches nothing else.
        KeyResult key;
        while (!done)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            cache.lookup("/nowhere/missing.wav", key);
            longestWaitMs = std::max(longestWaitMs, juce::Time::getMillisecondCounterHiRes() - before);
            ++lookups;
        }
        // The thread refers to locals of this iteration, so it must end before they do; the join
        // also makes saveMs readable without a lock.
        saver.join();
    }
    state.counters["saveMs"] = saveMs;
    state.counters["longestLookupMs"] = longestWaitMs;
    state.counters["lookups"] = lookups;
    folder.deleteRecursively();
}
} // namespace

// Real time is used because the save runs on another thread.
BENCHMARK(saveWhileLookingUp)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
