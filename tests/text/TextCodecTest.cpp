/*
 * Checks the text conversions: CP1252 bytes to UTF-16, UTF-8 to UTF-16 with replacement characters
 * for bad input, and UTF-16 back to UTF-8.
 */
#include "text/TextCodec.h"

#include <gtest/gtest.h>

using namespace tallow::text;

// Bytes 0x80 to 0x9F map to other characters, Latin-1 bytes keep their code point, and the five
// unassigned bytes come back as the same number.
TEST(Cp1252, MapsHighBytesAndKeepsUnassignedOnes) {
    EXPECT_EQ(Cp1252ToChar(0x41), u'A');
    EXPECT_EQ(Cp1252ToChar(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToChar(0x9F), u'\u0178');
    EXPECT_EQ(Cp1252ToChar(0xE9), u'\u00E9');
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(Cp1252ToChar(b), char16_t(b));
}

// Each case also checks that Utf8ToUtf16Length predicts the output length, so both functions must
// treat bad input alike. A byte that can never start a valid sequence is replaced on its own,
// while a truncated valid prefix such as E2 82 becomes one U+FFFD.
TEST(Utf8, ReplacesEachMaximalInvalidSubpartOnce) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong: C0 is never valid
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                            // truncated sequence: one subpart
        {"\xE2\x82x", u"\uFFFDx"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\x80\x80", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
        EXPECT_EQ(Utf8ToUtf16Length(c.in), c.out.size()) << c.in;
    }
}

TEST(Utf16, RoundTripsAndReplacesLoneSurrogates) {
    const std::u16string text = u"Gr\u00FC\u00DFe \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // A lone high surrogate becomes EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
