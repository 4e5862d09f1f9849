/*
 * Finds the first line-break byte followed by a given byte, choosing at run time among AVX2, SSE2
 * and a byte loop. The vector versions compare a block of positions with the break bytes, and the
 * block one byte later with the next byte, then hand the leftover tail to the byte loop.
 */
#include "scan/LineBreakSearch.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TALLOW_HAVE_X86_VECTORS 1
#endif

namespace tallow {

namespace {

// The test of s[p + 1] at p = count - 1 reads s[count], which the caller must keep readable.
size_t FindScalar(const char* s, size_t from, size_t count, char next, bool crCounts) {
    for (size_t p = from; p < count; ++p) {
        const char c = s[p];
        if ((c == '\n' || (crCounts && c == '\r')) && s[p + 1] == next) return p;
    }
    return count;
}

#ifdef TALLOW_HAVE_X86_VECTORS

__attribute__((target("avx2"))) size_t FindAvx2(const char* s, size_t count, char next, bool crCounts) {
    const __m256i lf = _mm256_set1_epi8('\n');
    // Without crCounts the second compare repeats the LF test, so the OR adds nothing and only LF
    // counts.
    const __m256i cr = crCounts ? _mm256_set1_epi8('\r') : lf;
    const __m256i wanted = _mm256_set1_epi8(next);
    size_t p = 0;
    // Two 32-byte steps per round keep the branch out of the way.
    for (; p + 64 <= count; p += 64) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p + 1));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p + 32));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p + 33));
        const __m256i m0 = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a0, lf), _mm256_cmpeq_epi8(a0, cr)),
                                            _mm256_cmpeq_epi8(b0, wanted));
        const __m256i m1 = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a1, lf), _mm256_cmpeq_epi8(a1, cr)),
                                            _mm256_cmpeq_epi8(b1, wanted));
        // Bits 0 to 31 come from the first half and 32 to 63 from the second, so the lowest set
        // bit is the earliest match; a match at s + p + 40 sets bit 40.
        const uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
                              (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32);
        if (mask) return p + static_cast<size_t>(__builtin_ctzll(mask));
    }
    return FindScalar(s, p, count, next, crCounts);
}

size_t FindSse2(const char* s, size_t count, char next, bool crCounts) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = crCounts ? _mm_set1_epi8('\r') : lf;
    const __m128i wanted = _mm_set1_epi8(next);
    size_t p = 0;
    // The last round's shifted load ends at s[p + 16], at most s[count]; SSE2 belongs to every
    // x86-64 processor, so this needs no target attribute.
    for (; p + 16 <= count; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + 1));
        const __m128i m =
            _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, cr)), _mm_cmpeq_epi8(b, wanted));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (mask) return p + static_cast<size_t>(__builtin_ctz(mask));
    }
    return FindScalar(s, p, count, next, crCounts);
}

const bool kHaveAvx2 = [] {
    // This runs once during static initialization, before main, so __builtin_cpu_init must come
    // before __builtin_cpu_supports.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#endif

}  // namespace

size_t FindBreakFollowedBy(const char* s, size_t count, char next, bool crCounts) {
#ifdef TALLOW_HAVE_X86_VECTORS
    return kHaveAvx2 ? FindAvx2(s, count, next, crCounts) : FindSse2(s, count, next, crCounts);
#else
    return FindScalar(s, 0, count, next, crCounts);
#endif
}

}  // namespace tallow
