/*
 * Puts small files into a trash folder through FreedesktopTrash and reads the result straight from
 * disk: the file itself under files/ and its record under info/. The trash lies below the
 * temporary home in most tests, and on a second file system in one. Two tests go on to read the
 * Path= line back, since a stored kick is of use only if that line leads to where it came from.
 * The name chosen inside the trash is also checked alone, with paths that need not exist.
 */
#include "engine/FreedesktopTrash.h"
#include "engine/PercentEncoding.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <string>

using ForeignNames::bytesOf;
using ForeignNames::ofBytes;

TEST(FreedesktopTrash, RefusesWhatItCannotTake)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const FreedesktopTrash trash(home.getChildFile("Trash"));
    // A refusal must not leave a record behind: an info file for a kick that was never moved would
    // show up in the trash as an entry without a file.
    EXPECT_FALSE(trash.moveToTrash(home.getChildFile("missing.wav")));
    EXPECT_FALSE(home.getChildFile("Trash/info").getNumberOfChildFiles(juce::File::findFiles) > 0);

    // A trash folder that is a file: the kick stays where it was.
    const auto blocked = home.getChildFile("Blocked");
    ASSERT_TRUE(blocked.replaceWithText("file"));
    const auto kick = home.getChildFile("kick.wav");
    ASSERT_TRUE(kick.replaceWithText("kick"));
    // With a plain file in the way, files/ and info/ cannot be created below it, so the move has
    // to fail before it touches the kick.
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
    // Picks a name that is not yet taken, so the recursive delete at the end removes just what
    // this test made.
    const auto trashFolder = shared.getNonexistentChildFile("zub-trash-test", "", false);
    const auto kick = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("far.wav");
    ASSERT_TRUE(kick.replaceWithText("far kick"));

    EXPECT_TRUE(FreedesktopTrash(trashFolder).moveToTrash(kick));
    EXPECT_FALSE(kick.exists());
    EXPECT_EQ(trashFolder.getChildFile("files/far.wav").loadFileAsString(), "far kick");
    EXPECT_TRUE(trashFolder.getChildFile("info/far.wav.trashinfo").existsAsFile());
    // This folder lies outside the temporary home, so nothing else clears it. The checks above are
    // EXPECTs, which carry on after a failure and so still reach this line.
    trashFolder.deleteRecursively();
}

