#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"
#include "mime/MimeRegistry.h"

namespace tallow::mime {
namespace {

std::string DecodeWith(CMimeCodeBase& codec, std::string_view input, int64_t capacity = -1) {
    codec.SetInput(input);
    if (capacity < 0) capacity = codec.DecodedLength();
    std::string out(static_cast<size_t>(codec.DecodedLength()) + 4, '\0');
    out.resize(static_cast<size_t>(codec.Decode(out.data(), capacity)));
    return out;
}

struct Case {
    const char* input;
    std::string expected;
};

TEST(Base64Decode, StopsAtPadOrBlankAndSkipsLineBreaks) {
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QUJDRA", "ABCD"},          // no pad characters
        {"QUJD\r\nREVG", "ABCDEF"},  // across a line break
        {"QUJD\nREVG", "ABCDEF"},
        {"QUJD\r\n REVG", "ABC"},  // an indented line stops the decoding
        {"QUJD\tREVG", "ABC"},
        {"QUI=REVG", "AB"},  // nothing after the pad is read
        {"Q", ""},           // one value makes no byte
        {"", ""},
        {"/+/+", "\xFF\xEF\xFE"},
    };
    for (const Case& c : cases) {
        CMimeCodeBase64 codec;
        EXPECT_EQ(DecodeWith(codec, c.input), c.expected) << c.input;
    }
}

TEST(Base64Decode, LengthBoundAndFullOutput) {
    CMimeCodeBase64 codec;
    codec.SetInput("QUJDREVG");
    EXPECT_EQ(codec.DecodedLength(), 8 * 3 / 4 + 2);
    char out[4] = {};
    EXPECT_EQ(codec.Decode(out, 2), 2);  // a full output ends the decoding
    EXPECT_EQ(std::string(out, 2), "AB");
}

// The decoding rule one character at a time: CR and LF are skipped, any
// other byte outside the alphabet ends the text, and every value after the
// first of a group completes one byte. The fast decoder must agree with it.
std::string DecodeOneByOne(std::string_view input, size_t capacity) {
    std::string out;
    int phase = 0;
    unsigned held = 0;
    for (const char ch : input) {
        if (out.size() >= capacity) break;
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n') continue;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = c ? std::strchr(alphabet, c) : nullptr;
        if (!at) break;
        const auto v = static_cast<unsigned>(at - alphabet);
        if (phase == 1) out += static_cast<char>((held << 2) | (v >> 4));
        if (phase == 2) out += static_cast<char>(((held & 0x0F) << 4) | (v >> 2));
        if (phase == 3) out += static_cast<char>(((held & 0x03) << 6) | v);
        held = v;
        phase = (phase + 1) & 3;
    }
    return out;
}

// Decodes into a buffer of exactly `capacity` bytes followed by a guard, and
// fails when the guard was written.
std::string DecodeGuarded(std::string_view input, size_t capacity) {
    CMimeCodeBase64 codec;
    codec.SetInput(input);
    std::string buffer(capacity + 64, '#');
    const int64_t n = codec.Decode(buffer.data(), static_cast<int64_t>(capacity));
    EXPECT_EQ(buffer.substr(capacity), std::string(64, '#')) << "wrote past the capacity";
    return buffer.substr(0, static_cast<size_t>(n));
}

std::string Base64Text(size_t length, std::mt19937& random) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % 64];
    return text;
}

std::string WithLineBreaks(std::string_view text, size_t every, std::string_view lineEnd) {
    std::string out;
    for (size_t i = 0; i < text.size(); i += every) {
        out.append(text.substr(i, every));
        out.append(lineEnd);
    }
    return out;
}

TEST(Base64Decode, LongTextsAgreeWithTheRuleOneCharacterAtATime) {
    std::mt19937 random(7);
    const std::string text = Base64Text(1000, random);
    struct Shape {
        size_t every;
        const char* lineEnd;
        const char* tail;
    };
    const Shape shapes[] = {
        {76, "\r\n", ""},  {76, "\n", "=="},  {64, "\r\n", "="},  {72, "\n\n", ""},   {4, "\r\n", ""},
        {1, "\r\n", "=="}, {19, "\n", ""},    {77, "\r\n", "=="}, {31, "\r", ""},     {33, "\r\n\r\n", "= x"},
        {1000, "", ""},    {76, " \r\n", ""}, {76, "\r\n ", ""},  {76, "\t\r\n", ""}, {500, "\r\n-- \r\n", ""},
    };
    for (const Shape& shape : shapes) {
        for (size_t length : {0, 1, 2, 3, 4, 31, 32, 33, 35, 36, 63, 64, 65, 100, 997, 1000}) {
            const std::string input =
                WithLineBreaks(std::string_view(text).substr(0, length), shape.every, shape.lineEnd) + shape.tail;
            const size_t full = input.size();
            EXPECT_EQ(DecodeGuarded(input, full), DecodeOneByOne(input, full))
                << "every " << shape.every << ", length " << length;
        }
    }
}

