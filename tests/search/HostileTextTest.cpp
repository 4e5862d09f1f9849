// Text from mail is hostile: the HTML reader, the date parser, the query
// reader and the marks stay linear whatever the input's shape. Growth is
// measured in processor time: four times the input may cost about four
// times as much, never sixteen.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "search/Highlight.h"
#include "search/HtmlText.h"
#include "search/MailDate.h"
#include "search/SearchQuery.h"

namespace tallow::search {
namespace {

// Uses std::clock, so it counts the processor time this process spends rather than the time on the
// wall. The result is in seconds: the tick difference divided by CLOCKS_PER_SEC.
double CpuSeconds(const std::function<void()>& work) {
    const std::clock_t start = std::clock();
    work();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Appends whole pieces until the size reaches at least the given number of bytes, so the result
// can run past it by less than one piece. For example, 12-byte pieces aimed at 1 MiB stop after
// 87382 copies, at 1048584 bytes. The piece must not be empty, or the loop never ends.
std::string Repeat(const std::string& piece, size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

TEST(HostileText, HtmlReaderIsLinear) {
    const std::pair<const char*, std::string> shapes[] = {
        {"script never closed", "<script>"},
        {"script among other closing tags", "<script></x>"},
        {"closing tags of other names", "</x"},
        {"unterminated quote", "<a title=\""},
        {"comment never closed", "<!--"},
        {"bare ampersands", "&"},
        {"long numeric references", "&#99999999999"},
        {"lone angle brackets", "<"},
        {"text between tags", "ab<b>"},
    };
    // The small input is 1 MiB of each shape and the large one is 4 MiB, so a linear reader spends
    // about four times as long on the large one.
    constexpr size_t kSmall = 1u << 20;
    for (const auto& [name, piece] : shapes) {
        const std::string small = Repeat(piece, kSmall), large = Repeat(piece, 4 * kSmall);
        double tSmall = 0, tLarge = 0;
        // Three runs of each size are added together, which makes each total long enough to stand
        // above the clock's granularity.
        for (int k = 0; k < 3; ++k) {
            tSmall += CpuSeconds([&] { HtmlToText(small); });
            tLarge += CpuSeconds([&] { HtmlToText(large); });
        }
        // Linear growth gives about 4x and quadratic gives 16x, and the bound of 10x sits between
        // them. The 0.05 s margin keeps a very fast small run from failing. For example, 0.02 s on
        // the small input allows up to 0.25 s on the large one.
        EXPECT_LT(tLarge, 10 * tSmall + 0.05) << name;
    }
}

// Each of the inputs below is a few MiB, and they all share one budget of processor time.
TEST(HostileText, DatesQueriesAndMarksFinish) {
    const std::string parens = Repeat("(", 4u << 20);
    const std::string digits = Repeat("1", 4u << 20);
    // The valid date comes after 4 MiB of blanks, so leading space has to be skipped in linear
    // time and the date still read.
    const std::string blanks = Repeat(" ", 4u << 20) + "Mon, 2 Jan 2023 10:00:00 +0000";
    double seconds = CpuSeconds([&] {
        EXPECT_FALSE(ParseMailDate(std::string_view(parens)).has_value());
        EXPECT_FALSE(ParseMailDate(std::string_view(digits)).has_value());
        EXPECT_TRUE(ParseMailDate(std::string_view(blanks)).has_value());
        SearchQuery query;
        std::string error;
        EXPECT_TRUE(query.Parse(Repeat("a OR ", 1u << 20) + "b", error));
        // 2^20 quotes is an even count, so they pair up into empty phrases, which Parse rejects.
        EXPECT_FALSE(query.Parse(Repeat("\"", 1u << 20), error));
        const std::u16string text(2u << 20, u'a');
        const std::u16string words = [] {
            std::u16string w;
            while (w.size() < (2u << 20)) w += u"ab ";
            return w;
        }();
        // The text is one word of 2M letters, so the prefix "a" marks it once, as a single range.
        EXPECT_EQ(FindHighlightRanges(text, {{u"a", true}}).size(), 1u);
        // The phrase matches over and over along the repeated "ab " text. The matches overlap, so
        // they are joined into one range that covers the run.
        EXPECT_EQ(FindHighlightRanges(words, {{u"ab ab ab ab", false}}).size(), 1u);
    });
    EXPECT_LT(seconds, 20.0);  // linear work is well under a second
}

}  // namespace
}  // namespace tallow::search
