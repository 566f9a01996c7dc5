/*
 * Runs PageOpener::open against a script that takes the place of the desktop's handler.
 * FakeHandler must be built before open() is called, because its constructor is what changes PATH.
 * The tests then read back what the script recorded: the whole address as a single argument, or no
 * record at all when the input is refused.
 */
#include "kit/PageOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Puts a stand-in "xdg-open" first on PATH that writes its argument count and arguments to a file.
struct FakeHandler
{
    FakeHandler()
    {
        folder.createDirectory();
        const auto path = record.getFullPathName();
        auto script = folder.getChildFile("xdg-open");
        // The script writes the argument count and one argument per line to a .part file, then
        // renames it, so a record that exists is complete. The "\n" line ending keeps a carriage
        // return out of the #! line.
        script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + path + ".part\"\nmv \"" +
                                   path + ".part\" \"" + path + "\"\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        setenv("PATH", (folder.getFullPathName() + ":" + juce::String(std::getenv("PATH"))).toRawUTF8(), 1);
    }

    ~FakeHandler() { folder.deleteRecursively(); }

    juce::String waitForRecord()
    {
        // Gives up after 400 waits of 10 ms, about 4 s; a missing record then reads as empty text
        // and fails the comparison.
        for (int i = 0; i < 400 && !record.existsAsFile(); ++i)
            juce::Thread::sleep(10);
        return record.loadFileAsString();
    }

    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("zub-opener-" + juce::String::toHexString(juce::Random().nextInt64()));
    juce::File record = folder.getChildFile("args.txt");
};
} // namespace

TEST(PageOpener, HandsTheAddressOverAsOneArgumentThatNoShellReads)
{
    FakeHandler handler;
    const auto marker = handler.folder.getChildFile("ran").getFullPathName();
    const juce::String urls[] = {
        "https://downloads.example.test/zub/1.4.0?os=linux&arch=x86_64",
        "https://downloads.example.test/$(touch " + marker + ")",
        "https://downloads.example.test/`touch " + marker + "`\"; touch " + marker + " \"",
    };

    for (const auto& url : urls)
    {
        handler.record.deleteFile();
        ASSERT_TRUE(orv::PageOpener::open(url)) << url;
        EXPECT_EQ(handler.waitForRecord(), "1\n" + url + "\n") << url;
    }
    juce::Thread::sleep(100);
    EXPECT_FALSE(juce::File(marker).exists());
}

TEST(PageOpener, RefusesWhatWouldReadAsAnOption)
{
    FakeHandler handler;
    EXPECT_FALSE(orv::PageOpener::open({}));
    EXPECT_FALSE(orv::PageOpener::open("--help"));
    juce::Thread::sleep(200);
    EXPECT_FALSE(handler.record.exists());
}
