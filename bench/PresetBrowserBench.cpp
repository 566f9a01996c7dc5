// The kick browser rebuilds its rows for every paint, hit test and tooltip, so their cost is its
// responsiveness: 20,000 kicks in 1,000 folders with 2,000 favourites, per tab, and one whole paint.
#include "engine/KeyCache.h"
#include "kit/Fonts.h"
#include "kit/PresetBrowserPopup.h"

#include <benchmark/benchmark.h>

namespace
{
// Library makes the lists, Fixture puts a browser over them and brings it to the wanted tab and
// folder, and the benchmarks then time building rows, replacing the kick list or painting. The
// browser holds pointers to the fixture's favourites and key cache, so these must live as long as
// it does. buildRows is shared by the four row benchmarks, which differ only in tab and folder.
constexpr int topFolders = 50;
constexpr int subFoldersEach = 19;
constexpr int kicksPerFolder = 20;
constexpr int favouriteEvery = 10;

// Folders "Pack n" and "Pack n/Part m": 50 + 50 * 19 = 1,000 folders, each with 20 kicks.
struct Library
{
    Library()
    {
        // Used only to form full paths; neither the folder nor the kicks are created on disk.
        const auto root =
            juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zub-bench-kicks");
        for (int t = 0; t < topFolders; ++t)
        {
            const juce::String top = "Pack " + juce::String(t);
            folders.add(top);
            for (int s = 0; s < subFoldersEach; ++s)
                folders.add(top + "/Part " + juce::String(s));
        }
        for (const auto& folder : folders)
            for (int k = 0; k < kicksPerFolder; ++k)
            {
                const auto id = folder + "/Kick " + juce::String(k) + ".wav";
                // The size is read before the kick is added, so kicks 0, 10, 20 and so on are
                // chosen: "Kick 0" and "Kick 10" of each folder, 2,000 in all.
                if (kicks.size() % favouriteEvery == 0)
                    favourites.add(id);
                kicks.push_back(
                    {root.getChildFile(id).getFullPathName(), "KICK " + juce::String(k), id, true, folder});
            }
    }

    juce::StringArray folders;
    juce::StringArray favourites;
    std::vector<orv::PresetBrowserPopup::KickEntry> kicks;
};

struct Fixture
{
    // The list is set before the tab and the folder are chosen, so both act on a filled browser.
    // An empty folder name stands for the top level.
    explicit Fixture(orv::PresetBrowserPopup::Tab tab, const juce::String& folder = {})
    {
        parent.setSize(400, 710);
        parent.addChildComponent(browser);
        browser.setBounds(parent.getLocalBounds());
        browser.setKickList(library.kicks, library.folders);
        if (tab == orv::PresetBrowserPopup::Tab::user)
            browser.showUserKicks();
        browser.setCurrentFolder(folder);
        if (tab == orv::PresetBrowserPopup::Tab::favourites)
        {
            // The favourites tab is reached by a simulated click on the middle of the tab bar, so
            // this depends on the tab's position there.
            const auto tabs = browser.getTabBarBounds();
            const juce::Point<float> favouritesTab(static_cast<float>(tabs.getCentreX()),
                                                   static_cast<float>(tabs.getCentreY()));
            const auto now = juce::Time::getCurrentTime();
            browser.mouseDown(juce::MouseEvent(
                juce::Desktop::getInstance().getMainMouseSource(), favouritesTab, {},
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                juce::MouseInputSource::defaultTiltY, &browser, &browser, now, favouritesTab, now, 1, false));
        }
    }

    // The order of these members matters: the browser is declared last and so destroyed first,
    // before the parent it sits in and the data it points to.
    Library library;
    orv::KeyCache keyCache;
    juce::Component parent;
    orv::PresetBrowserPopup browser{&library.favourites, &keyCache};
};

void buildRows(benchmark::State& state, orv::PresetBrowserPopup::Tab tab, const juce::String& folder)
{
    Fixture fixture(tab, folder);
    // Guards against a click that lands on another tab, for instance after a layout change;
    // without it the wrong rows would be timed unnoticed.
    if (fixture.browser.getCurrentTab() != tab)
    {
        state.SkipWithError("the browser did not switch to the tab");
        return;
    }
    size_t rows = 0;
    for (auto _ : state)
    {
        auto built = fixture.browser.buildRows();
        rows = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    // Reported beside the time, so that a change in cost can be told from a change in the number
    // of rows.
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_BrowserRowsAllKicks(benchmark::State& state)
{
    buildRows(state, orv::PresetBrowserPopup::Tab::allKicks, {});
}

void BM_BrowserRowsFavourites(benchmark::State& state)
{
    buildRows(state, orv::PresetBrowserPopup::Tab::favourites, {});
}

void BM_BrowserRowsUserTop(benchmark::State& state)
{
    buildRows(state, orv::PresetBrowserPopup::Tab::user, {});
}

void BM_BrowserRowsUserFolder(benchmark::State& state)
{
    buildRows(state, orv::PresetBrowserPopup::Tab::user, "Pack 7");
}

void BM_BrowserSetKickList(benchmark::State& state)
{
    Fixture fixture(orv::PresetBrowserPopup::Tab::user);
    for (auto _ : state)
        fixture.browser.setKickList(fixture.library.kicks, fixture.library.folders);
}

void BM_BrowserPaint(benchmark::State& state)
{
    // Held for the whole benchmark and declared before the fixture, so it outlives the browser
    // that paints.
    const auto typefaces = orv::Fonts::TypefaceCache::getShared();
    Fixture fixture(orv::PresetBrowserPopup::Tab::allKicks);
    fixture.browser.show();
    juce::Image image(juce::Image::ARGB, 400, 710, true);
    for (auto _ : state)
    {
        // The image is reused and only the graphics context is new, so allocating the image is not
        // timed.
        juce::Graphics g(image);
        fixture.browser.paintEntireComponent(g, false);
    }
}
} // namespace

BENCHMARK(BM_BrowserRowsAllKicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserRowsFavourites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserRowsUserTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserRowsUserFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowserSetKickList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserPaint)->Unit(benchmark::kMicrosecond);
