/*
 * Checks the helpers that cut, compare, resolve and join paths at their raw bytes, mostly by
 * running a table of cases through a loop. Latin-1 names must come through with every byte intact.
 * Where a text is valid UTF-8, several tests also ask the framework's own functions, which must
 * agree with the same expected column. Apart from that comparison, files are built without the
 * framework's path check, so that a helper sees the bytes as the table has them.
 */
#include "engine/PathBytes.h"
#include "engine/Utf8Text.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// A hex escape takes in all the hex digits that follow it, so "\xdcber" would swallow the "be";
// splitting the literal ends the escape after "\xdc". Two edge cases are set here: ".wav" is its
// own stem as well as its extension, and the root is its own parent.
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

        // The framework has to decode a name before it can cut it, so its answers count as a
        // reference only for valid text.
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
    // Inside means strictly below. A folder is not inside itself, "Caf\xe9" followed by "2" is not
    // inside "Caf\xe9" although its path starts the same way, and an empty folder path contains
    // nothing. A null relative path marks these cases, for which relative() must give an empty
    // text.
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
    // The offsets count bytes: "Caf\xe9" fills 0 to 3 with its slash at 4, and "\xdc" "ber" fills
    // 5 to 8 with its slash at 9. In UTF-8 "\xe9" opens a three-byte character, which would reach
    // across the first slash.
    EXPECT_EQ(PathBytes::slashesIn(folder), (std::vector<int>{4, 9}));
    EXPECT_EQ(bytesOf(PathBytes::before(folder, 4)), "Caf\xe9");
    EXPECT_EQ(bytesOf(PathBytes::after(folder, 4)), "\xdc"
                                                    "ber/Sub");
    EXPECT_EQ(bytesOf(PathBytes::before(folder, 9)), "Caf\xe9/\xdc"
                                                     "ber");
    EXPECT_EQ(bytesOf(PathBytes::after(folder, 9)), "Sub");
    EXPECT_EQ(bytesOf(PathBytes::beforeLastSlash(folder)), "Caf\xe9/\xdc"
                                                           "ber");
    EXPECT_EQ(bytesOf(PathBytes::afterLastSlash(folder)), "Sub");
    EXPECT_TRUE(PathBytes::slashesIn("Top").empty());
    // Without a slash the whole text counts as the last part, and nothing comes before it.
    EXPECT_EQ(bytesOf(PathBytes::beforeLastSlash("Top")), "");
    EXPECT_EQ(bytesOf(PathBytes::afterLastSlash(ofBytes("Caf\xe9"))), "Caf\xe9");
}

TEST(PathBytes, SplitsIntoPartsAsTheFrameworkTokenisesUtf8)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> parts;
    };
    // Empty parts are kept, so "Deep//Sub/" splits into four, but an empty text gives no parts at
    // all and not a single empty one.
    const Case cases[] = {
        {"Caf\xe9/\xc9t\xe9", {"Caf\xe9", "\xc9t\xe9"}},
        {"Voil\xe0 Kicks/Sub", {"Voil\xe0 Kicks", "Sub"}},
        {"\xc0\xaf/x", {"\xc0\xaf", "x"}},
        {"Deep//Sub/", {"Deep", "", "Sub", ""}},
        {"/Top", {"", "Top"}},
        {"Top", {"Top"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(bytesOf(PathBytes::parts(ofBytes(c.text))), c.parts) << c.text;

        // The framework's own check takes overlong forms such as "\xc0\xaf" for UTF-8.
        if (Utf8Text::isValid(ofBytes(c.text)))
        {
            EXPECT_EQ(bytesOf(juce::StringArray::fromTokens(c.text, "/", "")), c.parts) << c.text;
        }
    }
}

TEST(PathBytes, NamesAreTheSameOnlyByteForByte)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    // The low four bits of "\xe9", its share of a UTF-8 character, are 9, the code of a tab; hence
    // the pair with "\t". "\xe9" and "\xc9" are the same Latin-1 letter in lower and upper case,
    // which must not match, and a trailing slash counts as a difference too.
    const Case cases[] = {
        {"caf\xe9.wav", "caf\xe9.wav", true},  {"caf\xe9.wav", "caf\t.wav", false},
        {"caf\xe9.wav", "caf\xc9.wav", false}, {"Voil\xe0 1.wav", "Voil\xe0 2.wav", false},
        {"/k/Caf\xe9", "/k/Caf\xe9/", false},  {"", "", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PathBytes::same(ofBytes(c.a), ofBytes(c.b)), c.same) << c.a << " " << c.b;
        EXPECT_EQ(PathBytes::same(juce::File::createFileWithoutCheckingPath(ofBytes(c.a)),
                                  juce::File::createFileWithoutCheckingPath(ofBytes(c.b))),
                  c.same)
            << c.a << " " << c.b;
    }
}

TEST(PathBytes, ReadsAnAbsolutePathAtItsBytesAsTheFrameworkReadsUtf8)
{
    struct Case
    {
        const char* path;
        const char* file; // empty for no file
        bool asTheFramework = true;
    };
    // Only real dots and slashes are steps: "/k/Deep/../Top" becomes "/k/Top", and single dots and
    // doubled or trailing slashes drop out. The overlong "\xc0\xae" stays a name. A path that
    // climbs above the root or does not begin with a slash gives no file.
    const Case cases[] = {
        {"/k/Caf\xe9/kick.wav", "/k/Caf\xe9/kick.wav"},
        {"/k/\xc0\xae\xc0\xae/\xc0\xafup.wav", "/k/\xc0\xae\xc0\xae/\xc0\xafup.wav"},
        {"/k/.\xe0kick.wav", "/k/.\xe0kick.wav"},
        {"/k/x.wav\xc0\xaf", "/k/x.wav\xc0\xaf"},
        {"/k/\xe0", "/k/\xe0"},
        {"/k/./Deep//Sub/", "/k/Deep/Sub"},
        {"/k/Deep/../Top", "/k/Top"},
        {"/k/...", "/k/..."},
        {"/", "/"},
        {"//", "/"},
        // The framework leaves a last ".." unresolved.
        {"/k/..", "/", false},
        {"/..", ""},
        {"k/kick.wav", ""},
        {"~/kick.wav", ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(bytesOf(PathBytes::fileAt(ofBytes(c.path)).getFullPathName()), c.file) << c.path;
        // Rows that expect no file are not put to the framework, which would for instance expand a
        // leading "~" to the home folder.
        if (*c.file != 0 && c.asTheFramework && Utf8Text::isValid(ofBytes(c.path)))
        {
            EXPECT_EQ(bytesOf(juce::File(c.path).getFullPathName()), c.file) << c.path;
        }
    }
}

TEST(PathBytes, JoinsRelativeNamesWithOneSlash)
{
    EXPECT_EQ(bytesOf(PathBytes::joined(ofBytes("Caf\xe9"), ofBytes("\xc0\xae"))), "Caf\xe9/\xc0\xae");
    // An empty side must not add a slash, as "/\xe0" would turn a relative name into an absolute
    // path.
    EXPECT_EQ(bytesOf(PathBytes::joined({}, ofBytes("\xe0"))), "\xe0");
    EXPECT_EQ(bytesOf(PathBytes::joined(ofBytes("\xe0"), {})), "\xe0");
    EXPECT_EQ(bytesOf(PathBytes::joined({}, {})), "");
}
