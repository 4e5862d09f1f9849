#include <gtest/gtest.h>

#include <string>

#include "mime/DisplayText.h"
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
      {"=?x?Q?a_b?=", "a_b", "x"},
      {"=?a?B?SGk=?= \r\n =?a?B?IQ==?=", "Hi!", "a"},  // folding between words dropped
      {"=?a?B?SGk=?=\t=?b?B?IQ==?=", "Hi!", "a"},      // first word's charset wins
      {"Re: =?a?Q?x?=", "Re: x", "a"},
      {"=?a?Q?x?= tail", "x tail", "a"},               // trailing plain text keeps its blank
      {"=?a?Q?x?= y =?a?Q?z?=", "x y z", "a"},
      {"=?a?X?abc?=", "=?a?X?abc?=", "a"},             // unknown letter: copied, charset set
      {"=?a?B?SGk", "Hi", "a"},                        // no closing "?="
      {"=?a?B?SGk tail", "Hi", "a"},                   // ... the word runs to the end
      {"", "", ""},
      {"=?a?B?" "?=rest", "rest", "a"},                   // empty encoded text
      {"=?a?B?", "=?a?B?", ""},                        // value ends after the second "?"
      {"=?abc", "=?abc", ""},                          // no second "?"
      {"=?=?=?", "=?=?=?", ""},
      {"=?a?q?=41=4a?=", "AJ", "a"},
      {"=?a?q?=4a?=", "J", "a"},
      {"=?a?q?=a0?=", "a0", "a"},                      // lower-case first digit
      {"  =?a?Q?x?=", "  x", "a"},                     // leading white space at the start stays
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
      {"caf\xE9", u"caf\u00E9"},                        // Latin-1 byte via Windows-1252
      {"\x80\x81\x9D", u"\u20AC\u0081\u009D"},          // each an invalid UTF-8 byte
      {"\xE9\xC3\xA9", u"\uFFFD\u00E9"},                // one valid pair makes it UTF-8
      {std::string("ab\0\xC3\xA9", 5), u"ab"},          // stops at the first 0 byte
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesToDisplayText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tallow::mime
