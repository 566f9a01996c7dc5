// Writes the factory kick library into the folder given on the command line.
#include "KickSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr double factoryRate = 44100.0;
constexpr int factoryBits = 24;

bool writeKick(const juce::File& file, const std::vector<float>& samples)
{
    // A stream opened on an existing file starts at its end, so without the delete a second run
    // would append new audio behind the old.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), factoryRate, 1, factoryBits, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it exists and deletes it when destroyed. Releasing after the
    // null test leaves a failed creation to the smart pointer and avoids a double delete.
    stream.release();

    const float* channels[] = {samples.data()};
    return writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size()));
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zub_kick_generator <folder>\n");
        return 2;
    }

    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
        return 1;

    for (const auto& recipe : KickSynth::factoryRecipes())
    {
        // The recipe name becomes the file name. The first failure ends the run and leaves the
        // files already written in place.
        const auto file = folder.getChildFile(juce::String(recipe.name) + ".wav");
        if (!writeKick(file, KickSynth::render(recipe, factoryRate)))
            return 1;
    }
    return 0;
}
