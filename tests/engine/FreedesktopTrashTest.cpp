#include "engine/FreedesktopTrash.h"

#include <gtest/gtest.h>

TEST(FreedesktopTrash, EncodesPathsAsTrashInfoFilesNeed)
{
    struct Case
    {
        const char* path;
        const char* encoded;
    };
    const Case cases[] = {
        {"/home/me/Kick.wav", "/home/me/Kick.wav"},
        {"/home/me/User Kicks/Kick #1%.wav", "/home/me/User%20Kicks/Kick%20%231%25.wav"},
        {"/a/b-c_d.e~f", "/a/b-c_d.e~f"},
        {"/a/\"q\"?&=+", "/a/%22q%22%3F%26%3D%2B"},
        {"/a/back\\slash", "/a/back%5Cslash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreedesktopTrash::encodePath(c.path), c.encoded);
    EXPECT_EQ(FreedesktopTrash::encodePath(juce::String::fromUTF8("/k/\xc3\xa9t\xc3\xa9.wav")),
              "/k/%C3%A9t%C3%A9.wav");
}

TEST(FreedesktopTrash, RefusesWhatItCannotTake)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const FreedesktopTrash trash(home.getChildFile("Trash"));
    EXPECT_FALSE(trash.moveToTrash(home.getChildFile("missing.wav")));
    EXPECT_FALSE(home.getChildFile("Trash/info").getNumberOfChildFiles(juce::File::findFiles) > 0);

    // A trash folder that is a file: the kick stays where it was.
    const auto blocked = home.getChildFile("Blocked");
    ASSERT_TRUE(blocked.replaceWithText("file"));
    const auto kick = home.getChildFile("kick.wav");
    ASSERT_TRUE(kick.replaceWithText("kick"));
    EXPECT_FALSE(FreedesktopTrash(blocked).moveToTrash(kick));
    EXPECT_TRUE(kick.existsAsFile());

    EXPECT_TRUE(trash.moveToTrash(kick));
    EXPECT_FALSE(kick.exists());
    EXPECT_EQ(home.getChildFile("Trash/files/kick.wav").loadFileAsString(), "kick");
}

TEST(FreedesktopTrash, CopiesAcrossFileSystems)
{
    // /dev/shm lies on another file system than the temporary home, so the move cannot rename.
    const auto shared = juce::File("/dev/shm");
    if (!shared.isDirectory())
        GTEST_SKIP() << "no /dev/shm";
    const auto trashFolder = shared.getNonexistentChildFile("zub-trash-test", "", false);
    const auto kick = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("far.wav");
    ASSERT_TRUE(kick.replaceWithText("far kick"));

    EXPECT_TRUE(FreedesktopTrash(trashFolder).moveToTrash(kick));
    EXPECT_FALSE(kick.exists());
    EXPECT_EQ(trashFolder.getChildFile("files/far.wav").loadFileAsString(), "far kick");
    EXPECT_TRUE(trashFolder.getChildFile("info/far.wav.trashinfo").existsAsFile());
    trashFolder.deleteRecursively();
}