TEST(FreedesktopTrash, ShortensANameInsideTheTrashUntilItsInfoFileFits)
{
    const auto repeated = [](const std::string& piece, int times)
    {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += piece;
        return all;
    };
    const std::string drum = "\xe9\xbc\x93"; // U+9F13, three bytes in UTF-8
    struct Case
    {
        std::string name;
        int attempt;
        std::string inTrash;
    };
    // The info file adds the 10 bytes of ".trashinfo" to the name, and a file name may have 255
    // bytes, which leaves 245. For 82 drums and ".wav", 241 bytes remain for the stem, so 80 drums
    // of three bytes fit. With attempt 12 the ".12" takes three more, leaving 238 bytes, or 79
    // drums. An extension too long to keep, as in "a.bbb...", is cut at its end like the rest of
    // the name.
    const Case cases[] = {
        {"Kick.wav", 1, "Kick.wav"},
        {"Kick.wav", 2, "Kick.2.wav"},
        {repeated(drum, 82) + ".wav", 1, repeated(drum, 80) + ".wav"},
        {repeated(drum, 82) + ".wav", 12, repeated(drum, 79) + ".12.wav"},
        {repeated("a", 300) + ".wav", 1, repeated("a", 241) + ".wav"},
        {"a." + repeated("b", 250), 1, "a." + repeated("b", 243)},
        // Latin-1 names: every stray byte counts as one, and no cut falls inside a character.
        {"caf\xe9.wav", 1, "caf\xe9.wav"},
        {"Caf\xe9 (1).wav", 3, "Caf\xe9 (1).3.wav"},
        {repeated("\xe9", 250) + ".wav", 1, repeated("\xe9", 241) + ".wav"},
        {"\xe9\xe9" + repeated("\xc3\xa9", 124) + ".wav", 1, "\xe9\xe9" + repeated("\xc3\xa9", 119) + ".wav"},
        {repeated("\xc0\x80", 124) + ".wav", 1, repeated("\xc0\x80", 120) + "\xc0.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ofBytes and bytesOf carry the raw bytes in and out, so that the comparison sees stray
        // bytes as they are.
        const auto name =
            FreedesktopTrash::nameInTrash(juce::File("/k").getChildFile(ofBytes(c.name.c_str())), c.attempt);
        EXPECT_EQ(bytesOf(name), c.inTrash);
        EXPECT_LE(bytesOf(name).size() + std::string(".trashinfo").size(), 255u);
    }
}

TEST(FreedesktopTrash, AKickWithALongNameCanBeRestored)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    juce::String name;
    for (int i = 0; i < 82; ++i)
        name += juce::String::charToString(static_cast<juce::juce_wchar>(0x9f13));
    name += ".wav";
    // 82 characters of three bytes and ".wav" make 250 bytes: a valid file name, but five too long
    // once ".trashinfo" follows it. The name in the trash therefore has to differ from the
    // original, and just the Path= line still holds the full one.
    ASSERT_EQ(name.getNumBytesAsUTF8(), 250u);
    const auto kick = home.getChildFile("Kicks").getChildFile(name);
    ASSERT_TRUE(kick.getParentDirectory().createDirectory());
    {
        // Not replaceWithText: its temporary file's name would be too long.
        juce::FileOutputStream out(kick);
        ASSERT_TRUE(out.openedOk() && out.writeText("long kick", false, false, nullptr));
    }

    const auto trash = home.getChildFile("Trash");
    ASSERT_TRUE(FreedesktopTrash(trash).moveToTrash(kick));
    EXPECT_FALSE(kick.exists());
    const auto infos = trash.getChildFile("info").findChildFiles(juce::File::findFiles, false, "*.trashinfo");
    ASSERT_EQ(infos.size(), 1);

    // Restoring as a desktop does: the file of the info's name goes back to its Path=.
    juce::String path;
    for (const auto& line : juce::StringArray::fromLines(infos[0].loadFileAsString()))
        if (line.startsWith("Path="))
            path = juce::URL::removeEscapeChars(line.fromFirstOccurrenceOf("=", false, false));
    EXPECT_EQ(path, kick.getFullPathName());
    // Dropping the last extension turns "x.wav.trashinfo" into "x.wav", the name under files/. The
    // two must stay paired this way, or the info could not be matched with its kick.
    const auto stored = trash.getChildFile("files").getChildFile(infos[0].getFileNameWithoutExtension());
    ASSERT_TRUE(stored.moveFileTo(juce::File(path)));
    EXPECT_EQ(kick.loadFileAsString(), "long kick");
}

TEST(FreedesktopTrash, ALatinOneKickGoesBackToItsExactPath)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto volume = home.getChildFile("Volume");
    struct Case
    {
        juce::File trash;
        juce::File topFolder;
        juce::File kick;
        juce::String recorded;
    };
    const auto homeKick = home.getChildFile(ofBytes("Caf\xe9/caf\xe9.wav"));
    const auto volumeKick = volume.getChildFile(ofBytes("Voil\xe0 Kicks/\xc9t\xe9/caf\xe9.wav"));
    // Without a top folder the full path is recorded. With one, the path is recorded relative to
    // it, so a volume's kicks can still be found when it is mounted elsewhere.
    const Case cases[] = {
        {home.getChildFile("Trash"), {}, homeKick, homeKick.getFullPathName()},
        {volume.getChildFile(".Trash-1"), volume, volumeKick,
         ofBytes("Voil\xe0 Kicks/\xc9t\xe9/caf\xe9.wav")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(bytesOf(c.kick.getFullPathName()));
        ASSERT_TRUE(TestKicks::writeWav(c.kick, {0.5f, -0.5f}, 44100.0));
        const auto size = c.kick.getSize();
        ASSERT_TRUE(FreedesktopTrash(c.trash, c.topFolder).moveToTrash(c.kick));
        EXPECT_FALSE(c.kick.exists());
        EXPECT_EQ(c.trash.getChildFile(ofBytes("files/caf\xe9.wav")).getSize(), size);

        const auto info = c.trash.getChildFile(ofBytes("info/caf\xe9.wav.trashinfo")).loadFileAsString();
        juce::String path;
        for (const auto& line : juce::StringArray::fromLines(info))
            if (line.startsWith("Path="))
                path = PercentEncoding::decode(line.fromFirstOccurrenceOf("=", false, false)).value_or("");
        EXPECT_EQ(bytesOf(path), bytesOf(c.recorded));
    }
}
