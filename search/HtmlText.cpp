/*
 * Turns HTML into the plain text the search index reads, in one forward pass in HtmlToText. At
 * each position the text is one of five things: a character reference, which DecodeReference
 * appends as UTF-8 before returning where to go on; a comment; a script or style element, skipped
 * through SkipRawContent; a tag, which becomes one space; or a run of plain text, copied in one
 * piece. Case is compared for ASCII letters only, and the pattern word is always given in lower
 * case. No state outlives a call.
 */
#include "search/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/TextCodec.h"

namespace tallow::search {
namespace {

// Only ASCII letters are lowered, so the bytes of multi-byte UTF-8 sequences pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The word must be lower case, since only the text side is lowered.
bool StartsWithIgnoringCase(std::string_view text, size_t at, std::string_view word) {
    // This also covers at == text.size(): no word matches past the end of the text.
    if (text.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(text[at + k]) != word[k]) return false;
    return true;
}

// Position after the end of the element whose content is skipped ("</script"
// followed by anything up to ">"), or the end of the text.
size_t SkipRawContent(std::string_view html, size_t from, std::string_view closeTag) {
    // Each "</" is tested in turn, so a "</div>" inside a script does not end it. The tag name
    // matches as a prefix with any case, so "</SCRIPT >" ends a script.
    for (size_t p = html.find("</", from); p != std::string_view::npos; p = html.find("</", p + 2)) {
        if (StartsWithIgnoringCase(html, p + 2, closeTag)) {
            const size_t end = html.find('>', p);
            // A closing tag with no ">" runs to the end of the input.
            return end == std::string_view::npos ? html.size() : end + 1;
        }
    }
    return html.size();
}

// Names are compared with their case as stored, so "Agrave" and "agrave" are two different
// entries.
struct NamedReference {
    const char* name;
    char32_t value;
};

// The named references a mail's HTML uses in practice: markup, Latin-1 and
// the typographic ones.
constexpr std::array<NamedReference, 126> kNamed = {{
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},     {"iexcl", 0xA1},    {"cent", 0xA2},     {"pound", 0xA3},    {"curren", 0xA4},
    {"yen", 0xA5},      {"brvbar", 0xA6},   {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},
    {"ordf", 0xAA},     {"laquo", 0xAB},    {"not", 0xAC},      {"shy", 0xAD},      {"reg", 0xAE},
    {"macr", 0xAF},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},     {"sup3", 0xB3},
    {"acute", 0xB4},    {"micro", 0xB5},    {"para", 0xB6},     {"middot", 0xB7},   {"cedil", 0xB8},
    {"sup1", 0xB9},     {"ordm", 0xBA},     {"raquo", 0xBB},    {"frac14", 0xBC},   {"frac12", 0xBD},
    {"frac34", 0xBE},   {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},
    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},
    {"Ograve", 0xD2},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},   {"Ucirc", 0xDB},
    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},    {"agrave", 0xE0},
    {"aacute", 0xE1},   {"acirc", 0xE2},    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},
    {"aelig", 0xE6},    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},
    {"euml", 0xEB},     {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},    {"iuml", 0xEF},
    {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"otilde", 0xF5},   {"ouml", 0xF6},     {"divide", 0xF7},   {"oslash", 0xF8},   {"ugrave", 0xF9},
    {"uacute", 0xFA},   {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},
    {"yuml", 0xFF},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"hellip", 0x2026}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},
    {"bull", 0x2022},
}};

void AppendCodePoint(std::string& out, uint32_t cp) {
    // Zero, surrogates and values past U+10FFFF become U+FFFD, so the output never holds an
    // encoded NUL or surrogate.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    text::AppendUtf8(out, cp);
}

