/*
 * Imports, moves and removes real kick files below a temporary home and checks both the returned
 * paths and what is on disk. Kicks to be dropped are written under Downloads, and importKicks
 * copies them into the user kicks folder and returns the copies it made, so an empty list means
 * that nothing was imported. The tests cover how copies are named, which files and folders are
 * refused, and that no target, link or odd name leads out of the user kicks folder. The last ones
 * follow a removed kick into the trash.
 */
#include "engine/KickLibrary.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using ForeignNames::ofBytes;
using ForeignNames::sortedBytesOf;

namespace
{
constexpr double rate = 44100.0;
constexpr double kickSeconds = 0.3;

juce::File home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The "./" keeps a name such as "~kick.wav" a child of the folder; on its own, a path that starts
// with a tilde is taken as absolute.
juce::File outside(const juce::String& relativePath)
{
    return home().getChildFile("Downloads").getChildFile("./" + relativePath);
}

juce::File writeAiff(const juce::File& file)
{
    EXPECT_TRUE(file.getParentDirectory().createDirectory());
    const auto samples = KickSynth::render({}, rate);
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::AiffAudioFormat().createWriterFor(stream.get(), rate, 1, 16, {}, 0));
    EXPECT_NE(writer, nullptr);
    // The writer now owns the stream and deletes it, so the unique_ptr has to let go, or the
    // stream would be deleted twice. The file is complete once the writer is destroyed at the end
    // of this function.
    stream.release();
    const float* channels[] = {samples.data()};
    EXPECT_TRUE(writer->writeFromFloatArrays(channels, 1, static_cast<int>(samples.size())));
    return file;
}

// Takes the list by value, so sorting leaves the caller's list as it was. It is for imports of
// several files, where the order of the result is not what is being tested.
juce::StringArray sorted(juce::StringArray list)
{
    list.sort(false);
    return list;
}

juce::StringArray pathsOf(std::initializer_list<juce::File> files)
{
    juce::StringArray paths;
    for (const auto& f : files)
        paths.add(f.getFullPathName());
    return paths;
}

class KickImportTest : public testing::Test
{
protected:
    // Without this variable the trash falls back to .local/share below the home, which is where
    // the removal test looks for it. Another test sets the variable, so it is cleared before each
    // one.
    void SetUp() override { unsetenv("XDG_DATA_HOME"); }

    juce::StringArray import(const juce::StringArray& dropped, const juce::String& subfolder = {})
    {
        return ZubAudioProcessor::importKicks(dropped, subfolder);
    }

    juce::File userKicks = getUserKicksFolder();
};
} // namespace

TEST_F(KickImportTest, ADroppedFolderBecomesASubFolderWithItsStructure)
{
    const auto kick = TestKicks::writeKick(outside("Drums/Kick.wav"), kickSeconds);
    const auto aiff = writeAiff(outside("Drums/Sub/Kick 2.aif"));
    ASSERT_TRUE(outside("Drums/notes.txt").replaceWithText("notes"));

    const auto added = import({outside("Drums").getFullPathName()});
    // The dropped folder's own name is kept as the first level, so "Drums/Sub" does not end up as
    // "Sub" next to kicks from other folders.
    EXPECT_EQ(sorted(added), sorted(pathsOf({userKicks.getChildFile("Drums/Kick.wav"),
                                             userKicks.getChildFile("Drums/Sub/Kick 2.aif")})));
    EXPECT_EQ(userKicks.getChildFile("Drums/Kick.wav").getSize(), kick.getSize());
    EXPECT_EQ(userKicks.getChildFile("Drums/Sub/Kick 2.aif").getSize(), aiff.getSize());
    EXPECT_FALSE(userKicks.getChildFile("Drums/notes.txt").exists());

    // Every file finds its copy of the same name and size.
    EXPECT_TRUE(import({outside("Drums").getFullPathName()}).isEmpty());
}

TEST_F(KickImportTest, LatinOneNamesOfDroppedFilesAndFoldersAreCopiedByteForByte)
{
    const char* const dropped[] = {"caf\xe9.wav", "Caf\xe9/kick.wav", "Caf\xe9/\xc9t\xe9/deep.wav",
                                   "Caf\xe9/Voil\xe0 Kicks/top.wav"};
    juce::StringArray expected;
    for (const auto* name : dropped)
    {
        TestKicks::writeKick(outside(ofBytes(name)), kickSeconds);
        expected.add(userKicks.getChildFile(ofBytes(name)).getFullPathName());
    }

    // Only the single file and the top folder are dropped. The three kicks inside have to be found
    // by walking the folder, through names that are not UTF-8 at each level.
    const auto dropPaths = pathsOf({outside(ofBytes("caf\xe9.wav")), outside(ofBytes("Caf\xe9"))});
    EXPECT_EQ(sortedBytesOf(import(dropPaths)), sortedBytesOf(expected));
    for (const auto* name : dropped)
        EXPECT_EQ(userKicks.getChildFile(ofBytes(name)).getSize(), outside(ofBytes(name)).getSize()) << name;

    // Every file finds its copy of the same name and size.
    EXPECT_TRUE(import(dropPaths).isEmpty());
}

