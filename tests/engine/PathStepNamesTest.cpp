// Names that the framework decodes as path steps: overlong forms of "." and "/", and a Latin-1
// "\xe0" that it reads as the end of the text. Each is a plain name on the disk.
#include "engine/KickImporter.h"
#include "engine/KickLibrary.h"
#include "engine/PercentEncoding.h"
#include "engine/ZubAudioProcessor.h"
#include "support/BoundedChild.h"
#include "support/ForeignNames.h"
#include "support/TestKicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ForeignNames::bytesOf;

namespace
{
using Paths = std::vector<std::string>;

// Decoded without a check for length, "\xc0\xae" gives 0x2e, the code of ".", and both "\xc0\xaf"
// and "\xe0\x80\xaf" give 0x2f, the code of "/". A POSIX path is split only at the byte 0x2f
// itself, which none of these names contains.
const char* const pathStepNames[] = {"\xc0\xae", "\xc0\xae\xc0\xae", "\xc0\xaf", "\xe0\x80\xaf", "\xe0\xae",
                                     ".\xe0",    "..\xe0",           "\xe0"};

// Names beside the tree, which a child read as its own folder or that folder's parent would list.
const char* const decoys[] = {"up.wav", "a.wav", "kick.wav", "inner.wav", "x.wav", "y.wav", "\xe0kick.wav"};

// The bytes with every one past ASCII written as \xNN, fit for a failure message.
std::string shown(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes)
    {
        // Where char is signed, "\xe0" is negative and would pass as ASCII below. As an unsigned
        // value it is 224, whose halves 14 and 0 pick the digits "e" and "0".
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            text += byte;
        else
            text.append("\\x").append(1, digits[c >> 4]).append(1, digits[c & 15]);
    }
    return text;
}

juce::String textOf(const std::string& bytes)
{
    return ForeignNames::ofBytes(bytes.c_str());
}

juce::File fileOf(const std::string& path)
{
    // The checking constructor would resolve the decoded dots and slashes as steps, and the code
    // under test would never see the name.
    return juce::File::createFileWithoutCheckingPath(textOf(path));
}

std::string contentsOf(const std::string& path)
{
    // A file that cannot be opened reads as empty, so callers must expect contents that are not
    // empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return out.good();
}

// Sorts by bytes just as readSortedPaths() does, so the two results can be compared directly.
Paths sortedPrefixed(const std::string& root, Paths relative)
{
    for (auto& path : relative)
        path = root + "/" + path;
    std::sort(relative.begin(), relative.end());
    return relative;
}

// Paths a child wrote, one after another, each ended by a zero byte.
bool writePaths(const std::string& file, const juce::StringArray& paths)
{
    // A zero byte cannot occur in a POSIX path, so it ends each one without any escaping.
    std::ofstream out(file, std::ios::binary);
    for (const auto& path : paths)
        out << bytesOf(path) << '\0';
    return out.good();
}

Paths readSortedPaths(const std::string& file)
{
    Paths paths;
    std::ifstream in(file, std::ios::binary);
    for (std::string path; std::getline(in, path, '\0');)
        paths.push_back(path);
    // Repeats are kept, so a path that was listed twice fails the comparison.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class PathStepNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base = bytesOf(juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName()) +
               "/path-steps-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what a run that stopped before TearDown() may have left under the same test name.
        fs::remove_all(base);
        fs::create_directories(base);
    }

    void TearDown() override { fs::remove_all(base); }

    // Kicks and their folders in the tree at root, decoys around it.
    void layOut(const std::string& root, const Paths& files, const std::string& contents) const
    {
        // A failed assertion ends only this helper. The calling test is marked as failed but goes
        // on with an incomplete tree.
        fs::create_directories(root);
        for (const auto& file : files)
            ASSERT_TRUE(writeBytes(root + "/" + file, contents)) << shown(file);
        // Decoys lie in the parent of root. If "\xc0\xae\xc0\xae\xc0\xafup.wav" were read as
        // "../up.wav", it would find a real file there, and the mistake would show as a wrong path
        // in the list.
        for (const auto* decoy : decoys)
            ASSERT_TRUE(writeBytes(fs::path(root).parent_path().string() + "/" + decoy, contents));
    }

    std::string base;
};

// One layout and what the walk must report for it, all relative to the root. The kicks are fewer
// than the files where a file is not a kick, and the folders leave out hidden ones.
struct Tree
{
    std::string label;
    Paths files;
    Paths kicks;
    Paths folders;
};

