#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mime/ByteSearch.h"
#include "mime/DelimiterIndex.h"

namespace tallow::mime {
namespace {

// The index must answer exactly as a plain search of the sub-range does,
// before and after it has switched from plain searches to its table.
TEST(DelimiterIndex, AgreesWithAPlainSearchOnRandomText) {
    std::mt19937 rng(7);
    const std::string alphabet = "\r\n-ab";
    for (int round = 0; round < 2000; ++round) {
        std::string text(rng() % 80, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        std::string boundary(1 + rng() % 3, ' ');
        for (char& c : boundary) c = "ab-"[rng() % 3];
        const std::string delimiter = "\r\n--" + boundary;
        DelimiterIndex index(text.data(), text.size());
        for (int q = 0; q < 20; ++q) {  // the later queries go through the index
            const size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
            const size_t end = from + (text.size() - from == 0 ? 0 : rng() % (text.size() - from + 1));
            const size_t expected = std::string_view(text.data(), end).find(delimiter, from);
            const char* found = index.Find(text.data() + from, text.data() + end, boundary);
            if (expected == std::string_view::npos) {
                EXPECT_EQ(found, nullptr) << round;
            } else {
                EXPECT_EQ(found, text.data() + expected) << round;
            }
        }
    }
}

// Several boundaries over one index, some of them running on past a
// "\r\n--" (so matching several keys in a row) or being prefixes of one
// another.
TEST(DelimiterIndex, AgreesWithAPlainSearchForManyBoundaries) {
    std::mt19937 rng(13);
    const std::string alphabet = "\r\n-ab";
    for (int round = 0; round < 1000; ++round) {
        std::string text(rng() % 200, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        std::vector<std::string> boundaries(1 + rng() % 4);
        for (std::string& b : boundaries) {
            b.assign(1 + rng() % 12, ' ');
            for (char& c : b) c = alphabet[rng() % alphabet.size()];
        }
        DelimiterIndex index(text.data(), text.size());
        for (int q = 0; q < 40; ++q) {
            const std::string& boundary = boundaries[rng() % boundaries.size()];
            const size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
            const size_t end = from + (text.size() - from == 0 ? 0 : rng() % (text.size() - from + 1));
            const size_t expected = std::string_view(text.data(), end).find("\r\n--" + boundary, from);
            const char* found = index.Find(text.data() + from, text.data() + end, boundary);
            EXPECT_EQ(found, expected == std::string_view::npos ? nullptr : text.data() + expected) << round;
        }
    }
}

TEST(FindBytes, MatchesAcrossWindowSeams) {
    std::mt19937 rng(11);
    std::string text(70000, 'x');
    for (char& c : text) c = "ab\r\n"[rng() % 4];
    // Plant needles on and around the first window seams.
    for (size_t seam : {4096u, 4096u + 8192u, 4096u + 8192u + 16384u}) {
        for (size_t back = 0; back < 7; ++back) {
            std::string t = text;
            t.replace(seam - back, 7, "\r\n--zzz");
            const std::string_view needle = "\r\n--zzz";
            EXPECT_EQ(FindBytes(t.data(), t.data() + t.size(), needle), t.data() + t.find(needle))
                << seam << " " << back;
        }
    }
    for (int q = 0; q < 200; ++q) {
        std::string needle(1 + rng() % 6, ' ');
        for (char& c : needle) c = "ab\r\n"[rng() % 4];
        const size_t from = rng() % text.size();
        const size_t expected = text.find(needle, from);
        const char* found = FindBytes(text.data() + from, text.data() + text.size(), needle);
        EXPECT_EQ(found, expected == std::string::npos ? nullptr : text.data() + expected) << q;
    }
}

TEST(FindBytes, LongNeedlesAndNearMissesAgreeWithFind) {
    // Needles up to 70 bytes over texts full of their prefixes and of their
    // first and last bytes, at every start; a text of one repeated byte with
    // a needle of it that differs at one place only.
    std::mt19937 rng(5);
    for (int q = 0; q < 400; ++q) {
        std::string needle(2 + rng() % 69, ' ');
        for (char& c : needle) c = "-ab\r\n"[rng() % 5];
        std::string text;
        while (text.size() < 3000) {
            const size_t piece = rng() % (needle.size() + 1);
            text += rng() % 3 ? needle.substr(0, piece) : needle.substr(needle.size() - piece);
            text += "-ab\r\n"[rng() % 5];
        }
        if (rng() % 2) text.insert(rng() % text.size(), needle);
        const size_t from = rng() % 200;
        const size_t expected = text.find(needle, from);
        const char* found = FindBytes(text.data() + from, text.data() + text.size(), needle);
        ASSERT_EQ(found, expected == std::string::npos ? nullptr : text.data() + expected) << q;
    }
    for (const size_t length : {2u, 3u, 40u, 300u}) {
        const std::string text(200000, 'a');
        std::string needle(length, 'a');
        needle[length / 2] = 'b';
        EXPECT_EQ(FindBytes(text.data(), text.data() + text.size(), needle), nullptr) << length;
        std::string planted = text;
        planted.replace(150000, length, needle);
        EXPECT_EQ(FindBytes(planted.data(), planted.data() + planted.size(), needle), planted.data() + 150000)
            << length;
    }
}

}  // namespace
}  // namespace tallow::mime
