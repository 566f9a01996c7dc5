/*
 * Builds small folder trees on disk and checks which kicks and folders the engine finds in them,
 * in what order, and how names turn into places inside User Kicks. A fixture gives each test a new
 * temporary folder and the real User Kicks path under HOME, and removes both afterwards, so the
 * tests write into whatever HOME they run with. Names that are not UTF-8 are compared as raw
 * bytes, since comparing them as strings can take two different names for one.
 */
#include "engine/KickLibrary.h"
#include "engine/FolderWalk.h"
#include "engine/MissingFolders.h"
#include "engine/PathBytes.h"
#include "engine/ZubAudioProcessor.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using ForeignNames::bytesOf;
using ForeignNames::ofBytes;
using ForeignNames::sortedBytesOf;

namespace
{
// An empty root asks for bare file names, which is enough for the factory kicks because they lie
// at one level.
juce::StringArray relativeNames(const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add(root == juce::File() ? PathBytes::fileName(f) : getRelativeKickPath(f, root));
    return names;
}

// Makes the missing parent folders first, since the stream cannot open a file without them. The
// content is one character and no audio, so a listing that includes such a file has gone by its
// name alone.
void touch(const juce::File& file)
{
    ASSERT_TRUE(MissingFolders::create(PathBytes::parent(file)).wasOk());
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk() && out.writeText("x", false, false, nullptr));
}

class KickLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        temp = juce::File::createTempFile("library");
        ASSERT_TRUE(temp.createDirectory());
    }
    // Not the framework's deleteRecursively: its folder reading overruns a buffer on some names
    // that are not UTF-8.
    void TearDown() override
    {
        // remove_all deletes a symbolic link without following it, which matters for the test that
        // links to the root folder. A path that does not exist, as when a test never made User
        // Kicks, is no error.
        std::filesystem::remove_all(temp.getFullPathName().toRawUTF8());
        std::filesystem::remove_all(userKicks.getFullPathName().toRawUTF8());
    }

    juce::File temp;
    juce::File userKicks = getUserKicksFolder();
};
} // namespace

// Needs a HOME where the config folder has not been made yet: TearDown removes User Kicks but
// leaves its parent folders in place.
TEST_F(KickLibraryTest, UserFoldersLiveUnderTheConfigFolderAndAreNotCreated)
{
    const juce::File home(juce::SystemStats::getEnvironmentVariable("HOME", {}));
    EXPECT_EQ(getUserDataFolder(), home.getChildFile(".config/Quarrow/ZUB"));
    EXPECT_EQ(getUserKicksFolder(), getUserDataFolder().getChildFile("User Kicks"));
    EXPECT_FALSE(getUserDataFolder().exists());
}

TEST_F(KickLibraryTest, SupportedExtensionsAreThoseTheFormatsRead)
{
    const juce::StringArray expected{".wav", ".bwf", ".aiff", ".aif", ".flac", ".ogg", ".mp3"};
    EXPECT_EQ(ZubAudioProcessor::getSupportedExtensions(), expected);
    EXPECT_EQ(ZubAudioProcessor::buildSupportedExtensions(), expected);

    juce::AudioFormatManager none;
    // Without a registered format the result is a fixed set of three, not an empty list.
    EXPECT_EQ(KickLibrary::buildSupportedExtensions(none), juce::StringArray({".wav", ".aif", ".aiff"}));

    // A format with an untidy list. Entries come out trimmed, lower-cased and with a leading dot,
    // and blanks and repeats are dropped: " WAV " becomes .wav, kck becomes .kck, and the later
    // .KCK and .wav add nothing.
    struct Listed : juce::WavAudioFormat
    {
        juce::StringArray getFileExtensions() const override
        {
            return {" WAV ", "", "  ", "kck", ".KCK", ".wav"};
        }
    };
    juce::AudioFormatManager odd;
    odd.registerFormat(new Listed(), true);
    EXPECT_EQ(KickLibrary::buildSupportedExtensions(odd), juce::StringArray({".wav", ".kck"}));
}

