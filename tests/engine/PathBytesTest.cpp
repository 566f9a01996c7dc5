#include "engine/PathBytes.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

using ForeignNames::bytesOf;
using ForeignNames::ofBytes;

namespace
{
struct NameCase
{
    const char* path;
    const char* fileName;
    const char* stem;
    const char* extension;
    const char* parent;
};

const NameCase nameCases[] = {
    {"/k/caf\xe9.wav", "caf\xe9.wav", "caf\xe9", ".wav", "/k"},
    {"/k/Caf\xe9/kick.wav", "kick.wav", "kick", ".wav", "/k/Caf\xe9"},
    {"/k/Caf\xe9", "Caf\xe9", "Caf\xe9", "", "/k"},
    {"/k/\xdc"
     "ber/x\xe9.y\xe9",
     "x\xe9.y\xe9", "x\xe9", ".y\xe9",
     "/k/\xdc"
     "ber"},
    {"/k/caf\xc3\xa9.wav", "caf\xc3\xa9.wav", "caf\xc3\xa9", ".wav", "/k"},
    {"/k.d/noext", "noext", "noext", "", "/k.d"},
    {"/k/.wav", ".wav", ".wav", ".wav", "/k"},
    {"/top.wav", "top.wav", "top", ".wav", "/"},
    {"/", "", "", "", "/"},
};
} // namespace

TEST(PathBytes, CutsNamesAtTheirBytesAsTheFrameworkCutsUtf8)
{
    for (const auto& c : nameCases)
    {
        const auto file = juce::File::createFileWithoutCheckingPath(ofBytes(c.path));
        EXPECT_EQ(bytesOf(PathBytes::fileName(file)), c.fileName) << c.path;
        EXPECT_EQ(bytesOf(PathBytes::stem(file)), c.stem) << c.path;
        EXPECT_EQ(bytesOf(PathBytes::extension(file)), c.extension) << c.path;
        EXPECT_EQ(bytesOf(PathBytes::parent(file).getFullPathName()), c.parent) << c.path;

        if (juce::CharPointer_UTF8::isValidString(c.path, static_cast<int>(std::strlen(c.path))))
        {
            EXPECT_EQ(bytesOf(file.getFileName()), c.fileName) << c.path;
            EXPECT_EQ(bytesOf(file.getFileNameWithoutExtension()), c.stem) << c.path;
            EXPECT_EQ(bytesOf(file.getFileExtension()), c.extension) << c.path;
            EXPECT_EQ(bytesOf(file.getParentDirectory().getFullPathName()), c.parent) << c.path;
        }
    }
}

TEST(PathBytes, FindsWhatLiesInsideAFolderByItsBytes)
{
    struct Case
    {
        const char* file;
        const char* folder;
        const char* relative;
    };
    const Case cases[] = {
        {"/k/Caf\xe9/kick.wav", "/k", "Caf\xe9/kick.wav"},
        {"/k/Caf\xe9/kick.wav", "/k/Caf\xe9", "kick.wav"},
        {"/k/Caf\xe9/Sub/kick.wav", "/k/Caf\xe9/Sub", "kick.wav"},
        {"/k/x.wav", "/", "k/x.wav"},
        {"/k/Caf\xe9"
         "2/kick.wav",
         "/k/Caf\xe9", nullptr},
        {"/k/Caf\xe9", "/k/Caf\xe9", nullptr},
        {"/k", "/k/Caf\xe9", nullptr},
        {"/k/x.wav", "", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto file = juce::File::createFileWithoutCheckingPath(ofBytes(c.file));
        const auto folder = juce::File::createFileWithoutCheckingPath(ofBytes(c.folder));
        EXPECT_EQ(PathBytes::isInside(file, folder), c.relative != nullptr) << c.file << " in " << c.folder;
        EXPECT_EQ(bytesOf(PathBytes::relative(file, folder)), c.relative != nullptr ? c.relative : "")
            << c.file << " in " << c.folder;
    }
}

TEST(PathBytes, SplitsRelativeFolderNamesAtTheirSlashes)
{
    const auto folder = ofBytes("Caf\xe9/\xdc"
                                "ber/Sub");
    EXPECT_EQ(PathBytes::slashesIn(folder), (std::vector<int>{4, 9}));
    EXPECT_EQ(bytesOf(PathBytes::before(folder, 4)), "Caf\xe9");
    EXPECT_EQ(bytesOf(PathBytes::after(folder, 4)), "\xdc"
                                                    "ber/Sub");
    EXPECT_EQ(bytesOf(PathBytes::before(folder, 9)), "Caf\xe9/\xdc"
                                                     "ber");
    EXPECT_EQ(bytesOf(PathBytes::after(folder, 9)), "Sub");
    EXPECT_TRUE(PathBytes::slashesIn("Top").empty());
}
