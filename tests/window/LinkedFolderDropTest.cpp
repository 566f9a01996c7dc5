// Drops of folders whose links lead back into themselves, into the library or out to the whole
// disk, and of a folder named like the sort history, through the real panel and real files.
#include "WindowFixture.h"

#include <functional>

namespace
{
// Parent of everything that gets dropped. It is wiped at the start of each case, so nothing may be
// expected to last here.
juce::File outside()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Outside");
}

// A failed ASSERT leaves only this helper, not the case that called it. The parent folder is made
// first because a link cannot be created in a missing one.
void link(const juce::File& target, const juce::File& linkFile)
{
    ASSERT_TRUE(linkFile.getParentDirectory().createDirectory());
    ASSERT_TRUE(target.createSymbolicLink(linkFile, true));
}

// Every file below User Kicks, shown or not.
int filesInUserKicks()
{
    // Links are not followed, so a link that had been copied in could not send this count round in
    // circles or out across the disk.
    return getUserKicksFolder()
        .findChildFiles(juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no)
        .size();
}
} // namespace

class LinkedFolderDropTest : public WindowFixture
{
};

TEST_F(LinkedFolderDropTest, EndsWithTheTruthfulToastAndGrowsTheLibraryOnlyByWhatWasAdded)
{
    struct Case
    {
        const char* what;
        // A function and not a ready path, because the files must be built after the loop has
        // wiped the folders.
        std::function<juce::File()> dropped;
        const char* status;
        int added;
    };
    const Case cases[] = {
        {"a pack holding a link to the root",
         []
         {
             writeKick(outside().getChildFile("Wine/Kick.wav"));
             link(juce::File("/"), outside().getChildFile("Wine/z:"));
             return outside().getChildFile("Wine");
         },
         "1 kick added", 1},
        {"a pack holding a link to its parent",
         []
         {
             writeKick(outside().getChildFile("Pack/A.wav"), 50.0);
             writeKick(outside().getChildFile("Pack/Sub/B.wav"), 60.0);
             // Up leads to the folder that holds Pack, so following it would meet A and B again
             // and again. Each must count once.
             link(outside(), outside().getChildFile("Pack/Sub/Up"));
             return outside().getChildFile("Pack");
         },
         "2 kicks added", 2},
        {"a link to User Kicks",
         []
         {
             // The link resolves to the library itself, whose kicks are already there.
             link(getUserKicksFolder(), outside().getChildFile("Library"));
             return outside().getChildFile("Library");
         },
         "Nothing added", 0},
        {"a link to the data folder",
         []
         {
             link(getUserDataFolder(), outside().getChildFile("Data"));
             return outside().getChildFile("Data");
         },
         "Nothing added", 0},
        {"a folder named like the sort history",
         [] { return writeKick(outside().getChildFile("ZUB Sort History/Kick.wav")).getParentDirectory(); },
         "Nothing added", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The editor goes before the processor it works on, and both go before their files are
        // deleted.
        editor.reset();
        processor.reset();
        getUserDataFolder().deleteRecursively();
        outside().deleteRecursively();
        // Every case starts from two listed kicks, so the pack with the parent link must end at
        // four.
        writeUserKick("Alpha.wav");
        writeUserKick("Deep/Bravo.wav", 62.0);
        openEditor();

        const auto dropped = c.dropped();
        // Both counts are taken after the dropped folder is built, so only the drop can change
        // them.
        const auto listedBefore = ZubAudioProcessor::listUserKicks().size();
        const auto filesBefore = filesInUserKicks();

        content().filesDropped({dropped.getFullPathName()}, 200, 400);

        EXPECT_EQ(content().statusMessage, c.status);
        EXPECT_EQ(ZubAudioProcessor::listUserKicks().size(), listedBefore + c.added);
        // Counts the real files as well, since a copy that the listing leaves out would pass the
        // check above.
        EXPECT_EQ(filesInUserKicks(), filesBefore + c.added) << "nothing hidden from the listings";
        EXPECT_FALSE(getUserKicksFolder().getChildFile(KickLibrary::sortHistoryFolderName).exists());
    }
}
