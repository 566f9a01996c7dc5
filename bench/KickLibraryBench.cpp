// Listing a large User Kicks tree: 10,000 kicks in 300 folders.
#include "engine/KickLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds a tree of empty files and times two listings of it, one of the kicks and one of the
// folders.
constexpr int folders = 300;
constexpr int kicks = 10000;

juce::File makeTree()
{
    const auto root = juce::File::createTempFile("userkicks");
    for (int i = 0; i < kicks; ++i)
    {
        // Kick 645 gets f = 45 and lands in "Pack 1/Set 45". Each pack holds 30 sets, and each set
        // 33 or 34 kicks.
        const int f = i % folders;
        const auto folder =
            root.getChildFile("Pack " + juce::String(f / 30)).getChildFile("Set " + juce::String(f));
        // Repeated for each kick; it succeeds when the folder already exists.
        folder.createDirectory();
        folder.getChildFile("Kick " + juce::String(i) + ".wav").create();
    }
    return root;
}

void listUserKicks(benchmark::State& state)
{
    const auto root = makeTree();
    for (auto _ : state)
    {
        const auto list = KickLibrary::listUserKicks(root);
        if (list.size() != kicks)
            state.SkipWithError("wrong number of kicks");
        benchmark::DoNotOptimize(list.getRawDataPointer());
    }
    root.deleteRecursively();
}

void listUserKickFolders(benchmark::State& state)
{
    const auto root = makeTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(KickLibrary::listUserKickFolders(root));
    root.deleteRecursively();
}
} // namespace

BENCHMARK(listUserKicks)->Unit(benchmark::kMillisecond);
BENCHMARK(listUserKickFolders)->Unit(benchmark::kMillisecond);
