/*
 * Classifies ASCII bytes with a table built at compile time and compares names while folding only
 * A to Z.
 */
#include "mime/MimeCharClass.h"

#include <array>

namespace tallow::mime {
namespace {

constexpr std::array<uint8_t, 128> BuildTable() {
    std::array<uint8_t, 128> t{};
    for (int c = 0; c < 32; ++c) t[c] |= kMimeControl;
    t[127] |= kMimeControl;
    for (int c = 9; c <= 13; ++c) t[c] |= kMimeSpace;
    t[' '] |= kMimeSpace;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kMimeAlnum | kMimeHexDigit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kMimeAlnum;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kMimeAlnum;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kMimeHexDigit;
    // These get kMimePrintable alone; the specials below get both bits.
    for (char c : std::string_view("!#$%&'*+-/?^_{}~|`")) t[static_cast<unsigned char>(c)] |= kMimePrintable;
    for (char c : std::string_view("(),.:;<=>[]@\\\"")) {
        t[static_cast<unsigned char>(c)] |= kMimeSpecial | kMimePrintable;
    }
    return t;
}

constexpr std::array<uint8_t, 128> kTable = BuildTable();

}  // namespace

uint8_t MimeCharClass(unsigned char byte) { return byte < 128 ? kTable[byte] : 0; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The lengths are equal, so the prefix test here compares the whole strings.
    return a == b || StartsWithIgnoreAsciiCase(a, b);  // names mostly match exactly
}

bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Bytes outside A to Z, non-ASCII ones included, must match exactly.
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

}  // namespace tallow::mime