std::vector<Tree> trees()
{
    // Read as "x.wav/", the name "x.wav\xc0\xaf" would look like a kick, but its bytes go on past
    // the extension, so it is not listed. A folder with such an ending is walked like any other.
    std::vector<Tree> all = {
        {"overlong ../ before a name",
         {"\xc0\xae\xc0\xae\xc0\xafup.wav"},
         {"\xc0\xae\xc0\xae\xc0\xafup.wav"},
         {}},
        {"dot and \\xe0", {".\xe0kick.wav"}, {".\xe0kick.wav"}, {}},
        {"two dots and \\xe0", {"..\xe0x.wav"}, {"..\xe0x.wav"}, {}},
        {"folder \\xe0\\xae", {"\xe0\xae/inner.wav", "a.wav"}, {"\xe0\xae/inner.wav", "a.wav"}, {"\xe0\xae"}},
        {"file past its extension", {"x.wav\xc0\xaf", "a.wav"}, {"a.wav"}, {}},
        {"folder past an extension",
         {"y.wav\xc0\xaf/inner.wav"},
         {"y.wav\xc0\xaf/inner.wav"},
         {"y.wav\xc0\xaf"}},
    };
    for (const auto* name : pathStepNames)
    {
        const std::string n(name);
        // Each name serves as a folder, as a file's stem and as a folder within itself, which is
        // where a name read as "." would lead back to the same place.
        const Paths files = {n + "/kick.wav", n + ".wav", n + "/" + n + "/" + n + ".wav", "a.wav"};
        // Only a real leading dot hides a folder, so ".\xe0" is hidden and "\xc0\xae" is not. A
        // hidden folder is missing from the folder list, yet the kicks inside it are still
        // expected.
        const bool hidden = n[0] == '.';
        all.push_back({"name " + shown(n), files, files, hidden ? Paths{} : Paths{n, n + "/" + n}});
    }
    return all;
}
} // namespace

TEST_F(PathStepNamesTest, TheWalkEndsAndListsExactlyTheKicksThatAreThere)
{
    for (const auto& tree : trees())
    {
        const auto root = base + "/ZUB/User Kicks";
        // Removes the previous tree together with its decoys, which lie in this parent folder.
        fs::remove_all(base + "/ZUB");
        layOut(root, tree.files, "x");

        const auto kicksOut = base + "/kicks.out";
        const auto foldersOut = base + "/folders.out";
        // A folder name read as "." could send the walk round without end. In a child that costs
        // one tree its result, and the loop goes on with the others. The lists come back through
        // files, as variables changed in a child process would not reach this one.
        const auto outcome = BoundedChild::run(
            [&]
            {
                const auto userKicks = fileOf(root);
                juce::StringArray kicks;
                for (const auto& kick : KickLibrary::listUserKicks(userKicks))
                    kicks.add(kick.getFullPathName());
                juce::StringArray folders;
                // Folders are listed relative to User Kicks, so the root is put in front by hand
                // to give them the form of the kicks' paths.
                for (const auto& folder : KickLibrary::listUserKickFolders(userKicks))
                    folders.add(userKicks.getFullPathName() + "/" + folder);
                return writePaths(kicksOut, kicks) && writePaths(foldersOut, folders);
            });
        if (outcome != BoundedChild::Outcome::succeeded)
        {
            // The output files may be missing or still hold the lists of the tree before, so they
            // are not compared.
            ADD_FAILURE() << tree.label << ": the walk " << outcome;
            continue;
        }
        EXPECT_EQ(readSortedPaths(kicksOut), sortedPrefixed(root, tree.kicks)) << tree.label;
        EXPECT_EQ(readSortedPaths(foldersOut), sortedPrefixed(root, tree.folders)) << tree.label;
    }
}

TEST_F(PathStepNamesTest, ADroppedTreeAndDroppedFilesAreCopiedByteForByte)
{
    const auto kick = TestKicks::writeKick(fileOf(base + "/kick source.wav"), 0.1);
    const auto audio = contentsOf(bytesOf(kick.getFullPathName()));
    ASSERT_FALSE(audio.empty());

    // The trees share names such as "a.wav". Each goes into the pack once, because a repeat would
    // make the expected list longer than what can be on the disk.
    Paths inPack;
    for (const auto& tree : trees())
        for (const auto& file : tree.files)
            if (std::find(inPack.begin(), inPack.end(), file) == inPack.end())
                inPack.push_back(file);
    const auto pack = base + "/Downloads/Pack";
    layOut(pack, inPack, audio);
    const Paths loose = {"\xc0\xae\xc0\xae\xc0\xafup.wav", ".\xe0kick.wav", "..\xe0x.wav", "\xe0.wav"};
    // Shares its parent with the pack, so the decoys lie one level above these files as well.
    const auto looseFolder = base + "/Downloads/Loose";
    layOut(looseFolder, loose, audio);

    const auto userKicks = base + "/ZUB/User Kicks";
    const auto out = base + "/imported.out";
    const auto outcome = BoundedChild::run(
        [&]
        {
            juce::StringArray dropped{textOf(pack)};
            for (const auto& file : loose)
                dropped.add(textOf(looseFolder + "/" + file));
            const KickImporter importer(fileOf(userKicks), fileOf(base + "/ZUB Drag"));
            return writePaths(out, importer.import(dropped, fileOf(userKicks)));
        });
    ASSERT_EQ(outcome, BoundedChild::Outcome::succeeded) << "the import " << outcome;

    // A dropped folder keeps its name below User Kicks, while files dropped singly land at the
    // top. "x.wav\xc0\xaf" is the one file in the pack that is not a kick and must be left behind.
    Paths expected;
    for (const auto& file : inPack)
        if (file != "x.wav\xc0\xaf")
            expected.push_back("Pack/" + file);
    expected.insert(expected.end(), loose.begin(), loose.end());
    const auto copied = sortedPrefixed(userKicks, expected);
    // The paths that import() returns, the copied contents and the files on the disk are all held
    // against this one list.
    EXPECT_EQ(readSortedPaths(out), copied);
    for (const auto& path : copied)
        EXPECT_EQ(contentsOf(path), audio) << shown(path);

    // Nothing lands outside those paths, and nothing outside User Kicks.
    Paths onDisk;
    for (const auto& entry : fs::recursive_directory_iterator(base + "/ZUB"))
        if (entry.is_regular_file())
            onDisk.push_back(entry.path().string());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, copied);
}

