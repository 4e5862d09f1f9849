#include "search/Highlight.h"

#include <algorithm>
#include <string>

namespace tallow::search {
namespace {

// Latin-1 letters from U+00C0 and Latin Extended-A (U+0100-U+017F) as the
// index compares them: a letter that decomposes into an ASCII letter and
// marks becomes that letter in lower case; others (æ, ø, ß, ł, ...) their
// own lower case; the long s is an s.
constexpr std::u16string_view kLatin1Fold =
    u"aaaaaa\u00e6ceeeeiiii"
    u"\u00f0nooooo\u00d7\u00f8uuuuy\u00fe\u00df"
    u"aaaaaa\u00e6ceeeeiiii"
    u"\u00f0nooooo\u00f7\u00f8uuuuy\u00fey";
constexpr std::u16string_view kLatinAFold =
    u"aaaaaaccccccccdd"
    u"\u0111\u0111eeeeeeeeeegggg"
    u"gggghh\u0127\u0127iiiiiiii"
    u"i\u0131\u0133\u0133jjkk\u0138llllll\u0140"
    u"\u0140\u0142\u0142nnnnnn\u0149\u014b\u014boooo"
    u"oo\u0153\u0153rrrrrrssssss"
    u"sstttt\u0167\u0167uuuuuuuu"
    u"uuuuwwyyyzzzzzzs";
static_assert(kLatin1Fold.size() == 64 && kLatinAFold.size() == 128);

bool IsWordChar(char16_t c) {
    if (c < 0x80) return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    if (c == 0xD7 || c == 0xF7) return false;                  // multiplication and division signs
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;  // ª µ º
    if (c >= 0x2000 && c <= 0x2BFF) return false;              // punctuation, symbols, arrows
    if (c >= 0x3000 && c <= 0x303F) return false;              // CJK punctuation
    if (c >= 0xD800 && c <= 0xDFFF) return true;               // letters beyond the BMP, most likely
    if (c >= 0xFE30 && c <= 0xFE6F) return false;
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    return c != 0xFEFF && c != 0xFFFD;
}

char16_t Fold(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xFF) return kLatin1Fold[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) return kLatinAFold[c - 0x100];
    // Greek and Cyrillic: only case is folded (the index keeps their
    // accents: "ά" is not "α", "й" is not "и").
    if (c >= 0x391 && c <= 0x3AB) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    switch (c) {
    case 0x386: return 0x3AC;
    case 0x388: return 0x3AD;
    case 0x389: return 0x3AE;
    case 0x38A: return 0x3AF;
    case 0x38C: return 0x3CC;
    case 0x38E: return 0x3CD;
    case 0x38F: return 0x3CE;
    default: break;
    }
    return c;
}

struct Word {
    size_t begin, end;
    std::u16string folded;
};

std::vector<Word> Words(std::u16string_view text) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !IsWordChar(text[i])) ++i;
        if (i == text.size()) break;
        Word w{i, i, {}};
        for (; i < text.size() && IsWordChar(text[i]); ++i) w.folded += Fold(text[i]);
        w.end = i;
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace

std::vector<TextRange> FindHighlightRanges(std::u16string_view text, const std::vector<HighlightTerm>& terms) {
    const std::vector<Word> words = Words(text);
    std::vector<TextRange> ranges;
    for (const HighlightTerm& term : terms) {
        const std::vector<Word> wanted = Words(term.text);
        if (wanted.empty() || wanted.size() > words.size()) continue;
        for (size_t start = 0; start + wanted.size() <= words.size(); ++start) {
            bool match = true;
            for (size_t k = 0; k < wanted.size() && match; ++k) {
                const std::u16string& have = words[start + k].folded;
                const std::u16string& want = wanted[k].folded;
                const bool last = k + 1 == wanted.size();
                match = term.prefix && last ? have.compare(0, want.size(), want) == 0 : have == want;
            }
            if (match) ranges.push_back({words[start].begin, words[start + wanted.size() - 1].end});
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::vector<TextRange> joined;
    for (const TextRange& r : ranges) {
        if (!joined.empty() && r.begin <= joined.back().end) joined.back().end = std::max(joined.back().end, r.end);
        else joined.push_back(r);
    }
    return joined;
}

}  // namespace tallow::search
