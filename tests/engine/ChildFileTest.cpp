/*
 * Pins that ChildFile::named joins a folder and a name byte for byte, whatever the framework would
 * make of the name when decoding it.
 */
#include "engine/ChildFile.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

using ForeignNames::bytesOf;
using ForeignNames::ofBytes;

TEST(ChildFile, JoinsAFolderAndANameByTheirBytes)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* child;
    };
    // Names the framework would decode as ".", "..", "/" or the end of the text, or take as the
    // home folder, stay plain children.
    const Case cases[] = {
        {"/k", "kick.wav", "/k/kick.wav"},
        {"/k", "\xc0\xae", "/k/\xc0\xae"},
        {"/k", "\xc0\xae\xc0\xae", "/k/\xc0\xae\xc0\xae"},
        {"/k", "\xc0\xaf", "/k/\xc0\xaf"},
        {"/k", "\xe0\x80\xaf", "/k/\xe0\x80\xaf"},
        {"/k", "\xe0\xae", "/k/\xe0\xae"},
        {"/k", ".\xe0kick.wav", "/k/.\xe0kick.wav"},
        {"/k", "..\xe0x.wav", "/k/..\xe0x.wav"},
        {"/k", "\xe0", "/k/\xe0"},
        {"/k", "x.wav\xc0\xaf", "/k/x.wav\xc0\xaf"},
        {"/k", "~Deep", "/k/~Deep"},
        {"/k/Caf\xe9", "Deep/Sub", "/k/Caf\xe9/Deep/Sub"},
        {"/", "top.wav", "/top.wav"},
    };
    for (const auto& c : cases)
    {
        const auto folder = juce::File::createFileWithoutCheckingPath(ofBytes(c.folder));
        // Compared as raw bytes, because decoding both sides could hide a changed byte. The root
        // folder "/" gives "/top.wav" with no second slash, and the slash inside "Deep/Sub" is
        // kept as a separator.
        EXPECT_EQ(bytesOf(ChildFile::named(folder, ofBytes(c.name)).getFullPathName()), c.child) << c.name;
    }
}