TEST_F(KickImportTest, NamesACopyAfterTheFirstFreeNumber)
{
    struct Case
    {
        const char* name;
        const char* second;
        const char* third;
    };
    // The number is added so that it can be told from the name. "Kick" takes a plain 2, "Kick 1"
    // takes "_2" because "Kick 12" would read as another number, and a number in brackets is
    // counted up.
    const Case cases[] = {
        {"Kick.wav", "Kick2.wav", "Kick3.wav"},
        {"Kick 1.wav", "Kick 1_2.wav", "Kick 1_3.wav"},
        {"Kick (1).wav", "Kick (2).wav", "Kick (3).wav"},
        {"caf\xe9.wav",
         "caf\xe9"
         "2.wav",
         "caf\xe9"
         "3.wav"},
        {"Caf\xe9 1.wav", "Caf\xe9 1_2.wav", "Caf\xe9 1_3.wav"},
        {"Voil\xe0 (1).wav", "Voil\xe0 (2).wav", "Voil\xe0 (3).wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto source = outside(ofBytes(c.name));
        const auto copyNamed = [this](const char* name)
        { return sortedBytesOf(pathsOf({userKicks.getChildFile(ofBytes(name))})); };
        TestKicks::writeKick(source, 0.2);
        EXPECT_EQ(sortedBytesOf(import({source.getFullPathName()})), copyNamed(c.name));
        // The source is unchanged, so its copy of the same name and size counts as already there,
        // and no numbered copy is made.
        EXPECT_TRUE(import({source.getFullPathName()}).isEmpty());

        // Writes a longer kick under the same name. The size no longer matches the copy in the
        // library, so this is a different kick and needs the next free number.
        TestKicks::writeKick(source, 0.25);
        EXPECT_EQ(sortedBytesOf(import({source.getFullPathName()})), copyNamed(c.second));
        TestKicks::writeKick(source, 0.3);
        EXPECT_EQ(sortedBytesOf(import({source.getFullPathName()})), copyNamed(c.third));
    }
}

TEST_F(KickImportTest, SkipsWhatIsNoReadableKick)
{
    const auto fake = outside("Fake.wav");
    ASSERT_TRUE(fake.getParentDirectory().createDirectory());
    ASSERT_TRUE(fake.replaceWithText("not audio"));
    const auto empty = outside("Empty.wav");
    ASSERT_TRUE(TestKicks::writeWav(empty, {}, rate));
    const auto pipe = outside("Pipe.wav");
    // Opening a pipe for reading waits until someone writes to it. An importer that tried to read
    // this one would hang the test, so pipes have to be told from files before they are opened.
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto text = TestKicks::writeKick(outside("Kick.txt"), kickSeconds);
    const auto good = TestKicks::writeKick(outside("Good.WAV"), kickSeconds);
    // From here both "Relative.wav" and "~/Relative.wav" would lead to a real kick. They must be
    // skipped because they are not absolute paths, not because the file is missing.
    ASSERT_TRUE(home().setAsCurrentWorkingDirectory());
    TestKicks::writeKick(home().getChildFile("Relative.wav"), kickSeconds);

    const auto added = import({"", fake.getFullPathName(), empty.getFullPathName(), pipe.getFullPathName(),
                               text.getFullPathName(), outside("Missing.wav").getFullPathName(),
                               "Relative.wav", "~/Relative.wav", good.getFullPathName()});
    EXPECT_EQ(added, pathsOf({userKicks.getChildFile("Good.WAV")}));
    // Counts folders too, so a refused file must not leave even an empty folder behind. "Good.WAV"
    // passes, which shows that the case of the extension does not matter.
    EXPECT_EQ(userKicks.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(KickImportTest, NeverImportsFromTheDragFolderOrTheUserKicksTree)
{
    const auto dragged = TestKicks::writeKick(
        ZubAudioProcessor::getDragFolder().getChildFile("some-instance/KICK (ZUB).wav"), kickSeconds);
    EXPECT_TRUE(
        import({dragged.getFullPathName(), ZubAudioProcessor::getDragFolder().getFullPathName()}).isEmpty());

    TestKicks::writeKick(userKicks.getChildFile("Top.wav"), kickSeconds);
    TestKicks::writeKick(userKicks.getChildFile("Deep/Inner.wav"), kickSeconds);
    // Includes the data folder and the home besides the library and a folder in it: dropping a
    // folder that leads to the user kicks would otherwise copy the library into itself.
    EXPECT_TRUE(import({userKicks.getFullPathName(), userKicks.getChildFile("Deep").getFullPathName(),
                        getUserDataFolder().getFullPathName(), home().getFullPathName()})
                    .isEmpty());

    // Single user kicks are files like any other: the top one is already there, the deep one is not.
    EXPECT_TRUE(import({userKicks.getChildFile("Top.wav").getFullPathName()}).isEmpty());
    EXPECT_EQ(import({userKicks.getChildFile("Deep/Inner.wav").getFullPathName()}),
              pathsOf({userKicks.getChildFile("Inner.wav")}));
}

TEST_F(KickImportTest, TargetsStayInsideUserKicks)
{
    const auto kick = TestKicks::writeKick(outside("Plain.wav"), kickSeconds);
    // A sub-folder that would lead out of the user kicks is not an error: the kick is imported at
    // the top instead. The same goes for "Deep/..", which comes back to the top.
    EXPECT_EQ(import({kick.getFullPathName()}, "../x"), pathsOf({userKicks.getChildFile("Plain.wav")}));
    const auto other = TestKicks::writeKick(outside("Other.wav"), kickSeconds);
    EXPECT_EQ(import({other.getFullPathName()}, "Deep/.."), pathsOf({userKicks.getChildFile("Other.wav")}));
    // The same kick is already at the top, yet it is copied again. Only the folder it is going to
    // is searched for an existing copy.
    EXPECT_EQ(import({other.getFullPathName()}, "Deep/Sub"),
              pathsOf({userKicks.getChildFile("Deep/Sub/Other.wav")}));

    // Names the framework would read as the home folder.
    ASSERT_TRUE(home().setAsCurrentWorkingDirectory());
    const auto tilde = TestKicks::writeKick(outside("~kick.wav"), kickSeconds);
    TestKicks::writeKick(outside("~Drums/~inner.wav"), kickSeconds);
    EXPECT_EQ(
        import({tilde.getFullPathName(), outside("~Drums").getFullPathName()}),
        pathsOf({userKicks.getChildFile("./~kick.wav"), userKicks.getChildFile("./~Drums/~inner.wav")}));
    // The working directory is the home, so a name expanded from its tilde or taken as relative
    // would leave its file in one of these three places.
    EXPECT_FALSE(home().getChildFile("./~kick.wav").exists());
    EXPECT_FALSE(home().getChildFile("./~Drums").exists());
    EXPECT_FALSE(home().getChildFile("kick.wav").exists());
}

TEST_F(KickImportTest, ADestinationThatCannotBeMadeImportsNothing)
{
    const auto kick = TestKicks::writeKick(outside("Kick.wav"), kickSeconds);
    ASSERT_TRUE(userKicks.getParentDirectory().createDirectory());
    ASSERT_TRUE(userKicks.replaceWithText("in the way"));
    // The user kicks folder cannot be created where a file stands. The import has to report
    // nothing and must not replace that file.
    EXPECT_TRUE(import({kick.getFullPathName()}).isEmpty());
    EXPECT_TRUE(userKicks.existsAsFile());
}

TEST_F(KickImportTest, FollowsLinksButEntersEveryRealFolderOnceAndNeverTheLibrary)
{
    TestKicks::writeKick(outside("Pack/Kick.wav"), kickSeconds);
    TestKicks::writeKick(outside("Pack/Sub/Kick 2.wav"), kickSeconds);
    TestKicks::writeKick(outside("Other/Other.wav"), kickSeconds);
    TestKicks::writeKick(userKicks.getChildFile("Mine.wav"), kickSeconds);
    TestKicks::writeKick(ZubAudioProcessor::getDragFolder().getChildFile("some-instance/KICK (ZUB).wav"),
                         kickSeconds);
    const struct
    {
        juce::File target;
        const char* name;
    } links[] = {
        {juce::File("/"), "z:"},
        {outside("Pack"), "Sub/Again"},
        {outside(""), "Up"},
        {outside("Other"), "More"},
        {userKicks, "Library"},
        {getUserDataFolder(), "Data"},
        {ZubAudioProcessor::getDragFolder(), "Dragged"},
        {ZubAudioProcessor::getDragFolder().getChildFile("some-instance/KICK (ZUB).wav"), "Dragged.wav"},
    };
    for (const auto& l : links)
        ASSERT_TRUE(l.target.createSymbolicLink(outside("Pack").getChildFile(l.name), true)) << l.name;

    // "Other" can be reached both through "More" and through "Up/Other", but its kick is expected
    // once. Nothing may come from "Sub/Again", which would otherwise repeat the pack inside itself
    // without end.
    EXPECT_EQ(sorted(import({outside("Pack").getFullPathName()})),
              sorted(pathsOf({userKicks.getChildFile("Pack/Kick.wav"),
                              userKicks.getChildFile("Pack/Sub/Kick 2.wav"),
                              userKicks.getChildFile("Pack/More/Other.wav")})));

    // Dropped links are tested by where they lead.
    ASSERT_TRUE(userKicks.createSymbolicLink(outside("Library"), true));
    ASSERT_TRUE(getUserDataFolder().createSymbolicLink(outside("Data"), true));
    EXPECT_TRUE(import({outside("Library").getFullPathName(), outside("Data").getFullPathName(),
                        outside("Pack/Dragged.wav").getFullPathName()})
                    .isEmpty());
}

TEST_F(KickImportTest, NeverWritesTheSortHistory)
{
    const auto kick = TestKicks::writeKick(outside("Kick.wav"), kickSeconds);
    TestKicks::writeKick(outside("ZUB Sort History/Inner/Kick.wav"), kickSeconds);
    TestKicks::writeKick(outside("Pack/ZUB Sort History/Kick.wav"), kickSeconds);
    const auto history = userKicks.getChildFile(KickLibrary::sortHistoryFolderName);

    EXPECT_TRUE(import({kick.getFullPathName()}, "ZUB Sort History").isEmpty());
    EXPECT_TRUE(import({kick.getFullPathName()}, "ZUB Sort History/Deep").isEmpty());
    EXPECT_TRUE(import({outside("ZUB Sort History").getFullPathName()}).isEmpty());
    // The refusals must come before any folder is made, so not even an empty history folder may
    // exist by now.
    EXPECT_FALSE(history.exists());

    // Not through a link to it either; a folder of that name deeper down is an ordinary folder.
    ASSERT_TRUE(history.createDirectory());
    ASSERT_TRUE(history.createSymbolicLink(userKicks.getChildFile("Alias"), true));
    // The name "Alias" is harmless in itself, so the target has to be compared by where the link
    // leads and not by its spelling.
    EXPECT_TRUE(import({kick.getFullPathName()}, "Alias").isEmpty());
    EXPECT_EQ(history.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ(import({outside("Pack").getFullPathName()}),
              pathsOf({userKicks.getChildFile("Pack/ZUB Sort History/Kick.wav")}));
}

TEST_F(KickImportTest, MovesAUserKickIntoAnotherFolder)
{
    const auto kick = TestKicks::writeKick(userKicks.getChildFile("Kick.wav"), 0.2);
    TestKicks::writeKick(userKicks.getChildFile("Deep/Kick.wav"), 0.3);
    const auto factory = TestKicks::writeKick(outside("Factory.wav"), kickSeconds);

    // None of these may move anything. The first two name the folder the kick is already in, and
    // the others are a kick outside the library, one that does not exist, and a folder. An empty
    // string is the answer in each case.
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(kick, "").isEmpty());
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(kick, "Deep/..").isEmpty());
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(factory, "Deep").isEmpty());
    EXPECT_TRUE(
        ZubAudioProcessor::moveUserKickToFolder(userKicks.getChildFile("Missing.wav"), "Deep").isEmpty());
    EXPECT_TRUE(ZubAudioProcessor::moveUserKickToFolder(userKicks.getChildFile("Deep"), "Other").isEmpty());
    EXPECT_TRUE(kick.existsAsFile());
    EXPECT_TRUE(factory.existsAsFile());

    // Taken before the move, as the path is gone afterwards. The two kicks differ in length, so
    // the size shows that it was this one that became "Kick2.wav".
    const auto size = kick.getSize();
    EXPECT_EQ(ZubAudioProcessor::moveUserKickToFolder(kick, "Deep"),
              userKicks.getChildFile("Deep/Kick2.wav").getFullPathName());
    EXPECT_FALSE(kick.exists());
    EXPECT_EQ(userKicks.getChildFile("Deep/Kick2.wav").getSize(), size);

    // A target outside the library falls back to the top folder here as well. The name "Kick2.wav"
    // is free there, so it is kept and not numbered again.
    EXPECT_EQ(
        ZubAudioProcessor::moveUserKickToFolder(userKicks.getChildFile("Deep/Kick2.wav"), "../../Elsewhere"),
        userKicks.getChildFile("Kick2.wav").getFullPathName());
    // Folders that do not exist yet are made on the way.
    EXPECT_EQ(ZubAudioProcessor::moveUserKickToFolder(userKicks.getChildFile("Kick2.wav"), "New/Sub"),
              userKicks.getChildFile("New/Sub/Kick2.wav").getFullPathName());
}

TEST_F(KickImportTest, RemovesAUserKickIntoARestorableTrash)
{
    const auto trash = home().getChildFile(".local/share/Trash");
    // The trash must not exist yet, so that the first removal has to create it. The checks on
    // names further down also rely on starting with an empty one.
    ASSERT_FALSE(trash.exists());
    const auto kick = TestKicks::writeKick(userKicks.getChildFile("Deep/Kick 1.wav"), kickSeconds);
    const auto factory = TestKicks::writeKick(outside("Factory.wav"), kickSeconds);

    EXPECT_FALSE(ZubAudioProcessor::removeUserKick(factory));
    EXPECT_FALSE(ZubAudioProcessor::removeUserKick(userKicks.getChildFile("Deep")));
    EXPECT_FALSE(ZubAudioProcessor::removeUserKick(userKicks.getChildFile("Missing.wav")));
    EXPECT_TRUE(factory.existsAsFile());

    const auto size = kick.getSize();
    EXPECT_TRUE(ZubAudioProcessor::removeUserKick(kick));
    EXPECT_FALSE(kick.exists());
    EXPECT_EQ(trash.getChildFile("files/Kick 1.wav").getSize(), size);
    const auto info = trash.getChildFile("info/Kick 1.wav.trashinfo").loadFileAsString();
    // Trimmed first, because a line break at the end would otherwise count as a fourth, empty
    // line.
    const auto lines = juce::StringArray::fromLines(info.trim());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    // Spaces are written as %20 while the slashes stay as they are, so the folder's path needs the
    // same replacement before it can be compared.
    EXPECT_EQ(lines[1], "Path=" + userKicks.getFullPathName().replace(" ", "%20") + "/Deep/Kick%201.wav");
    EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
    const auto date = juce::Time::fromISO8601(lines[2].fromFirstOccurrenceOf("=", false, false));
    // The difference may have either sign, as the date is written in whole seconds. A date in the
    // wrong time zone would usually be off by far more than the minute allowed.
    EXPECT_LT(std::abs((juce::Time::getCurrentTime() - date).inSeconds()), 60.0);

    // The same name again takes the next free name in the existing trash.
    TestKicks::writeKick(kick, kickSeconds);
    EXPECT_TRUE(ZubAudioProcessor::removeUserKick(kick));
    // The trash puts its number before the extension after a dot, unlike an import, which would
    // have made "Kick 1_2.wav". The first kick must still be there under its own name.
    EXPECT_TRUE(trash.getChildFile("files/Kick 1.2.wav").existsAsFile());
    EXPECT_TRUE(trash.getChildFile("info/Kick 1.2.wav.trashinfo").existsAsFile());
    EXPECT_TRUE(trash.getChildFile("files/Kick 1.wav").existsAsFile());
}

TEST_F(KickImportTest, DeletesAKickForGoodOnlyWhenNoTrashCanTakeIt)
{
    const auto dataHome = home().getChildFile("data");
    // The trash follows this variable, so the kick is now expected below "data" and not in
    // .local/share.
    setenv("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    const auto kick = TestKicks::writeKick(userKicks.getChildFile("Kick.wav"), kickSeconds);
    EXPECT_TRUE(ZubAudioProcessor::removeUserKick(kick));
    EXPECT_TRUE(dataHome.getChildFile("Trash/files/Kick.wav").existsAsFile());

    ASSERT_TRUE(dataHome.getChildFile("Trash").deleteRecursively());
    // The folder has to be deleted first, as a file cannot take the place of a folder. With a file
    // there the trash cannot be made again.
    ASSERT_TRUE(dataHome.getChildFile("Trash").replaceWithText("no trash here"));
    TestKicks::writeKick(kick, kickSeconds);
    // The call still reports success, because the kick is gone as asked. So true does not tell
    // whether the kick can be restored.
    EXPECT_TRUE(ZubAudioProcessor::removeUserKick(kick));
    EXPECT_FALSE(kick.exists());
}
