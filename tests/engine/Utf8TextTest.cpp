/*
 * Feeds a table of byte strings through the validity check and the conversion for display, and
 * compares the results byte by byte. ForeignNames turns bytes into juce text and back, so that
 * malformed sequences reach the code under test. The second test passes converted text on to the
 * framework's own case change.
 */
#include "engine/Utf8Text.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* what;
    const char* bytes;
    // Null marks bytes that are valid already: they must be accepted and come back unchanged.
    const char* displayable;
};

// Valid text shows as it is; every byte that starts no whole character shows as U+FFFD.
const Case cases[] = {
    {"ASCII", "/k/Kick 01.wav", nullptr},
    {"two-byte letters", "/k/caf\xc3\xa9.wav", nullptr},
    {"ideographs", "/k/\xe4\xb8\x80\xe4\xba\x8c.wav", nullptr},
    {"a four-byte character", "/k/\xf0\x9f\xa5\x81.wav", nullptr},
    {"Latin-1", "/k/caf\xe9.wav", "/k/caf\xef\xbf\xbd.wav"},
    {"a stray continuation byte",
     "/k/\xa3"
     "5.wav",
     "/k/\xef\xbf\xbd"
     "5.wav"},
    {"an overlong zero",
     "a\xc0\x80"
     "b",
     "a\xef\xbf\xbd\xef\xbf\xbd"
     "b"},
    {"a surrogate", "a\xed\xa0\x80", "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"past U+10FFFF", "a\xf4\x90\x80\x80", "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"a lead byte no character has", "\xf8\x80\x80\xa3", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"a character cut at the end", "ab\xe2\x82", "ab\xef\xbf\xbd\xef\xbf\xbd"},
};
} // namespace

TEST(Utf8Text, TellsValidTextAndShowsStrayBytesAsReplacementCharacters)
{
    for (const auto& c : cases)
    {
        const auto text = ForeignNames::ofBytes(c.bytes);
        // Stops here if the helper altered the bytes, since the checks below would then judge
        // other input.
        ASSERT_EQ(ForeignNames::bytesOf(text), c.bytes) << c.what;
        EXPECT_EQ(Utf8Text::isValid(text), c.displayable == nullptr) << c.what;

        const auto shown = Utf8Text::displayable(text);
        EXPECT_EQ(ForeignNames::bytesOf(shown), c.displayable != nullptr ? c.displayable : c.bytes) << c.what;
        EXPECT_TRUE(Utf8Text::isValid(shown)) << c.what;
    }
}

TEST(Utf8Text, DisplayableTextSurvivesTheFrameworksCaseChange)
{
    // The framework upper-cases the Latin-1 name to "CAF\t.WAV", the stray byte read as a tab.
    const auto shown = Utf8Text::displayable(ForeignNames::ofBytes("caf\xe9.wav")).toUpperCase();
    // The three replacement bytes pass through untouched while the letters around them change.
    EXPECT_EQ(ForeignNames::bytesOf(shown), "CAF\xef\xbf\xbd.WAV");
}
