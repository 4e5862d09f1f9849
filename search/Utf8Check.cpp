/*
 * Walks the bytes one sequence at a time. A lead byte fixes the sequence's length and the allowed
 * range of its second byte, and each later byte must lie in 0x80–0xBF. Empty input counts as
 * valid.
 */
#include "search/Utf8Check.h"

#include <cstdint>
#include <cstring>

namespace tallow::search {

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        // Mostly ASCII: eight bytes at a time while no high bit is set.
        if (end - p >= 8) {
            uint64_t word;
            // memcpy reads the eight bytes at any alignment. Any set high bit sends the whole word
            // to the byte-by-byte path below.
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only re-encode ASCII, so two-byte leads start at C2. Continuation bytes
        // and F5 and above fall through to false.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 needs A0 or more to rule out overlong forms. ED stops at 9F, so ED A0 80, a
            // surrogate, fails.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // F0 needs 90 or more, and F4 stops at 8F, so nothing above U+10FFFF passes.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails.
        if (static_cast<size_t>(end - p) < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF) return false;
        p += length;
    }
    return true;
}

}  // namespace tallow::search
