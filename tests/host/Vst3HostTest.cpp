// Loads the built ZUB.vst3 through the framework's VST3 hosting, as a host would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace
{
// Scans the bundle named by the ZUB_VST3_BUNDLE macro and creates an instance of the first type
// found. An empty pointer stands for a scan that found nothing or a creation that failed, so
// callers assert on it before use.
std::unique_ptr<juce::AudioPluginInstance> loadZub(double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZUB_VST3_BUNDLE);
    if (found.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription(*found[0], rate, block, error);
}

// The peak of the blocks rendered, with a note at the start of the first one unless told otherwise.
float renderNote(juce::AudioPluginInstance& plugin, int blocks, int block, bool withNote = true)
{
    juce::AudioBuffer<float> buffer(2, block);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && withNote)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
        // The buffer is reused, so the sound of the last block is cleared before the next call.
        buffer.clear();
        plugin.processBlock(buffer, midi);
        // The magnitude spans both channels, so the result is the loudest sample of either one.
        peak = std::max(peak, buffer.getMagnitude(0, block));
    }
    return peak;
}

// Looks a parameter up by its display name and not by position; null when no name matches.
juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

class Vst3HostTest : public testing::Test
{
protected:
    // Keeps the framework's message manager alive for the whole test; plugin instances are locals
    // of the test body and so are gone before it.
    juce::ScopedJuceInitialiser_GUI juceInit;
};
} // namespace

TEST_F(Vst3HostTest, DescribesTheInstrument)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, ZUB_VST3_BUNDLE);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, "ZUB");
    EXPECT_EQ(found[0]->manufacturerName, "Quarrow");
    EXPECT_EQ(found[0]->version, "1.3.1");
    EXPECT_TRUE(found[0]->isInstrument);
    EXPECT_TRUE(found[0]->category.contains("Instrument"));
    EXPECT_TRUE(found[0]->category.contains("Drum"));
}

TEST_F(Vst3HostTest, HasOneStereoOutputAndTheSixParameters)
{
    auto plugin = loadZub(48000.0, 512);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getBusCount(true), 0);
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(plugin->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        names.add(parameter->getName(64));
    // Only presence is checked: the list seen by a host can hold more entries than these six, such
    // as a bypass.
    for (const auto* name : {"Transient", "Punch", "Length", "Tone", "Tune", "Output"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST_F(Vst3HostTest, PlaysTheFirstFactoryKickAndThenFallsSilent)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int noteOffset = 100;
    auto plugin = loadZub(rate, block);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(rate, block);

    // Three seconds: the kick, its tail and the silence after it.
    const int blocks = static_cast<int>(3.0 * rate) / block;
    // 3 s at 48000 Hz hold 281 whole blocks of 512, or 143872 samples.
    juce::AudioBuffer<float> output(2, blocks * block);
    juce::AudioBuffer<float> buffer(2, block);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), noteOffset);
        buffer.clear();
        plugin->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom(c, b * block, buffer, c, 0, block);
    }
    plugin->releaseResources();

    for (int c = 0; c < 2; ++c)
    {
        // The note sits 100 samples into the first block, so the samples before it must be exactly
        // zero; a plugin that started notes at the edge of the block would fail here.
        EXPECT_EQ(output.getMagnitude(c, 0, noteOffset), 0.0f) << "sound before the note";
        // Sound is due within 64 samples, about 1.3 ms, of the note.
        EXPECT_GT(output.getMagnitude(c, noteOffset, 64), 0.01f) << "the kick starts with the note";
        EXPECT_GT(output.getMagnitude(c, noteOffset, static_cast<int>(0.2 * rate)), 0.3f);
        // The last second starts at sample 95872, just under two seconds after the note.
        const int lastSecond = output.getNumSamples() - static_cast<int>(rate);
        EXPECT_LT(output.getMagnitude(c, lastSecond, static_cast<int>(rate)), 1.0e-6f)
            << "silence after the kick";
    }
}

