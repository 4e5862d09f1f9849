#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/MessageBuffer.h"

using namespace std::string_literals;

namespace {

struct LineEndCase {
    const char* name;
    std::string input;
    std::string normalized;
};

class NormalizeCases : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(NormalizeCases, GivesTheFileRoundTripBytes) {
    std::string bytes = GetParam().input;
    tallow::NormalizeLineEnds(bytes);
    EXPECT_EQ(bytes, GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(Table, NormalizeCases,
                         ::testing::Values(LineEndCase{"Empty", "", ""}, LineEndCase{"NoBreaks", "abc", "abc"},
                                           LineEndCase{"BareLf", "a\nb\n", "a\r\nb\r\n"},
                                           LineEndCase{"LeadingLf", "\nFrom x\n", "\r\nFrom x\r\n"},
                                           LineEndCase{"OnlyLeadingLf", "\nabc", "\r\nabc"},
                                           // Existing pairs stay; only bare LFs gain a CR.
                                           LineEndCase{"Mixed", "a\r\nb\nc\r", "a\r\nb\r\nc\r"},
                                           // Nothing to insert before LFs: the second pass puts a LF after every CR.
                                           LineEndCase{"BareCr", "a\rb\r", "a\r\nb\r\n"},
                                           // The whole buffer is rewritten, past a 0 byte too.
                                           LineEndCase{"PastZeroByte", "a\0b\nc"s, "a\0b\r\nc"s},
                                           // Second pass on a CR LF pair (only reachable behind a 0 byte).
                                           LineEndCase{"SecondPassDoublesPairs", "a\rb\0\r\n"s, "a\r\nb\0\r\n\n"s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEnds, CrLfIsLookedForBeforeTheFirstZeroByteOnly) {
    EXPECT_TRUE(tallow::HasCrLfBeforeNul("a\r\nb"));
    EXPECT_FALSE(tallow::HasCrLfBeforeNul("a\nb\r"));
    EXPECT_FALSE(tallow::HasCrLfBeforeNul("a\0\r\n"s));
    EXPECT_FALSE(tallow::HasCrLfBeforeNul(""));
}

// Byte by byte, as the rule reads.
std::string NaiveCrBeforeBareLf(const std::string& in, bool afterCr) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const bool paired = i ? in[i - 1] == '\r' : afterCr;
        if (in[i] == '\n' && !paired) out += '\r';
        out += in[i];
    }
    return out;
}

TEST(LineEnds, BlockWalkMatchesTheByteRuleAtEveryPosition) {
    // Short random texts of CR, LF and letters put pairs across every block edge.
    std::mt19937 rng(7);
    const char alphabet[] = {'\r', '\n', 'a', '\n', 'b'};
    for (int round = 0; round < 3000; ++round) {
        std::string in(rng() % 70, 'x');
        for (char& c : in) c = alphabet[rng() % 5];
        const bool afterCr = rng() % 2;
        std::string out = "prefix";
        const size_t inserted = tallow::AppendCrBeforeBareLf(in, afterCr, out);
        const std::string expected = NaiveCrBeforeBareLf(in, afterCr);
        ASSERT_EQ(out, "prefix" + expected) << round;
        ASSERT_EQ(inserted, expected.size() - in.size());
    }
}

TEST(LineEnds, CopyWithCrBeforeEveryLfMatchesTheByteRule) {
    // Texts without CR, LFs from none to every byte, lengths across the
    // 16-byte blocks and the 32-byte tail; the room is exactly what is promised.
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        std::string in(rng() % 200, 'x');
        const unsigned lfEvery = 1 + rng() % 40;
        for (char& c : in) c = rng() % lfEvery == 0 ? '\n' : static_cast<char>('a' + rng() % 26);
        std::string out(2 * in.size() + 32, '#');
        out.resize(tallow::CopyWithCrBeforeEveryLf(in, out.data()));
        ASSERT_EQ(out, NaiveCrBeforeBareLf(in, false)) << round;
    }
}

TEST(LineEnds, LargeBufferKeepsEveryByte) {
    std::string line(997, 'x');
    std::string input, expected;
    for (int i = 0; i < 2000; ++i) {
        input += line + "\n";
        expected += line + "\r\n";
    }
    tallow::NormalizeLineEnds(input);
    EXPECT_EQ(input, expected);
}

// Both passes byte by byte: CR before bare LF, or else LF after every CR.
std::string NaiveNormalize(const std::string& in) {
    const std::string crs = NaiveCrBeforeBareLf(in, false);
    if (crs != in) return crs;
    std::string out;
    for (char c : in) {
        out += c;
        if (c == '\r') out += '\n';
    }
    return out;
}

TEST(LineEnds, InPlaceRewriteMatchesTheByteRule) {
    // Pairs, lone CRs and LFs at both ends and across every 16-byte block edge;
    // the realloc-grown buffer of a large message gives the same bytes.
    std::mt19937 rng(11);
    const char crlf[] = {'\r', '\n', 'a', '\n', 'b', '\0'};
    const char crOnly[] = {'\r', 'a', 'b', '\0'};
    for (int round = 0; round < 3000; ++round) {
        std::string in(rng() % 90, 'x');
        const bool lfs = round % 3 != 0;
        for (char& c : in) c = lfs ? crlf[rng() % 6] : crOnly[rng() % 4];
        const std::string expected = NaiveNormalize(in);
        ASSERT_EQ(tallow::CountBareLf(in), NaiveCrBeforeBareLf(in, false).size() - in.size()) << round;

        std::string bytes = in;
        tallow::NormalizeLineEnds(bytes);
        ASSERT_EQ(bytes, expected) << round;

        tallow::MessageBuffer buffer;
        buffer.resize(in.size());
        if (!in.empty()) std::memcpy(buffer.data(), in.data(), in.size());
        tallow::NormalizeLineEnds(buffer);
        ASSERT_EQ(buffer.view(), expected) << round;
    }
}

struct ForceCase {
    const char* name;
    std::string input;
    std::string expected;
};

class ForceHtmlCases : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceHtmlCases, RewritesOnlyWhenNoTextTypeIsNamed) {
    std::string bytes = GetParam().input;
    const size_t length = tallow::ForceHtmlContentType(bytes);
    EXPECT_EQ(bytes, GetParam().expected);
    EXPECT_EQ(length, bytes.size());
}

const std::string kHtml = "Content-Type: text/html; charset=\"ISO-8859-1\"";

INSTANTIATE_TEST_SUITE_P(
    Table, ForceHtmlCases,
    ::testing::Values(
        ForceCase{"NoContentType", "From x\r\nSubject: a\r\n\r\nbody\r\n", "From x\r\nSubject: a\r\n\r\nbody\r\n"},
        ForceCase{"PlainLeftAlone", "X: y\r\nContent-Type: text/plain\r\n\r\nbody\r\n",
                  "X: y\r\nContent-Type: text/plain\r\n\r\nbody\r\n"},
        ForceCase{"GifReplaced", "X: y\r\nContent-Type: image/gif\r\n\r\nGIF\r\n",
                  "X: y\r\n" + kHtml + "\n\r\nGIF\r\n"},
        // Continuation lines of the old field stay after the new line.
        ForceCase{"FoldedKeepsContinuation", "X: y\r\nContent-Type: image/gif;\r\n name=a.gif\r\n\r\nb\r\n",
                  "X: y\r\n" + kHtml + "\n name=a.gif\r\n\r\nb\r\n"},
        // Any part naming text/html or text/plain keeps the message as it is.
        ForceCase{"TextPartLater",
                  "X: y\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                  "Content-Type:text/html\r\n\r\nhi\r\n--b--\r\n",
                  "X: y\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                  "Content-Type:text/html\r\n\r\nhi\r\n--b--\r\n"},
        // Exact case: capitals do not count as text/html.
        ForceCase{"CapitalsReplaced", "X: y\r\nContent-Type: TEXT/HTML\r\n\r\nb\r\n",
                  "X: y\r\n" + kHtml + "\n\r\nb\r\n"},
        // Two blanks before the type are one too many.
        ForceCase{"TwoBlanksReplaced", "X: y\r\nContent-Type:  text/plain\r\n\r\nb\r\n",
                  "X: y\r\n" + kHtml + "\n\r\nb\r\n"},
        // Bare LF lines never match the CR LF tag.
        ForceCase{"BareLfUntouched", "X: y\nContent-Type: image/gif\n\nb\n", "X: y\nContent-Type: image/gif\n\nb\n"},
        // No CR after the first match: unchanged.
        ForceCase{"NoCrAfterMatch", "X: y\r\nContent-Type: image/gif", "X: y\r\nContent-Type: image/gif"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForceHtml, ShortBuffersAreNotScanned) {
    std::string bytes = "\r\nContent-Type:";  // 15 bytes, below the 16 needed
    EXPECT_EQ(tallow::ForceHtmlContentType(bytes), 15u);
    EXPECT_EQ(bytes, "\r\nContent-Type:");
}

}  // namespace
