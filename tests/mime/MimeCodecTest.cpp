#include <gtest/gtest.h>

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