TEST_F(Vst3HostTest, StateRoundTripsBetweenTwoInstances)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto source = loadZub(rate, block);
    auto target = loadZub(rate, block);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    source->prepareToPlay(rate, block);
    target->prepareToPlay(rate, block);

    // TUNE and OUTPUT values on their steps (3 semitones, -12 dB), so that no snapping shows.
    const std::map<juce::String, float> normalised{{"Transient", 0.25f}, {"Punch", 0.5f},  {"Length", 0.6f},
                                                   {"Tone", 0.35f},      {"Tune", 0.625f}, {"Output", 0.5f}};
    for (const auto& [name, value] : normalised)
    {
        auto* parameter = parameterNamed(*source, name);
        ASSERT_NE(parameter, nullptr) << name;
        parameter->setValueNotifyingHost(value);
    }
    // Parameter changes reach a VST3 processor with a process call, so one block is rendered
    // before the state is read; without it the state could still hold the old values.
    renderNote(*source, 1, block);

    juce::MemoryBlock saved;
    source->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u);
    target->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    for (const auto& [name, value] : normalised)
        EXPECT_NEAR(parameterNamed(*target, name)->getValue(), parameterNamed(*source, name)->getValue(),
                    1e-5f)
            << name;

    // Saving what was restored gives the same state, and the restored instance plays.
    juce::MemoryBlock again;
    target->getStateInformation(again);
    // Comparing the whole blocks also covers state that is no parameter and was not compared
    // above.
    EXPECT_EQ(again, saved);
    EXPECT_GT(renderNote(*target, 20, block), 0.01f);
}

TEST_F(Vst3HostTest, AfterTheBypassParameterNothingOfAnEarlierHitSounds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // 93 whole blocks of 512, or 47616 samples.
    constexpr int oneSecond = static_cast<int>(rate) / block;
    auto plugin = loadZub(rate, block);
    ASSERT_NE(plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    plugin->prepareToPlay(rate, block);

    EXPECT_GT(renderNote(*plugin, 4, block), 0.1f) << "the hit sounds";
    bypass->setValueNotifyingHost(1.0f);
    // No note is sent here, so a peak above zero could only come from the earlier hit, of which
    // four blocks, about 43 ms, have been played.
    EXPECT_EQ(renderNote(*plugin, oneSecond, block, false), 0.0f) << "silence while bypassed";
    bypass->setValueNotifyingHost(0.0f);
    // The rest of the hit must not resume when processing does.
    EXPECT_EQ(renderNote(*plugin, oneSecond, block, false), 0.0f) << "silence after the bypass";
    EXPECT_GT(renderNote(*plugin, 4, block), 0.1f) << "a new note plays";
    plugin->releaseResources();
}

// OUTPUT moved while the host bypasses: the first hit after the bypass plays at the new level, as
// it does when the same blocks are played instead.
TEST_F(Vst3HostTest, AfterTheBypassParameterTheFirstHitPlaysAtTheOutputSetMeanwhile)
{
    constexpr double rate = 48000.0;
    constexpr int changedBlocks = 2;
    // With blocks of 7 the change has only 14 samples to take effect, with blocks of 4096 it has
    // 8192, so a level that glides over rendered time would show in the small ones.
    for (const int block : {7, 512, 4096})
    {
        for (const float output : {0.0f, 0.5f})
        {
            // Index 0 is the bypassed run, index 1 the played one.
            float firstBlockPeak[2] = {};
            for (const bool bypassed : {true, false})
            {
                auto plugin = loadZub(rate, block);
                ASSERT_NE(plugin, nullptr);
                plugin->prepareToPlay(rate, block);
                // Idle blocks come first, so the plugin is already running at its old output level
                // when the change arrives.
                renderNote(*plugin, 8, block, false);
                // Both runs make the same calls; only the value differs.
                plugin->getBypassParameter()->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
                parameterNamed(*plugin, "Output")->setValueNotifyingHost(output);
                renderNote(*plugin, changedBlocks, block, false);
                plugin->getBypassParameter()->setValueNotifyingHost(0.0f);
                firstBlockPeak[bypassed ? 0 : 1] = renderNote(*plugin, 1, block);
                plugin->releaseResources();
            }
            EXPECT_EQ(firstBlockPeak[0], firstBlockPeak[1])
                << "blocks of " << block << ", Output at " << output;
            // Output at 0 must mute completely, although the range of the parameter ends at -60
            // dB.
            if (output == 0.0f)
                EXPECT_EQ(firstBlockPeak[0], 0.0f) << "blocks of " << block;
            else
                EXPECT_GT(firstBlockPeak[0], 0.0f) << "blocks of " << block;
        }
    }
}
