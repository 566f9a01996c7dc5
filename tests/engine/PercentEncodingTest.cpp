/*
 * Checks percent encoding in both directions: a table of byte strings is encoded, compared and
 * decoded back, then malformed input must come back as an empty optional. Text passes through
 * ForeignNames at both ends, so that bytes that are no valid UTF-8 take part too.
 */
#include "engine/PercentEncoding.h"
#include "support/ForeignNames.h"

#include <gtest/gtest.h>

TEST(PercentEncoding, EncodesEveryByteButTheUnreservedAndDecodesThemBack)
{
    struct Case
    {
        const char* bytes;
        const char* encoded;
    };
    const Case cases[] = {
        {"/home/me/Kick.wav", "/home/me/Kick.wav"},
        {"/home/me/User Kicks/Kick #1%.wav", "/home/me/User%20Kicks/Kick%20%231%25.wav"},
        {"/a/b-c_d.e~f", "/a/b-c_d.e~f"},
        {"/a/\"q\"?&=+", "/a/%22q%22%3F%26%3D%2B"},
        {"/a/back\\slash", "/a/back%5Cslash"},
        {"/k/\xc3\xa9t\xc3\xa9.wav", "/k/%C3%A9t%C3%A9.wav"},
        {"/k/caf\xe9.wav", "/k/caf%E9.wav"},
        {"\xc0\x80\xff", "%C0%80%FF"},
    };
    for (const auto& c : cases)
    {
        const auto text = ForeignNames::ofBytes(c.bytes);
        EXPECT_EQ(ForeignNames::bytesOf(PercentEncoding::encode(text)), c.encoded) << c.bytes;
        const auto decoded = PercentEncoding::decode(c.encoded);
        ASSERT_TRUE(decoded.has_value()) << c.encoded;
        EXPECT_EQ(ForeignNames::bytesOf(*decoded), c.bytes) << c.encoded;
    }
    // Decoding also takes lower-case digits and escapes of characters that encode leaves plain.
    // The literal is split because A would otherwise continue the hex escape.
    EXPECT_EQ(ForeignNames::bytesOf(*PercentEncoding::decode("%e9%41")), "\xe9"
                                                                         "A");
}

TEST(PercentEncoding, RefusesBrokenEscapesAndZeroBytes)
{
    for (const char* broken : {"%", "a%4", "%G0", "%4G", "a%00b"})
        EXPECT_FALSE(PercentEncoding::decode(broken).has_value()) << broken;
}