// Decodes the reference at html[at] == '&' into out; returns the position
// after it, or at + 1 (with the "&" kept) when it is not one.
size_t DecodeReference(std::string_view html, size_t at, std::string& out) {
    size_t p = at + 1;
    if (p < html.size() && html[p] == '#') {
        ++p;
        const bool hex = p < html.size() && (html[p] == 'x' || html[p] == 'X');
        if (hex) ++p;
        uint32_t value = 0;
        size_t digits = 0;
        for (; p < html.size(); ++p, ++digits) {
            const char c = html[p];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') d = Lower(c) - 'a' + 10;
            if (d < 0) break;
            // Clamping at 0x110000 keeps long digit runs from overflowing. "&#99999999999;" stays
            // at 0x110000, and AppendCodePoint then writes U+FFFD.
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
        }
        // "&#;" or "&#x;" has no digits and is kept as text.
        if (digits == 0) {
            out += '&';
            return at + 1;
        }
        // The ";" is optional: "&#65 " also gives "A" and leaves the space.
        if (p < html.size() && html[p] == ';') ++p;
        AppendCodePoint(out, value);
        return p;
    }
    size_t end = p;
    // A name is read as up to eight letters and digits, and must end where that run ends. "&copy;"
    // decodes, but "&copy2023" reads "copy2023", matches no entry and keeps its "&".
    while (end < html.size() && end - p < 8 &&
           ((html[end] >= 'a' && html[end] <= 'z') || (html[end] >= 'A' && html[end] <= 'Z') ||
            (html[end] >= '0' && html[end] <= '9')))
        ++end;
    const std::string_view name = html.substr(p, end - p);
    // A one-letter run such as "&a" is written back unchanged.
    if (name.size() < 2) {  // no reference is shorter: a bare "&"
        out += '&';
        return at + 1;
    }
    for (const NamedReference& ref : kNamed) {
        if (name == ref.name) {
            // A no-break space is written as an ASCII space, so words on either side of it split
            // as they do at any space.
            AppendCodePoint(out, ref.value == 0xA0 ? ' ' : ref.value);
            return end < html.size() && html[end] == ';' ? end + 1 : end;
        }
    }
    out += '&';
    return at + 1;
}

}  // namespace

// Half the input size is only a first reservation; the string grows as needed.
std::string HtmlToText(std::string_view html) {
    std::string out;
    out.reserve(html.size() / 2);
    size_t i = 0;
    // Both positions are found once and searched again only after the scan has passed them.
    size_t nextLt = html.find('<'), nextAmp = html.find('&');  // npos: none further on
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            i = DecodeReference(html, i, out);
        } else if (c != '<') {
            // Copy the run of text up to the next markup at once.
            // The next "<" and "&" are remembered, so that a document
            // without either is not searched to its end at every tag.
            if (nextLt != std::string_view::npos && nextLt < i) nextLt = html.find('<', i);
            if (nextAmp != std::string_view::npos && nextAmp < i) nextAmp = html.find('&', i);
            // In "ab&amp;c<br>" at i = 0, nextAmp is 2 and nextLt is 8, so "ab" is copied and the
            // reference comes next.
            const size_t stop = std::min(nextLt, nextAmp);
            const size_t end = stop == std::string_view::npos ? html.size() : stop;
            out.append(html.substr(i, end - i));
            i = end;
        } else if (html.compare(i, 4, "<!--") == 0) {
            // A "<!--" with no "-->" drops the rest of the input.
            const size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
        } else if (StartsWithIgnoringCase(html, i + 1, "script") || StartsWithIgnoringCase(html, i + 1, "style")) {
            // "script" and "style" differ at their second letter ('c' against 't'), so that one
            // byte picks which closing tag to look for.
            const bool script = Lower(html[i + 2]) == 'c';
            i = SkipRawContent(html, i + 1, script ? "script" : "style");
            // The dropped element leaves one space, as a tag does, so the words around it stay
            // apart.
            out += ' ';
        } else if (i + 1 < html.size() && (html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?' ||
                                           (Lower(html[i + 1]) >= 'a' && Lower(html[i + 1]) <= 'z'))) {
            // A tag: skip to its ">" outside quoted attribute values.
            char quote = 0;
            ++i;
            for (; i < html.size(); ++i) {
                // A ">" inside a quoted attribute value, as in title="a>b", does not end the tag.
                // A quote that is never closed runs to the end of the input.
                if (quote) {
                    if (html[i] == quote) quote = 0;
                } else if (html[i] == '"' || html[i] == '\'') {
                    quote = html[i];
                } else if (html[i] == '>') {
                    break;
                }
            }
            // Step past the ">" unless the input ended inside the tag.
            if (i < html.size()) ++i;
            out += ' ';
        } else {
            out += c;  // a "<" that opens no tag ("a < b") is text
            ++i;
        }
    }
    return out;
}

}  // namespace tallow::search
