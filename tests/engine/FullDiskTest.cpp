// A user's kick is never lost or cut off on a full disk or on another volume: each case runs on
// small file systems of its own.
#include "engine/DragFolder.h"
#include "engine/KickLibrary.h"
#include "support/SmallDisk.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr double rate = 44100.0;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File writeKick(const juce::File& file, double seconds = 1.0)
{
    KickRecipe recipe;
    recipe.lengthSeconds = seconds;
    EXPECT_TRUE(TestKicks::writeWav(file, KickSynth::render(recipe, rate), rate));
    return file;
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

testing::AssertionResult holds(const juce::File& file, const juce::MemoryBlock& content)
{
    if (contentOf(file) == content)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << file.getFullPathName() << " holds " << file.getSize() << " of " << content.getSize() << " bytes"
           << (file.existsAsFile() ? "" : " (no such file)");
}

class FullDiskTest : public testing::Test
{
protected:
    void SetUp() override { unsetenv("XDG_DATA_HOME"); }

    // User Kicks/Far is a link onto the disk's folder "Kicks", as a user links in another drive.
    void linkFarFolderOnto(const juce::File& disk)
    {
        ASSERT_TRUE(userKicks.createDirectory());
        ASSERT_TRUE(disk.getChildFile("Kicks").createDirectory());
        const auto far = userKicks.getChildFile("Far");
        if (!far.isSymbolicLink())
            ASSERT_TRUE(disk.getChildFile("Kicks").createSymbolicLink(far, true));
    }

    juce::File userKicks = getUserKicksFolder();
};
} // namespace

TEST_F(FullDiskTest, AMoveOntoAFullDiskLeavesTheKickWhereItWas)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const SmallDisk disk(home().getChildFile("disk"));
    ASSERT_TRUE(disk.isMounted());
    linkFarFolderOnto(disk.folder);
    const auto kick = writeKick(userKicks.getChildFile("Kick.wav"));
    const auto original = contentOf(kick);

    ASSERT_TRUE(disk.fillLeaving(original.getSize() / 2));
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(kick, "Far").isEmpty());
    EXPECT_TRUE(holds(kick, original));
    EXPECT_FALSE(disk.folder.getChildFile("Kicks/Kick.wav").exists());

    ASSERT_TRUE(disk.fillLeaving(2 * original.getSize()));
    EXPECT_EQ(ZubAudioProcessor::moveUserKickToFolder(kick, "Far"),
              userKicks.getChildFile("Far/Kick.wav").getFullPathName());
    EXPECT_FALSE(kick.exists());
    EXPECT_TRUE(holds(disk.folder.getChildFile("Kicks/Kick.wav"), original));
}

TEST_F(FullDiskTest, ADragOutThatCannotBeWrittenLeavesNoFileAndReportsTheFailure)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    // A small kick: its whole file fits the stream buffer that a writer flushes only at the end.
    ZubAudioProcessor processor;
    KickRecipe recipe;
    recipe.lengthSeconds = 0.05;
    TestKicks::installKick(processor, TestKicks::makeSample(KickSynth::render(recipe, rate), rate));

    const SmallDisk cache(home().getChildFile(".cache"));
    ASSERT_TRUE(cache.isMounted());
    const auto folder = processor.getInstanceDragFolder();
    ASSERT_TRUE(DragFolder::prepare(ZubAudioProcessor::getDragFolder()) && DragFolder::prepare(folder));

    // A full disk: not even an empty file is handed out.
    ASSERT_TRUE(cache.fillLeaving(0));
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);

    ASSERT_TRUE(cache.fillLeaving(SmallDisk::defaultBytes));
    ASSERT_TRUE(cache.makeReadOnly());
    EXPECT_TRUE(processor.exportProcessedKickForDrag().isEmpty());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(FullDiskTest, AnImportOntoAFullDiskReportsOnlyWholeCopies)
{
    if (!SmallDisk::runsInPrivateMounts())
        return;
    const auto first = writeKick(home().getChildFile("Downloads/First.wav"), 0.5);
    const auto second = writeKick(home().getChildFile("Downloads/Second.wav"), 0.5);
    const auto pack = writeKick(home().getChildFile("Downloads/Pack/Third.wav"), 0.5);

    const SmallDisk disk(userKicks);
    ASSERT_TRUE(disk.isMounted());
    ASSERT_TRUE(disk.fillLeaving(static_cast<size_t>(first.getSize() * 3 / 2)));

    const auto added = ZubAudioProcessor::importKicks(
        {first.getFullPathName(), second.getFullPathName(), pack.getParentDirectory().getFullPathName()}, {});
    EXPECT_EQ(added.joinIntoString("\n"), userKicks.getChildFile("First.wav").getFullPathName());
    EXPECT_TRUE(holds(userKicks.getChildFile("First.wav"), contentOf(first)));
    EXPECT_FALSE(userKicks.getChildFile("Second.wav").exists());
    EXPECT_FALSE(userKicks.getChildFile("Pack/Third.wav").exists());
}
