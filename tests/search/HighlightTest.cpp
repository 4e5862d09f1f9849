// Marks for the query's words in a shown message: whole words, case and
// diacritics ignored, phrases across punctuation, prefixes.
#include <gtest/gtest.h>

#include "search/Highlight.h"

namespace tallow::search {
namespace {

TEST(Highlight, MarksWhatTheIndexWouldMatch) {
    struct Case {
        std::u16string text;
        std::vector<HighlightTerm> terms;
        std::vector<TextRange> ranges;
    };
    const std::vector<Case> cases = {
        {u"Caf\u00e9 or cafe, CAFE!", {{u"cafe", false}}, {{0, 4}, {8, 12}, {14, 18}}},
        {u"cafeteria cafe", {{u"cafe", false}}, {{10, 14}}},        // whole words only
        {u"cafeteria cafe", {{u"caf", true}}, {{0, 9}, {10, 14}}},  // a prefix
        {u"two  words, two-words; words two", {{u"two words", false}}, {{0, 10}, {12, 21}}},
        {u"\u00c5sa \u00d6berg", {{u"asa", false}, {u"\u00f6berg", false}}, {{0, 3}, {4, 9}}},
        {u"stra\u00dfe strasse", {{u"stra\u00dfe", false}}, {{0, 6}}},  // ß is its own letter
        {u"\u041f\u0420\u0418\u0412\u0415\u0422 \u043c\u0438\u0440",
         {{u"\u043f\u0440\u0438\u0432\u0435\u0442", false}},
         {{0, 6}}},
        // Greek and Cyrillic keep their accents in the index: case only.
        {u"\u0386\u03bb\u03c6\u03b1 \u03b1\u03bb\u03c6\u03b1", {{u"\u03ac\u03bb\u03c6\u03b1", false}}, {{0, 4}}},
        {u"\u0419\u043e\u0433\u0430 \u0438\u043e\u0433\u0430", {{u"\u0439\u043e\u0433\u0430", false}}, {{0, 4}}},
        {u"\u017ftra\u017fse \u00ff", {{u"strasse", false}, {u"y", false}}, {{0, 7}, {8, 9}}},
        {u"alpha beta", {{u"alpha beta", false}, {u"beta", false}}, {{0, 10}}},  // overlaps joined
        {u"nothing here", {{u"--", false}, {u"", true}}, {}},
        {u"", {{u"word", false}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindHighlightRanges(c.text, c.terms), c.ranges);
}

}  // namespace
}  // namespace tallow::search
