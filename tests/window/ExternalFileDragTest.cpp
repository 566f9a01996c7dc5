// The drag-out hands the desktop a file URL that a strict URI reader takes back to the same path.
#include "window/ExternalFileDrag.h"

#include <gtest/gtest.h>

namespace
{
bool isValidUriText(const juce::String& uri)
{
    return uri.containsOnly(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
}

// The path a file manager reads back from a file URL.
juce::String pathFromFileUrl(const juce::String& url)
{
    return juce::URL::removeEscapeChars(
        url.fromFirstOccurrenceOf("file://", false, false).replace("+", "%2B"));
}

TEST(ExternalFileDragTest, FileUrlsAreEncodedAndReadBackToThePath)
{
    struct Case
    {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/tmp/plain-name_1.wav", "file:///tmp/plain-name_1.wav"},
        {"/home/u/.cache/ZUB Drag/id/KICK 01 (ZUB).wav",
         "file:///home/u/.cache/ZUB%20Drag/id/KICK%2001%20(ZUB).wav"},
        {"/tmp/a#b%c+d?.wav", "file:///tmp/a%23b%25c%2Bd%3F.wav"},
        {"/tmp/Kick \xc3\xa9.wav", "file:///tmp/Kick%20%C3%A9.wav"},
    };

    for (const auto& c : cases)
    {
        const juce::File file(juce::String::fromUTF8(c.path));
        const auto url = ExternalFileDrag::toFileUrl(file);
        EXPECT_EQ(url, juce::String(c.url)) << c.path;
        EXPECT_TRUE(isValidUriText(url)) << url;
        EXPECT_EQ(pathFromFileUrl(url), file.getFullPathName()) << url;
    }
}

TEST(ExternalFileDragTest, TheFrameworkIsHandedAUrlItPassesOnUnchanged)
{
    const juce::File file("/tmp/ZUB Drag/KICK 01 (ZUB).wav");
    const auto item = ExternalFileDrag::dragItemFor(file);
#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ(item, ExternalFileDrag::toFileUrl(file));
    // The framework's X11 drag passes on as they are only items that look like a URL.
    EXPECT_TRUE(item.matchesWildcard("?*://*", false));
#else
    EXPECT_EQ(item, file.getFullPathName());
#endif
}
} // namespace