TEST_F(KickLibraryTest, ExtensionTest)
{
    struct Case
    {
        const char* name;
        bool kick;
    };
    // Letter case is ignored and only the last extension counts, so kick.wav.txt is refused. A
    // name that is nothing but .wav passes, while a trailing space or a bare dot fails. A stray
    // byte before the extension does no harm; one inside it, as in the last case, means no match.
    const Case cases[] = {{"KICK.AIF", true},    {"kick.wav", true},    {"Kick.Mp3", true},
                          {"deep.flac", true},   {"kick", false},       {"kick.wav.txt", false},
                          {"kick.wav ", false},  {"kick.wma", false},   {".wav", true},
                          {"notes.txt", false},  {"kick.", false},      {"caf\xe9.wav", true},
                          {"Caf\xc9.AIF", true}, {"kick.w\xe1v", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KickLibrary::hasSupportedExtension(temp.getChildFile(ofBytes(c.name))), c.kick) << c.name;
    EXPECT_FALSE(KickLibrary::hasSupportedExtension(temp.getChildFile("my.wav").getChildFile("kick")));
}

TEST_F(KickLibraryTest, FolderNamesResolveInsideUserKicksOnly)
{
    // getChildFile takes a name that starts with a tilde for an absolute path; the leading ./
    // keeps it below User Kicks.
    ASSERT_TRUE(userKicks.getChildFile("./~Deep").createDirectory());
    struct Case
    {
        juce::String name;
        juce::String expected; // relative to User Kicks, empty for the top
    };
    // A name that climbs out gives the top folder: Deep/../../x first cancels Deep, then steps
    // above User Kicks, so the x is dropped as well. Dots that stay inside are worked out, so
    // Deep/./Sub/../Top becomes Deep/Top. A tilde and a backslash are ordinary characters of a
    // name. An absolute path is accepted only if it lies in User Kicks.
    const Case cases[] = {
        {"", ""},
        {"Deep/Sub", "Deep/Sub"},
        {"Deep/..", ""},
        {"Deep/../..", ""},
        {"../Elsewhere", ""},
        {"../x", ""},
        {"Deep/../../x", ""},
        {"..", ""},
        {"/etc", ""},
        {"/", ""},
        {"~", "~"},
        {"~Deep", "~Deep"},
        {"~/x", "~/x"},
        {"./Deep//Sub/", "Deep/Sub"},
        {"Deep/./Sub/../Top", "Deep/Top"},
        {"Back\\slash", "Back\\slash"},
        {userKicks.getChildFile("Deep").getFullPathName(), "Deep"},
        {userKicks.getFullPathName() + "/../x", ""},
        {userKicks.getFullPathName(), ""},
    };
    for (const auto& c : cases)
    {
        const auto resolved = ZubAudioProcessor::resolveUserKickFolder(c.name);
        const auto expected = c.expected.isEmpty() ? userKicks : userKicks.getChildFile("./" + c.expected);
        EXPECT_EQ(resolved, expected) << c.name;
        EXPECT_TRUE(resolved == userKicks || resolved.isAChildOf(userKicks)) << c.name;
    }
    EXPECT_TRUE(ZubAudioProcessor::resolveUserKickFolder("~Deep").isDirectory());
}

TEST_F(KickLibraryTest, RelativePathsSubfoldersAndUserKickTest)
{
    const auto deep = userKicks.getChildFile("Deep/Sub/Kick.wav");
    EXPECT_EQ(getRelativeKickPath(userKicks, userKicks), "");
    // The root itself and a file outside it both give an empty path, so a caller cannot tell the
    // two apart by this result.
    EXPECT_EQ(getRelativeKickPath(temp.getChildFile("Kick.wav"), userKicks), "");
    EXPECT_EQ(getRelativeKickPath(deep, userKicks), "Deep/Sub/Kick.wav");
    EXPECT_EQ(getRelativeKickPath(userKicks.getChildFile("a\\b.wav"), userKicks), "a\\b.wav");

    EXPECT_EQ(ZubAudioProcessor::getUserKickSubfolder(deep), "Deep/Sub");
    EXPECT_EQ(ZubAudioProcessor::getUserKickSubfolder(userKicks.getChildFile("Kick.wav")), "");
    EXPECT_EQ(ZubAudioProcessor::getUserKickSubfolder(temp.getChildFile("Deep/Kick.wav")), "");

    EXPECT_TRUE(ZubAudioProcessor::isUserKick(deep));
    EXPECT_TRUE(ZubAudioProcessor::isUserKick(userKicks.getChildFile("Deep")));
    EXPECT_FALSE(ZubAudioProcessor::isUserKick(userKicks));
    EXPECT_FALSE(ZubAudioProcessor::isUserKick(temp.getChildFile("Kick.wav")));
}

TEST_F(KickLibraryTest, FactoryKicksAreTheTopLevelKicksInNaturalOrder)
{
    // Natural order compares digits as numbers and ignores case, so kick 2 comes before Kick 10,
    // where a plain text comparison would put 10 first. The kick in More is left out because only
    // the top level is read, yet a hidden file at the top is listed.
    for (const auto* name :
         {"Kick 10.wav", "kick 2.wav", "Kick 1.WAV", "notes.txt", ".hidden.wav", "More/Kick 0.wav"})
        touch(temp.getChildFile(name));

    EXPECT_EQ(relativeNames(KickLibrary::listFactoryKicks(temp), {}),
              juce::StringArray({".hidden.wav", "Kick 1.WAV", "kick 2.wav", "Kick 10.wav"}));
    EXPECT_TRUE(KickLibrary::listFactoryKicks(temp.getChildFile("missing")).isEmpty());
    EXPECT_TRUE(ZubAudioProcessor::compareFileNamesNatural(temp.getChildFile("Kick 2.wav"),
                                                           temp.getChildFile("kick 10.wav")));
}

TEST_F(KickLibraryTest, UserKicksAndFoldersSkipTheSortHistoryAndHiddenFolders)
{
    EXPECT_TRUE(ZubAudioProcessor::listUserKicks().isEmpty());
    EXPECT_TRUE(ZubAudioProcessor::listUserKickFolders().isEmpty());

    for (const auto* name :
         {"Kick 3.wav", "Deep/Kick 1.wav", ".cache/Old.wav", "ZUB Sort History/Kick 9.wav",
          "ZUB Sort History/Inner/Kick 8.wav", "readme.txt", "Deep/Kick 10.wav", "Deep/Kick 2.wav"})
        touch(userKicks.getChildFile(name));
    // Folders without kicks: Tops and Deep/Sub must be listed all the same, while .git also keeps
    // the objects folder beneath it out of the list.
    ASSERT_TRUE(userKicks.getChildFile("Tops").createDirectory());
    ASSERT_TRUE(userKicks.getChildFile("Deep/Sub").createDirectory());
    ASSERT_TRUE(userKicks.getChildFile("Deep/.git/objects").createDirectory());

    // Hidden folders are missing from the folder list only; a kick inside one is still listed,
    // hence .cache/Old.wav.
    EXPECT_EQ(relativeNames(ZubAudioProcessor::listUserKicks(), userKicks),
              juce::StringArray({".cache/Old.wav", "Deep/Kick 1.wav", "Deep/Kick 2.wav", "Deep/Kick 10.wav",
                                 "Kick 3.wav"}));
    EXPECT_EQ(ZubAudioProcessor::listUserKickFolders(), juce::StringArray({"Deep", "Deep/Sub", "Tops"}));

    // The comparator is tied to a root and compares whole relative paths, not file names, so
    // Deep/Kick 9.wav comes before Kick 1.wav.
    const auto before = ZubAudioProcessor::compareRelativePathsNatural(userKicks);
    EXPECT_TRUE(before(userKicks.getChildFile("Deep/Kick 9.wav"), userKicks.getChildFile("Kick 1.wav")));
    EXPECT_FALSE(before(userKicks.getChildFile("Kick 10.wav"), userKicks.getChildFile("kick 2.wav")));
}

TEST_F(KickLibraryTest, LinksAreListedOnceAndNeverLeadBackOut)
{
    touch(userKicks.getChildFile("Top.wav"));
    touch(userKicks.getChildFile("Deep/Kick.wav"));
    touch(userKicks.getChildFile("ZUB Sort History/Hidden.wav"));
    touch(temp.getChildFile("Samples/Ext.wav"));
    // The first three links lead to User Kicks itself or to a folder that contains it, so a walk
    // that simply followed them would come round to the same kicks again. Samples points outside
    // and is the only link that adds a kick. Alias and History point at folders already inside:
    // the first is listed by its own path, the second stays barred under its new name.
    const struct
    {
        juce::File target;
        const char* name;
    } links[] = {
        {userKicks, "Deep/Loop"},
        {getUserDataFolder(), "Up"},
        {juce::File("/"), "Root"},
        {temp.getChildFile("Samples"), "Samples"},
        {userKicks.getChildFile("Deep"), "Alias"},
        {userKicks.getChildFile("ZUB Sort History"), "History"},
    };
    for (const auto& l : links)
        ASSERT_TRUE(l.target.createSymbolicLink(userKicks.getChildFile(l.name), true)) << l.name;

    // A folder reached both by its own path and through a link is found by its own path.
    EXPECT_EQ(relativeNames(ZubAudioProcessor::listUserKicks(), userKicks),
              juce::StringArray({"Deep/Kick.wav", "Samples/Ext.wav", "Top.wav"}));
    EXPECT_EQ(ZubAudioProcessor::listUserKickFolders(), juce::StringArray({"Deep", "Samples"}));
}

TEST_F(KickLibraryTest, AFolderThatVanishesDuringTheWalkIsLeftOut)
{
    touch(temp.getChildFile("A/a.wav"));
    touch(temp.getChildFile("B/b.wav"));
    touch(temp.getChildFile("top.wav"));

    // Whichever folder is entered first takes the other one away before it is reached.
    juce::String kept;
    // The callback must be handed folders below the start but not the start itself; otherwise kept
    // would hold the name of temp and the expected paths would not match.
    const auto found = FolderWalk::walk(
        temp, true,
        [&](const juce::File& real)
        {
            if (kept.isEmpty())
            {
                kept = PathBytes::fileName(real);
                std::filesystem::remove_all(
                    temp.getChildFile(kept == "A" ? "B" : "A").getFullPathName().toRawUTF8());
            }
            return true;
        });
    // The order in which a folder is read is not fixed, so the expectation follows the folder that
    // survived: with kept as A it is A/a.wav and top.wav.
    const auto inside = kept.toLowerCase() + ".wav";
    EXPECT_EQ(sortedBytesOf(relativeNames(found.files, temp)),
              sortedBytesOf({kept + "/" + inside, juce::String("top.wav")}));
    ASSERT_EQ(found.folders.size(), 1);
    EXPECT_EQ(bytesOf(PathBytes::fileName(found.folders[0])), bytesOf(kept));
}

TEST_F(KickLibraryTest, FactoryFolderIsFoundBesideTheBundleOrTheProgram)
{
    // Inside a bundle the module lies three folders down, so the sibling is looked for beside
    // ZUB.vst3, not beside the module. For a plain program it is looked for in the program's own
    // folder.
    const auto bundleModule = temp.getChildFile("plugins/ZUB.vst3/Contents/x86_64-linux/ZUB.so");
    touch(bundleModule);
    const auto program = temp.getChildFile("bin/ZUB");
    touch(program);
    const auto programData = temp.getChildFile("opt");
    const auto besideBundle = temp.getChildFile("plugins/ZUB Presets");
    const auto besideProgram = temp.getChildFile("bin/ZUB Presets");
    const auto shared = programData.getChildFile("Quarrow/ZUB/Presets");

    // Neither folder exists: the bundle's sibling is still the answer.
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(bundleModule, programData), besideBundle);
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(program, programData), besideProgram);

    ASSERT_TRUE(shared.createDirectory());
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(bundleModule, programData), shared);

    // An existing sibling goes before the shared folder, so the order is sibling, shared, then the
    // sibling's path as the default.
    ASSERT_TRUE(besideBundle.createDirectory());
    ASSERT_TRUE(besideProgram.createDirectory());
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(bundleModule, programData), besideBundle);
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(program, programData), besideProgram);

    // A bundle name in any letter case counts; a missing module file falls back to its folder.
    const auto upper = temp.getChildFile("up/ZUB.VST3/Contents/x86_64-linux/ZUB.so");
    touch(upper);
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(upper, programData), shared);
    ASSERT_TRUE(temp.getChildFile("up/ZUB Presets").createDirectory());
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(upper, programData), temp.getChildFile("up/ZUB Presets"));
    EXPECT_EQ(KickLibrary::findFactoryKicksFolder(temp.getChildFile("gone/ZUB.so"), programData), shared);

    // A bundle inside a folder whose name is not UTF-8.
    const auto latin1 = temp.getChildFile(ofBytes("Caf\xe9/ZUB.vst3/Contents/x86_64-linux/ZUB.so"));
    touch(latin1);
    const auto besideLatin1 = temp.getChildFile(ofBytes("Caf\xe9/ZUB Presets"));
    ASSERT_TRUE(MissingFolders::create(besideLatin1).wasOk());
    EXPECT_EQ(bytesOf(KickLibrary::findFactoryKicksFolder(latin1, programData).getFullPathName()),
              bytesOf(besideLatin1.getFullPathName()));
}

