#include "engine/ZubAudioProcessor.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int changes = 200;

// What is wrong with one saved blob, or the empty string when it is a whole state of a real kick.
juce::String faultOf(const juce::MemoryBlock& blob, const juce::StringArray& kicks)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    if (xml == nullptr)
        return "a blob that does not parse";
    if (const auto path = xml->getStringAttribute("samplePath"); !kicks.contains(path))
        return "the kick path \"" + path + "\"";
    if (const auto scale = xml->getStringAttribute("uiScale"); scale != "0.75" && scale != "1.0")
        return "the scale \"" + scale + "\"";
    for (const auto* flag : {"uiDarkMode", "showTooltips"})
        if (const auto value = xml->getStringAttribute(flag); value != "0" && value != "1")
            return juce::String(flag) + " \"" + value + "\"";
    return {};
}
} // namespace

// A host may save, and restore, on a thread of its own while the window changes the kick and the
// settings. Every blob it gets must be a whole state that names a kick that was really loaded.
TEST(ConcurrentStateSave, SavesFromAHostThreadAreWholeWhileTheWindowChangesKicksAndSettings)
{
    const juce::StringArray kicks{TestKicks::writeKickInHome("One.wav", 45.0).getFullPathName(),
                                  TestKicks::writeKickInHome("Two.wav", 55.0).getFullPathName(),
                                  TestKicks::writeKickInHome("Three.wav", 65.0).getFullPathName()};
    ZubAudioProcessor processor;
    ASSERT_TRUE(processor.loadSample(juce::File(kicks[0])));
    const auto firstKickState = TestKicks::saveState(processor);

    std::atomic<bool> stop{false};
    std::atomic<bool> hostMayRestore{false};
    std::atomic<int> saves{0};
    juce::StringArray faults;
    std::thread host(
        [&]
        {
            while (!stop.load())
            {
                if (const auto fault = faultOf(TestKicks::saveState(processor), kicks); fault.isNotEmpty())
                    faults.addIfNotAlreadyThere(fault);
                ++saves;
                // At most one restore per change, so their posts never pile up.
                if (hostMayRestore.exchange(false))
                    TestKicks::restoreState(processor, firstKickState);
            }
        });

    while (saves.load() == 0)
        std::this_thread::yield();
    const int savesBefore = saves.load();

    for (int i = 0; i < changes; ++i)
    {
        processor.pushUndoStep();
        EXPECT_TRUE(processor.loadSample(juce::File(kicks[i % kicks.size()])));
        processor.setUiScale(i % 2 == 0 ? 0.75f : 1.0f);
        processor.setUiDarkMode(i % 3 == 0);
        processor.setShowTooltips(i % 5 != 0);
        if (i % 4 == 0)
        {
            processor.undo();
            processor.redo();
        }
        if (i % 10 == 0)
            TestKicks::restoreState(processor, firstKickState);
        if (i % 3 == 0)
            hostMayRestore.store(true);
        // Delivers the posts of the restores to the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    stop.store(true);
    host.join();
    EXPECT_GT(saves.load(), savesBefore) << "the saves ran while the kicks changed";
    EXPECT_TRUE(faults.isEmpty()) << faults.joinIntoString("; ");
}
