/*
 * Converts between byte encodings and UTF-16 with no library: Windows-1252 through a table for its
 * upper control range, UTF-8 through DecodeOne, and UTF-16 back to UTF-8 through AppendUtf8.
 * Malformed UTF-8 and unpaired surrogates become U+FFFD instead of failing, so every function
 * returns a result for any input. Utf8ToUtf16Length runs the same decoder as Utf8ToUtf16, so the
 * length it reports matches the string that function builds.
 */
#include "text/TextCodec.h"

namespace tallow::text {
namespace {

// 0x80..0x9F of Windows-1252; unassigned bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returned for each malformed UTF-8 sequence and substituted for each lone surrogate in
// Utf16ToUtf8.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at bytes[i]; advances i past the sequence or past
// the maximal invalid subpart, returning U+FFFD for the latter.
char32_t DecodeOne(std::string_view bytes, size_t& i) {
    // Casting to unsigned char makes bytes of 0x80 and above compare as 128 to 255.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only form overlong two-byte forms, and 0x80 to 0xBF or F5 and above cannot
    // start a sequence, so all of them fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // no overlong forms
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        ++i;
        return kReplacement;
    }
    size_t k = i + 1;
    for (int n = 0; n < need; ++n, ++k) {
        // A sequence cut off by the end of input yields one U+FFFD and moves i to the end.
        if (k >= bytes.size()) {
            i = k;
            return kReplacement;
        }
        const unsigned char b = at(k);
        const unsigned char min = n == 0 ? lo : 0x80;
        const unsigned char max = n == 0 ? hi : 0xBF;
        if (b < min || b > max) {
            // Example: E0 80 80 fails at the second byte (below A0), so one U+FFFD covers E0
            // alone; each 80 then starts again as a bad lead, giving three U+FFFD in total.
            i = k;  // the invalid subpart ends before this byte
            return kReplacement;
        }
        // Example: E2 82 AC gives 2, then (2<<6)|2 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = k;
    return cp;
}

}  // namespace

char16_t Cp1252ToChar(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
    return byte;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    // Each byte maps to exactly one BMP unit, so the output length equals the input length.
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = Cp1252ToChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const char32_t cp = DecodeOne(bytes, i);
        // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600>>10 is 0x3D giving D83D, and
        // 0xF600&0x3FF is 0x200 giving DE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

size_t Utf8ToUtf16Length(std::string_view bytes) {
    size_t n = 0, i = 0;
    while (i < bytes.size()) n += DecodeOne(bytes, i) >= 0x10000 ? 2 : 1;
    return n;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate is joined only when a low surrogate follows it; otherwise it falls to
        // the branch below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate of either kind is written as the three UTF-8 bytes of U+FFFD.
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Widens each char to one UTF-16 unit with no decoding, for input that is ASCII.
std::u16string AsciiToUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace tallow::text