TEST_F(KickLibraryTest, NamesThatAreNotUtf8AreListedAndResolvedByTheirBytes)
{
    // Latin-1 names: kicks at the top (a leading "\xe0" is read by the framework as an empty name),
    // folders that end in a stray byte, one that holds one inside its name, nested, and two folders
    // that the framework's comparison takes for one.
    struct Kick
    {
        const char* path;
        const char* subfolder;
    };
    // The two Caf folders differ only in their last byte and each holds a kick.wav, so taking them
    // for one folder would lose a kick.
    const Kick kicks[] = {
        {"caf\xe9.wav", ""},
        {"\xe0 la recherche du kick perdu.wav", ""},
        {"Caf\xe9/kick.wav", "Caf\xe9"},
        {"Caf\xc9/kick.wav", "Caf\xc9"},
        {"Voil\xe0 Kicks/top.wav", "Voil\xe0 Kicks"},
        {"Voil\xe0 Kicks/\xc9t\xe9/deep.wav", "Voil\xe0 Kicks/\xc9t\xe9"},
    };
    juce::StringArray kickPaths;
    for (const auto& k : kicks)
    {
        touch(userKicks.getChildFile(ofBytes(k.path)));
        kickPaths.add(ofBytes(k.path));
    }
    ASSERT_TRUE(MissingFolders::create(userKicks.getChildFile(ofBytes("Voil\xe0"))).wasOk());
    touch(userKicks.getChildFile(ofBytes("notes\xe9.txt")));

    const auto listed = KickLibrary::listUserKicks(userKicks);
    EXPECT_EQ(sortedBytesOf(relativeNames(listed, userKicks)), sortedBytesOf(kickPaths));
    for (const auto& kick : listed)
    {
        const auto relative = bytesOf(getRelativeKickPath(kick, userKicks));
        // Finds the expected subfolder by the kick's bytes; the fatal check that follows keeps the
        // end pointer from being dereferenced.
        const auto* k = std::find_if(std::begin(kicks), std::end(kicks),
                                     [&relative](const Kick& c) { return relative == c.path; });
        ASSERT_NE(k, std::end(kicks)) << relative;
        EXPECT_EQ(bytesOf(KickLibrary::getSubfolder(kick, userKicks)), k->subfolder) << relative;
    }

    const auto folders = KickLibrary::listUserKickFolders(userKicks);
    EXPECT_EQ(sortedBytesOf(folders),
              sortedBytesOf({ofBytes("Caf\xc9"), ofBytes("Caf\xe9"), ofBytes("Voil\xe0"),
                             ofBytes("Voil\xe0 Kicks"), ofBytes("Voil\xe0 Kicks/\xc9t\xe9")}));
    for (const auto& name : folders)
    {
        // A listed name must resolve back to the same bytes and to a folder that exists. The
        // expected path is joined as text, so it does not depend on getChildFile.
        const auto folder = KickLibrary::resolveFolder(userKicks, name);
        EXPECT_EQ(bytesOf(folder.getFullPathName()), bytesOf(userKicks.getFullPathName() + "/" + name))
            << name;
        EXPECT_TRUE(folder.isDirectory()) << name;
    }

    // The factory folder's kicks, by their names alone.
    for (const auto* name : {"caf\xe9.wav", "Caf\xc9.AIF", "Voil\xe0.wav", "notes\xe9.txt"})
        touch(temp.getChildFile(ofBytes(name)));
    EXPECT_EQ(sortedBytesOf(relativeNames(KickLibrary::listFactoryKicks(temp), {})),
              sortedBytesOf({ofBytes("caf\xe9.wav"), ofBytes("Caf\xc9.AIF"), ofBytes("Voil\xe0.wav")}));
}
