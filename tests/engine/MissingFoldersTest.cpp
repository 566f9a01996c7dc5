/*
 * Builds chains of missing folders below the home directory, some with Latin-1 names, and reads
 * each level back from the disk as raw bytes. Each path is created twice, so that the second call
 * meets a finished chain and must still succeed. At the end a regular file stands in the way, and
 * creation has to fail both at it and below it.
 */
#include "engine/MissingFolders.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ForeignNames::ofBytes;

namespace
{
// The names inside the folder, by their bytes.
std::vector<std::string> namesIn(const juce::File& folder)
{
    std::vector<std::string> names;
    // Not the framework's iterator, which overruns its buffer on some names that are not UTF-8.
    for (const auto& entry : std::filesystem::directory_iterator(folder.getFullPathName().toRawUTF8()))
        names.push_back(entry.path().filename().string());
    return names;
}
} // namespace

TEST(MissingFolders, CreatesEveryFolderOfTheChainAndNoOther)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    struct Case
    {
        const char* path;
        std::vector<std::vector<std::string>> chain;
    };
    // The first letter of each path is a folder of its own, so the listing under it holds the
    // names of that one case.
    const Case cases[] = {
        {"A/Caf\xe9/Sub", {{"Caf\xe9"}, {"Sub"}}},
        {"B/Voil\xe0 Kicks/\xc9t\xe9/x", {{"Voil\xe0 Kicks"}, {"\xc9t\xe9"}, {"x"}}},
        {"C/plain/deep", {{"plain"}, {"deep"}}},
    };
    for (const auto& c : cases)
    {
        const auto folder = home.getChildFile(ofBytes(c.path));
        ASSERT_TRUE(MissingFolders::create(folder).wasOk()) << c.path;
        EXPECT_TRUE(folder.isDirectory()) << c.path;
        EXPECT_TRUE(MissingFolders::create(folder).wasOk()) << c.path;

        auto level = home.getChildFile(juce::String::charToString(c.path[0]));
        for (const auto& names : c.chain)
        {
            // Comparing the whole listing also catches an extra folder, such as a misread name
            // made beside the right one.
            EXPECT_EQ(namesIn(level), names) << c.path;
            level = level.getChildFile(ofBytes(names.front().c_str()));
        }
    }

    const auto file = home.getChildFile("in the way.txt");
    ASSERT_TRUE(file.replaceWithText("x"));
    EXPECT_TRUE(MissingFolders::create(file).failed());
    EXPECT_TRUE(MissingFolders::create(file.getChildFile("below")).failed());
}
