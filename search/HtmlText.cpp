#include "search/HtmlText.h"

#include <algorithm>
#include <array>

namespace tallow::search {
namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithIgnoringCase(std::u16string_view text, size_t at, std::u16string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(text[at + k]) != word[k]) return false;
    return true;
}

// Position after the end of the element whose content is skipped ("</script"
// followed by anything up to ">"), or the end of the text.
size_t SkipRawContent(std::u16string_view html, size_t from, std::u16string_view closeTag) {
    for (size_t p = html.find(u"</", from); p != std::u16string_view::npos; p = html.find(u"</", p + 2)) {
        if (StartsWithIgnoringCase(html, p + 2, closeTag)) {
            const size_t end = html.find(u'>', p);
            return end == std::u16string_view::npos ? html.size() : end + 1;
        }
    }
    return html.size();
}

struct NamedReference {
    const char* name;
    char16_t value;
};

// The named references a mail's HTML uses in practice: markup, Latin-1 and
// the typographic ones.
constexpr std::array<NamedReference, 126> kNamed = {{
    {"amp", u'&'},       {"lt", u'<'},        {"gt", u'>'},        {"quot", u'"'},      {"apos", u'\''},
    {"nbsp", 0xA0},      {"iexcl", 0xA1},     {"cent", 0xA2},      {"pound", 0xA3},     {"curren", 0xA4},
    {"yen", 0xA5},       {"brvbar", 0xA6},    {"sect", 0xA7},      {"uml", 0xA8},       {"copy", 0xA9},
    {"ordf", 0xAA},      {"laquo", 0xAB},     {"not", 0xAC},       {"shy", 0xAD},       {"reg", 0xAE},
    {"macr", 0xAF},      {"deg", 0xB0},       {"plusmn", 0xB1},    {"sup2", 0xB2},      {"sup3", 0xB3},
    {"acute", 0xB4},     {"micro", 0xB5},     {"para", 0xB6},      {"middot", 0xB7},    {"cedil", 0xB8},
    {"sup1", 0xB9},      {"ordm", 0xBA},      {"raquo", 0xBB},     {"frac14", 0xBC},    {"frac12", 0xBD},
    {"frac34", 0xBE},    {"iquest", 0xBF},    {"Agrave", 0xC0},    {"Aacute", 0xC1},    {"Acirc", 0xC2},
    {"Atilde", 0xC3},    {"Auml", 0xC4},      {"Aring", 0xC5},     {"AElig", 0xC6},     {"Ccedil", 0xC7},
    {"Egrave", 0xC8},    {"Eacute", 0xC9},    {"Ecirc", 0xCA},     {"Euml", 0xCB},      {"Igrave", 0xCC},
    {"Iacute", 0xCD},    {"Icirc", 0xCE},     {"Iuml", 0xCF},      {"ETH", 0xD0},       {"Ntilde", 0xD1},
    {"Ograve", 0xD2},    {"Oacute", 0xD3},    {"Ocirc", 0xD4},     {"Otilde", 0xD5},    {"Ouml", 0xD6},
    {"times", 0xD7},     {"Oslash", 0xD8},    {"Ugrave", 0xD9},    {"Uacute", 0xDA},    {"Ucirc", 0xDB},
    {"Uuml", 0xDC},      {"Yacute", 0xDD},    {"THORN", 0xDE},     {"szlig", 0xDF},     {"agrave", 0xE0},
    {"aacute", 0xE1},    {"acirc", 0xE2},     {"atilde", 0xE3},    {"auml", 0xE4},      {"aring", 0xE5},
    {"aelig", 0xE6},     {"ccedil", 0xE7},    {"egrave", 0xE8},    {"eacute", 0xE9},    {"ecirc", 0xEA},
    {"euml", 0xEB},      {"igrave", 0xEC},    {"iacute", 0xED},    {"icirc", 0xEE},     {"iuml", 0xEF},
    {"eth", 0xF0},       {"ntilde", 0xF1},    {"ograve", 0xF2},    {"oacute", 0xF3},    {"ocirc", 0xF4},
    {"otilde", 0xF5},    {"ouml", 0xF6},      {"divide", 0xF7},    {"oslash", 0xF8},    {"ugrave", 0xF9},
    {"uacute", 0xFA},    {"ucirc", 0xFB},     {"uuml", 0xFC},      {"yacute", 0xFD},    {"thorn", 0xFE},
    {"yuml", 0xFF},      {"OElig", 0x152},    {"oelig", 0x153},    {"Scaron", 0x160},   {"scaron", 0x161},
    {"Yuml", 0x178},     {"ensp", 0x2002},    {"emsp", 0x2003},    {"thinsp", 0x2009},  {"zwnj", 0x200C},
    {"zwj", 0x200D},     {"ndash", 0x2013},   {"mdash", 0x2014},   {"lsquo", 0x2018},   {"rsquo", 0x2019},
    {"sbquo", 0x201A},   {"ldquo", 0x201C},   {"rdquo", 0x201D},   {"bdquo", 0x201E},   {"dagger", 0x2020},
    {"hellip", 0x2026},  {"lsaquo", 0x2039},  {"rsaquo", 0x203A},  {"euro", 0x20AC},    {"trade", 0x2122},
    {"bull", 0x2022},
}};

