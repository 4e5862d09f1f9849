#include "mime/MimeCodeBase64.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TALLOW_BASE64_AVX2 1
#endif

namespace tallow::mime {
namespace {

constexpr int8_t kSkip = -2, kStop = -1;

constexpr int Value(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return c == '\r' || c == '\n' ? kSkip : kStop;
}

constexpr std::array<int8_t, 256> BuildTable() {
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<int8_t>(Value(c));
    return t;
}

constexpr std::array<int8_t, 256> kValues = BuildTable();

// One table per position in a group of four: the value already shifted to
// its place in the 24 bits the group gives, or a bit above them for a byte
// outside the alphabet, so that a group costs four loads and three ORs.
constexpr uint32_t kBad = 1u << 24;

constexpr std::array<uint32_t, 256> BuildShifted(int shift) {
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const int v = Value(c);
        t[c] = v < 0 ? kBad : static_cast<uint32_t>(v) << shift;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kAt0 = BuildShifted(18), kAt1 = BuildShifted(12), kAt2 = BuildShifted(6),
                                    kAt3 = BuildShifted(0);

// The three bytes of a group of four alphabet characters, or false.
inline bool DecodeGroup(const unsigned char* in, char* out) {
    const uint32_t group = kAt0[in[0]] | kAt1[in[1]] | kAt2[in[2]] | kAt3[in[3]];
    if (group & kBad) return false;
    out[0] = static_cast<char>(group >> 16);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group);
    return true;
}

#if defined(TALLOW_BASE64_AVX2)

// 32 alphabet characters into 24 bytes (32 are stored; the last 8 are
// scratch). Returns 32, or, having stored nothing, how many characters come
// before the first outside the alphabet (a line break, a pad, a blank). The
// character classes come from two 16-entry tables indexed by the low and
// the high half of each byte.
__attribute__((target("avx2"))) unsigned DecodeBlockAvx2(const unsigned char* in, char* out) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i lowNibble = _mm256_and_si256(chars, _mm256_set1_epi8(0x0F));
    const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi32(chars, 4), _mm256_set1_epi8(0x0F));
    // A byte is in the alphabet when its two class masks share no bit.
    const __m256i lowClasses = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                                0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highClasses = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                                 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lo = _mm256_shuffle_epi8(lowClasses, lowNibble);
    const __m256i hi = _mm256_shuffle_epi8(highClasses, highNibble);
    if (!_mm256_testz_si256(lo, hi)) {
        const __m256i good = _mm256_cmpeq_epi8(_mm256_and_si256(lo, hi), _mm256_setzero_si256());
        return static_cast<unsigned>(__builtin_ctz(~static_cast<unsigned>(_mm256_movemask_epi8(good))));
    }

    // The value: the character plus an offset chosen by its high half ("/"
    // shares its high half with "+" and takes its own).
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                             -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i isSlash = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
    const __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(isSlash, highNibble)));

    // Four 6-bit values into 24 bits per 32-bit lane, then the three bytes of
    // each lane in order, then the two 12-byte halves side by side.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes =
        _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                                     5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    return 32;
}

const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#endif

}  // namespace

int64_t CMimeCodeBase64::Decode(char* out, int64_t capacity) {
    const auto* in = reinterpret_cast<const unsigned char*>(m_pInput);
    const int64_t length = m_nInput;
    int64_t o = 0;
    int phase = 0;
    unsigned held = 0;
    for (int64_t i = 0; i < length && o < capacity; ++i) {
        // Whole runs of alphabet characters, the bulk of any real text, are
        // decoded 32 and then 4 at a time; a line break, a pad or any other
        // byte takes the step below.
        if (phase == 0) {
            while (i < length && (in[i] == '\r' || in[i] == '\n')) ++i;
#if defined(TALLOW_BASE64_AVX2)
            // Alphabet characters from runStart to i are decoded, in whole groups.
            const int64_t runStart = i;
            while (kHaveAvx2 && i + 32 <= length && o + 32 <= capacity) {
                const unsigned good = DecodeBlockAvx2(in + i, out + o);
                if (good == 32) {
                    i += 32;
                    o += 24;
                    continue;
                }
                // The whole groups before the stray byte (at a line end,
                // usually) end a block that starts further back in this run
                // of characters; the bytes it writes again are the same.
                const unsigned groups = good / 4 * 4;
                const int64_t back = 32 - static_cast<int64_t>(groups);
                if (groups > 0 && i - back >= runStart) {
                    DecodeBlockAvx2(in + i - back, out + o - back / 4 * 3);
                    i += groups;
                    o += groups / 4 * 3;
                }
                break;
            }
#endif
            while (i + 4 <= length && o + 3 <= capacity && DecodeGroup(in + i, out + o)) {
                i += 4;
                o += 3;
            }
            if (i >= length || o >= capacity) break;
        }
        const int v = kValues[in[i]];
        if (v == kSkip) continue;
        if (v == kStop) break;
        switch (phase) {
        case 0: held = static_cast<unsigned>(v); break;
        case 1:
            out[o++] = static_cast<char>((held << 2) | (static_cast<unsigned>(v) >> 4));
            held = static_cast<unsigned>(v);
            break;
        case 2:
            out[o++] = static_cast<char>(((held & 0x0F) << 4) | (static_cast<unsigned>(v) >> 2));
            held = static_cast<unsigned>(v);
            break;
        default: out[o++] = static_cast<char>(((held & 0x03) << 6) | static_cast<unsigned>(v)); break;
        }
        phase = (phase + 1) & 3;
    }
    return o;
}

}  // namespace tallow::mime
