// Listing a large User Kicks tree: 20,000 kicks, all in one folder or 100 in each of 200 folders.
#include "engine/KickLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kicks = 20000;
constexpr int setsPerPack = 20;

juce::File makeTree(int folders)
{
    const auto root = juce::File::createTempFile("userkicks");
    root.createDirectory();
    for (int i = 0; i < kicks; ++i)
    {
        // Deals the kicks out in turn. With 200 folders, kick 4321 has f = 121 and lands in "Pack
        // 6/Set 121"; with one folder, every kick goes straight into the root.
        const int f = i % folders;
        const auto folder = folders == 1 ? root
                                         : root.getChildFile("Pack " + juce::String(f / setsPerPack))
                                               .getChildFile("Set " + juce::String(f));
        // Also creates the pack folder above it, and succeeds when the folder already exists, as
        // it does after the first round.
        folder.createDirectory();
        // The files are empty, as only their listing is measured.
        folder.getChildFile("Kick " + juce::String(i) + ".wav").create();
    }
    return root;
}

void listUserKicks(benchmark::State& state)
{
    const auto root = makeTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const auto list = KickLibrary::listUserKicks(root);
        // Guards against a fast result from a listing that missed kicks or returned some twice.
        if (list.size() != kicks)
            state.SkipWithError("wrong number of kicks");
        benchmark::DoNotOptimize(list.getRawDataPointer());
    }
    root.deleteRecursively();
}

void listUserKickFolders(benchmark::State& state)
{
    const auto root = makeTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KickLibrary::listUserKickFolders(root));
    root.deleteRecursively();
}
} // namespace

BENCHMARK(listUserKicks)->ArgName("folders")->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);
// Only the nested tree is used, since the flat one has no subfolders.
BENCHMARK(listUserKickFolders)->ArgName("folders")->Arg(200)->Unit(benchmark::kMillisecond);