void AppendCodePoint(std::u16string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes the reference at html[at] == '&' into out; returns the position
// after it, or at + 1 (with the "&" kept) when it is not one.
size_t DecodeReference(std::u16string_view html, size_t at, std::u16string& out) {
    size_t p = at + 1;
    if (p < html.size() && html[p] == u'#') {
        ++p;
        const bool hex = p < html.size() && (html[p] == u'x' || html[p] == u'X');
        if (hex) ++p;
        uint32_t value = 0;
        size_t digits = 0;
        for (; p < html.size(); ++p, ++digits) {
            const char16_t c = html[p];
            int d = -1;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (hex && Lower(c) >= u'a' && Lower(c) <= u'f') d = Lower(c) - u'a' + 10;
            if (d < 0) break;
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
        }
        if (digits == 0) {
            out += u'&';
            return at + 1;
        }
        if (p < html.size() && html[p] == u';') ++p;
        AppendCodePoint(out, value);
        return p;
    }
    size_t end = p;
    while (end < html.size() && end - p < 8 &&
           ((html[end] >= u'a' && html[end] <= u'z') || (html[end] >= u'A' && html[end] <= u'Z') ||
            (html[end] >= u'0' && html[end] <= u'9')))
        ++end;
    const std::u16string_view name = html.substr(p, end - p);
    for (const NamedReference& ref : kNamed) {
        const std::string_view candidate(ref.name);
        if (candidate.size() == name.size() && std::equal(name.begin(), name.end(), candidate.begin())) {
            out += ref.value == 0xA0 ? u' ' : ref.value;
            return end < html.size() && html[end] == u';' ? end + 1 : end;
        }
    }
    out += u'&';
    return at + 1;
}

}  // namespace

std::u16string HtmlToText(std::u16string_view html) {
    std::u16string out;
    out.reserve(html.size() / 2);
    size_t i = 0;
    while (i < html.size()) {
        const char16_t c = html[i];
        if (c == u'&') {
            i = DecodeReference(html, i, out);
        } else if (c != u'<') {
            out += c;
            ++i;
        } else if (html.compare(i, 4, u"<!--") == 0) {
            const size_t end = html.find(u"-->", i + 4);
            i = end == std::u16string_view::npos ? html.size() : end + 3;
        } else if (StartsWithIgnoringCase(html, i + 1, u"script") || StartsWithIgnoringCase(html, i + 1, u"style")) {
            const bool script = Lower(html[i + 2]) == u'c';
            i = SkipRawContent(html, i + 1, script ? u"script" : u"style");
            out += u' ';
        } else if (i + 1 < html.size() && (html[i + 1] == u'/' || html[i + 1] == u'!' || html[i + 1] == u'?' ||
                                           (Lower(html[i + 1]) >= u'a' && Lower(html[i + 1]) <= u'z'))) {
            // A tag: skip to its ">" outside quoted attribute values.
            char16_t quote = 0;
            ++i;
            for (; i < html.size(); ++i) {
                if (quote) {
                    if (html[i] == quote) quote = 0;
                } else if (html[i] == u'"' || html[i] == u'\'') {
                    quote = html[i];
                } else if (html[i] == u'>') {
                    break;
                }
            }
            if (i < html.size()) ++i;
            out += u' ';
        } else {
            out += c;  // a "<" that opens no tag ("a < b") is text
            ++i;
        }
    }
    return out;
}

}  // namespace tallow::search
