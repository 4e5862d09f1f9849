#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "mime/DisplayText.h"
#include "mime/MimeCodeQP.h"
#include "mime/MimeEncodedWord.h"

namespace tallow::mime {
namespace {

struct WordCase {
    const char* input;
    std::string decoded;
    std::string charset;
};

TEST(EncodedWordDecode, Table) {
    const WordCase cases[] = {
        {"=?UTF-8?B?SGVsbG8=?=", "Hello", "UTF-8"},
        {"=?iso-8859-1?q?caf=E9?=", "caf\xE9", "iso-8859-1"},
        {"=?x?Q?a_b?=", "a b", "x"},                     // "_" in Q text is a blank
        {"=?x?q?a=5Fb_c?=", "a_b c", "x"},               // ... "=5F" stays an underscore
        {"=?x?B?YV9i?=", "a_b", "x"},                    // B text decodes "_" as it is
        {"=?a?B?SGk=?= \r\n =?a?B?IQ==?=", "Hi!", "a"},  // folding between words dropped
        {"=?a?B?SGk=?=\t=?b?B?IQ==?=", "Hi!", "a"},      // first word's charset wins
        {"Re: =?a?Q?x?=", "Re: x", "a"},
        {"=?a?Q?x?= tail", "x tail", "a"},  // trailing plain text keeps its blank
        {"=?a?Q?x?= y =?a?Q?z?=", "x y z", "a"},
        {"=?a?X?abc?=", "=?a?X?abc?=", "a"},  // unknown letter: copied, charset set
        {"=?a?B?SGk", "Hi", "a"},             // no closing "?="
        {"=?a?B?SGk tail", "Hi", "a"},        // ... the word runs to the end
        {"", "", ""},
        {"=?a?B?"
         "?=rest",
         "rest", "a"},             // empty encoded text
        {"=?a?B?", "=?a?B?", ""},  // value ends after the second "?"
        {"=?abc", "=?abc", ""},    // no second "?"
        {"=?=?=?", "=?=?=?", ""},
        {"=?a?q?=41=4a?=", "AJ", "a"},
        {"=?a?q?=4a?=", "J", "a"},
        {"=?a?q?=a0?=", "a0", "a"},   // lower-case first digit
        {"  =?a?Q?x?=", "  x", "a"},  // leading white space at the start stays
    };
    for (const WordCase& c : cases) {
        std::string charset = "stale";
        EXPECT_EQ(DecodeEncodedWords(c.input, &charset), c.decoded) << c.input;
        EXPECT_EQ(charset, c.charset) << c.input;
    }
}

TEST(EncodedWordDecode, ZeroByteInsideCharsetMakesItPlainText) {
    const std::string input("=?a\0b?B?SGk=?= x", 16);
    std::string charset;
    EXPECT_EQ(DecodeEncodedWords(input, &charset), input);
    EXPECT_EQ(charset, "");
}

TEST(EncodedWordDecode, CapacityBoundsTheOutput) {
    // An encoded word is recognised only while more than 2 bytes of room remain.
    const struct {
        int64_t capacity;
        std::string out;
        char letter;
    } cases[] = {{6, "ab Hel", 'b'}, {5, "ab =?", 0}, {2, "ab", 0}};
    for (const auto& c : cases) {
        CMimeEncodedWord word;
        word.SetInput("ab =?a?B?SGVsbG8=?=");
        char out[8] = {};
        const int64_t n = word.Decode(out, c.capacity);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.out) << c.capacity;
        EXPECT_EQ(word.EncodingLetter(), c.letter) << c.capacity;
    }
}

// Unclosed words of an unknown letter: each used to search to the end of
// the value for its "?=". Processor time must about double with the size,
// not quadruple.
TEST(EncodedWordDecode, UnclosedWordsAreLinear) {
    const auto cpuSecondsFor = [](size_t words) {
        std::string value;
        for (size_t i = 0; i < words; ++i) value += "=?x?z? ";
        const std::clock_t start = std::clock();
        for (int repeat = 0; repeat < 4; ++repeat) EXPECT_EQ(DecodeEncodedWords(value).size(), value.size());
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    const double small = cpuSecondsFor(150000), large = cpuSecondsFor(300000);
    EXPECT_LT(large, 2.5 * small + 0.05) << small << " s, then " << large << " s";
}

TEST(EncodedWordDecode, QuotedPrintableBodiesKeepUnderscores) {
    CMimeCodeQP codec(false);
    codec.SetInput("a_b=5F");
    char out[8] = {};
    EXPECT_EQ(std::string(out, static_cast<size_t>(codec.Decode(out, sizeof out))), "a_b_");
}

TEST(FieldBytesToDisplayText, DeclaredCharsetTable) {
    struct Case {
        const char* field;  // a Subject value as written
        std::u16string text;
    };
    const Case cases[] = {
        {"=?utf-8?Q?Winter_Sale_=E2=80=93_50=25_off?=", u"Winter Sale \u2013 50% off"},
        {"=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", u"\u30C6\u30B9\u30C8"},
        {"=?koi8-r?B?8NLJ18XU?=", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"=?iso-8859-1?Q?=93q=94?=", u"\u201Cq\u201D"},  // Latin-1 labels read as Windows-1252
        {"=?US-ASCII?Q?=80?=", u"\u20AC"},
        {"=?Latin1*en?Q?caf=E9?=", u"caf\u00E9"},  // "*language" dropped, case ignored
        {"=?utf-8*en?Q?caf=C3=A9?=", u"caf\u00E9"},
        {"=?zz-nope?Q?caf=C3=A9?=", u"caf\u00E9"},          // unknown label: the byte rule
        {"=?utf-8?Q?caf=E9?=", u"caf\u00E9"},               // invalid in the charset: the byte rule
        {"=?utf-8?Q?=E2=80?=", u"\uFFFD"},                  // incomplete at the end: the byte rule
        {"=?utf-8//TRANSLIT?Q?caf=C3=A9?=", u"caf\u00E9"},  // iconv options are no charset
        {"=?utf-8?Q?ab=00=C3=A9?=", u"ab"},                 // up to the first 0 byte
        {"caf\xC3\xA9 plain", u"caf\u00E9 plain"},          // no encoded word: the byte rule
    };
    for (const Case& c : cases) {
        std::string charset;
        const std::string bytes = DecodeEncodedWords(c.field, &charset);
        EXPECT_EQ(FieldBytesToDisplayText(bytes, charset), c.text) << c.field;
    }
}

TEST(BytesToDisplayText, ChoosesUtf8OnlyWhenItShortensTheText) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},  // two CJK ideographs
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"caf\xE9", u"caf\u00E9"},                // Latin-1 byte via Windows-1252
        {"\x80\x81\x9D", u"\u20AC\u0081\u009D"},  // each an invalid UTF-8 byte
        {"\xE9\xC3\xA9", u"\uFFFD\u00E9"},        // one valid pair makes it UTF-8
        {std::string("ab\0\xC3\xA9", 5), u"ab"},  // stops at the first 0 byte
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) EXPECT_EQ(BytesToDisplayText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tallow::mime