TEST_F(PathStepNamesTest, AKickMovedIntoSuchAFolderAndBackKeepsItsPathAndBytes)
{
    // The move takes no root folder, so this test works in the folder that getUserKicksFolder()
    // returns, not under base. It deletes that folder before each name and once more at the end.
    const auto userKicks = bytesOf(getUserKicksFolder().getFullPathName());
    // The contents are not valid UTF-8 either, so a move that passed them through text would
    // change them.
    const std::string bytes = "kick bytes \xe0\xc0\xae";
    for (const auto* name : pathStepNames)
    {
        fs::remove_all(userKicks);
        const auto top = userKicks + "/Kick.wav";
        ASSERT_TRUE(writeBytes(top, bytes));

        const auto label = shown(name);
        const auto inside = userKicks + "/" + name + "/Kick.wav";
        EXPECT_EQ(bytesOf(ZubAudioProcessor::moveUserKickToFolder(fileOf(top), textOf(name))), inside)
            << label;
        EXPECT_FALSE(fs::exists(top)) << label;
        EXPECT_EQ(contentsOf(inside), bytes) << label;

        // An empty folder name means the top of User Kicks, so this brings the kick back to where
        // it began.
        EXPECT_EQ(bytesOf(ZubAudioProcessor::moveUserKickToFolder(fileOf(inside), {})), top) << label;
        EXPECT_FALSE(fs::exists(inside)) << label;
        EXPECT_EQ(contentsOf(top), bytes) << label;
    }
    fs::remove_all(userKicks);
}

TEST_F(PathStepNamesTest, ARemovedKickGoesToTheTrashUnderItsNameAndRecordsItsExactPath)
{
    // Without this variable the desktop's trash is at ".local/share/Trash" in the home folder, the
    // path spelled out below. The change lasts for the rest of the process.
    unsetenv("XDG_DATA_HOME");
    const auto userKicks = bytesOf(getUserKicksFolder().getFullPathName());
    const auto trash =
        bytesOf(juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName()) +
        "/.local/share/Trash";
    for (const auto* name : pathStepNames)
    {
        const auto label = shown(name);
        // The name is both folder and stem: the recorded path must keep it twice, while the trash
        // holds the file under its last part alone.
        const auto kick = userKicks + "/" + name + "/" + name + ".wav";
        const auto bytes = std::string("kick ") + name;
        // The contents differ for each name, so a kick stored under another one's name is noticed.
        ASSERT_TRUE(writeBytes(kick, bytes));

        EXPECT_TRUE(ZubAudioProcessor::removeUserKick(fileOf(kick))) << label;
        EXPECT_FALSE(fs::exists(kick)) << label;
        const auto inTrash = trash + "/files/" + name + ".wav";
        EXPECT_EQ(contentsOf(inTrash), bytes) << label;

        std::string recorded;
        // The info file records the path percent-encoded, with "\xe0" as "%E0", after the five
        // characters of "Path=". If the line is absent or cannot be decoded, the text stays empty
        // and the comparison fails.
        std::istringstream info(contentsOf(trash + "/info/" + name + ".wav.trashinfo"));
        for (std::string line; std::getline(info, line);)
            if (line.rfind("Path=", 0) == 0)
                recorded = bytesOf(PercentEncoding::decode(textOf(line.substr(5))).value_or(""));
        EXPECT_EQ(recorded, kick) << label;
    }
    fs::remove_all(userKicks);
    // A kick left here would occupy the name that the next run expects to find free.
    fs::remove_all(trash);
}