TEST(Base64Decode, EveryByteAtEveryPlaceOfABlock) {
    // Each byte value in turn at each position of the first 72 characters:
    // the bulk decoder must take exactly the alphabet and stop at the rest.
    std::mt19937 random(11);
    const std::string text = Base64Text(96, random);
    for (int byte = 0; byte < 256; ++byte) {
        for (size_t at = 0; at < 72; ++at) {
            std::string input = text;
            input[at] = static_cast<char>(byte);
            const std::string got = DecodeGuarded(input, input.size());
            ASSERT_EQ(got, DecodeOneByOne(input, input.size())) << "byte " << byte << " at " << at;
        }
    }
}

TEST(Base64Decode, ASmallCapacityKeepsThePrefix) {
    std::mt19937 random(5);
    const std::string input = WithLineBreaks(Base64Text(400, random), 76, "\r\n");
    for (size_t capacity = 0; capacity <= 302; ++capacity)
        ASSERT_EQ(DecodeGuarded(input, capacity), DecodeOneByOne(input, capacity)) << "capacity " << capacity;
}

TEST(QuotedPrintableDecode, KeepsItsQuirks) {
    const Case cases[] = {
        {"=41=42", "AB"},
        {"=4a", "J"},  // the second digit is taken as it stands
        {"=4A", "J"},
        {"=a0", "a0"},      // lower case first digit: "=" dropped
        {"a=\r\nb", "ab"},  // soft line break
        {"a=\nb", "a\nb"},  // "=" before a bare LF is dropped
        {"abc=4", "abc"},   // "=" needs two more bytes
        {"abc=", "abc"},
        {"x_y z", "x_y z"},  // "_" is not a blank
        {"caf\xE9\r\n", "caf\xE9\r\n"},
        {"=3D=", "="},
        {"=4G", "@"},  // unvalidated second digit: 4 * 16 + ('G' - 55 & 15)
    };
    for (const Case& c : cases) {
        CMimeCodeQP codec;
        EXPECT_EQ(DecodeWith(codec, c.input), c.expected) << c.input;
    }
}

TEST(QuotedPrintableDecode, FullOutputReturnsCapacity) {
    CMimeCodeQP codec;
    EXPECT_EQ(DecodeWith(codec, "=41=42=43", 2), "AB");
    EXPECT_EQ(DecodeWith(codec, "abcdef", 3), "abc");
}

TEST(CodecRegistry, TransferEncodingNames) {
    struct NameCase {
        const char* name;
        std::string decodedQUJD;  // what "QUJD" decodes to
    };
    const NameCase cases[] = {
        {"base64", "ABC"},      {"Base64", "ABC"}, {"BASE64", "ABC"}, {"base64 ", "QUJD"},  // not trimmed: identity
        {"x-uuencode", "QUJD"}, {"8bit", "QUJD"},  {"7bit", "QUJD"},  {"", "QUJD"},        {"Quoted-Printable", "QUJD"},
    };
    for (const NameCase& c : cases) {
        auto codec = MimeRegistry::Instance().CreateCodec(c.name);
        ASSERT_TRUE(codec);
        EXPECT_EQ(DecodeWith(*codec, "QUJD"), c.decodedQUJD) << '"' << c.name << '"';
    }
    auto qp = MimeRegistry::Instance().CreateCodec("QUOTED-PRINTABLE");
    EXPECT_EQ(DecodeWith(*qp, "=41"), "A");
}

TEST(CodecRegistry, RegisterReplacesAndRemovesIgnoringCase) {
    MimeRegistry& r = MimeRegistry::Instance();
    r.RegisterCodec("X-Twice", [] { return std::unique_ptr<CMimeCodeBase>(new CMimeCodeBase64); });
    EXPECT_EQ(DecodeWith(*r.CreateCodec("x-twice"), "QUJD"), "ABC");
    r.RegisterCodec("BASE64", nullptr);  // registering without a factory removes
    EXPECT_EQ(DecodeWith(*r.CreateCodec("base64"), "QUJD"), "QUJD");
    r.ResetToDefaults();
    EXPECT_EQ(DecodeWith(*r.CreateCodec("base64"), "QUJD"), "ABC");
    EXPECT_EQ(DecodeWith(*r.CreateCodec("x-twice"), "QUJD"), "QUJD");
}

}  // namespace
}  // namespace tallow::mime
