// Reading and toggling a "favorites.xml" of 20,000 ids, in a temporary home of its own.
#include "engine/FavouritesStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int ids = 20000;

// Points HOME at a fresh folder holding the favourites file for as long as it lives.
class FavouritesHome
{
public:
    FavouritesHome() : previous(juce::SystemStats::getEnvironmentVariable("HOME", {}))
    {
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        juce::StringArray list;
        for (int i = 0; i < ids; ++i)
            list.add("Pack " + juce::String(i / 100) + "/Kick " + juce::String(i) + ".wav");
        FavouritesStore::save(list);
    }

    ~FavouritesHome()
    {
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::String previous;
    juce::File folder = juce::File::createTempFile("favourites-home");
};

void readFavourites(benchmark::State& state)
{
    const FavouritesHome home;
    for (auto _ : state)
    {
        const auto list = FavouritesStore::read();
        if (list.size() != ids)
            state.SkipWithError("wrong number of ids");
        benchmark::DoNotOptimize(list);
    }
}

void toggleFavourite(benchmark::State& state)
{
    const FavouritesHome home;
    juce::StringArray favourites;
    for (auto _ : state)
        benchmark::DoNotOptimize(FavouritesStore::toggle(favourites, "New.wav"));
}
} // namespace

BENCHMARK(readFavourites)->Unit(benchmark::kMillisecond);
BENCHMARK(toggleFavourite)->Unit(benchmark::kMillisecond);
