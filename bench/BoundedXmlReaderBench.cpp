// Reading the costliest per-user files: the largest key cache the writer keeps, of Cyrillic paths
// that it escapes letter by letter, and a hostile file whose every value is just within what one
// value may cost the parser.
#include "engine/BoundedXmlReader.h"
#include "engine/KeyCache.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int cyrillicLetters = 64;
constexpr juce::juce_wchar firstCyrillic = 0x410;
// Seven plain characters and one reference: each append makes the parser copy the value so far.
constexpr const char* hostilePiece = "xxxxxxx&lt;";
constexpr int hostilePiecesPerValue = 1023;

juce::File benchFolder()
{
    const auto folder = juce::File::createTempFile("xmlreaderbench");
    folder.createDirectory();
    return folder;
}

// A key cache saved by the cache itself from a compact source of more Cyrillic paths than the
// saved file can hold.
juce::File writeLargestKeyCache(const juce::File& folder)
{
    juce::MemoryOutputStream text;
    text << "<ZUBKeyCache>\n";
    for (int i = 0; i < 200000; ++i)
    {
        juce::String path("/");
        for (int letter = 0; letter < 60; ++letter)
            path += static_cast<juce::juce_wchar>(firstCyrillic + (i + letter * 7) % cyrillicLetters);
        text << "<KEY path=\"" << path << juce::String(i) << ".wav\" size=\"1000.0\" modified=\"1.7e12\"/>\n";
    }
    text << "</ZUBKeyCache>\n";
    const auto source = folder.getChildFile("source.xml");
    source.replaceWithData(text.getData(), text.getDataSize());

    const auto saved = folder.getChildFile("keycache.xml");
    orv::KeyCache cache;
    cache.load(source);
    cache.save(saved);
    return saved;
}

juce::File writeHostileFile(const juce::File& folder)
{
    const auto value = juce::String::repeatedString(hostilePiece, hostilePiecesPerValue);
    const auto element = "<a v=\"" + value + "\"/>\n";
    const auto elementBytes = element.getNumBytesAsUTF8();
    juce::MemoryOutputStream text;
    text << "<R>\n";
    while (text.getDataSize() + elementBytes + 4 < BoundedXmlReader::perUserFile.maxBytes)
        text << element;
    text << "</R>";
    const auto file = folder.getChildFile("hostile.xml");
    file.replaceWithData(text.getData(), text.getDataSize());
    return file;
}

void readFile(benchmark::State& state, const juce::File& file)
{
    for (auto _ : state)
    {
        const auto xml = BoundedXmlReader::parse(file, BoundedXmlReader::perUserFile);
        if (xml == nullptr)
            state.SkipWithError("the reader refused the file");
        benchmark::DoNotOptimize(xml);
    }
    state.counters["MB"] = static_cast<double>(file.getSize()) / 1e6;
}

void readLargestKeyCache(benchmark::State& state)
{
    const auto folder = benchFolder();
    readFile(state, writeLargestKeyCache(folder));
    folder.deleteRecursively();
}

void readHostileFile(benchmark::State& state)
{
    const auto folder = benchFolder();
    readFile(state, writeHostileFile(folder));
    folder.deleteRecursively();
}
} // namespace

BENCHMARK(readLargestKeyCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readHostileFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
