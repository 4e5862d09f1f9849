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

}  // namespace
}  // namespace tallow::mime
