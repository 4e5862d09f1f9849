#include "mime/ByteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace tallow::mime {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

// 32 positions at a time: where the needle's first byte is and its last byte
// is where the needle would end. Only those are compared whole. The bytes
// compared are counted: once they pass a few times the bytes passed (a
// needle of one repeated byte in a text of it), the rest goes to memmem,
// whose time stays linear. Loads stay inside [from, end).
__attribute__((target("avx2"))) const char* FindBytesAvx2(const char* from, const char* end, std::string_view needle,
                                                          const char** stoppedAt) {
    const size_t k = needle.size();
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    size_t compared = 0;
    const char* p = from;
    for (; end - p >= static_cast<std::ptrdiff_t>(32 + k - 1); p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const char* at = p + __builtin_ctz(mask);
            if (std::memcmp(at + 1, needle.data() + 1, k - 2) == 0) return at;
            mask &= mask - 1;
            compared += k;
        }
        if (compared > 4 * static_cast<size_t>(p - from) + 65536) break;
    }
    *stoppedAt = p;
    return nullptr;
}

const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

#define TALLOW_FIND_BYTES_AVX2 1
#endif

const char* FindBytes(const char* from, const char* end, std::string_view needle) {
    if (needle.empty() || from >= end || static_cast<size_t>(end - from) < needle.size()) return nullptr;
#if defined(TALLOW_FIND_BYTES_AVX2)
    if (kHaveAvx2 && needle.size() >= 2) {
        if (const char* found = FindBytesAvx2(from, end, needle, &from)) return found;
        if (static_cast<size_t>(end - from) < needle.size()) return nullptr;
    }
#endif
    size_t window = 4096;
    const char* start = from;
    for (;;) {
        const size_t left = static_cast<size_t>(end - start);
        const size_t span = std::min(left, std::max(window, needle.size()));
        if (const void* hit = memmem(start, span, needle.data(), needle.size())) return static_cast<const char*>(hit);
        if (span == left) return nullptr;
        // The next window overlaps this one by all but one byte of the needle, so
        // a match across the seam is not missed.
        start += span - (needle.size() - 1);
        window = std::min<size_t>(window * 2, 1u << 20);
    }
}

namespace {

constexpr size_t kFirstWindow = 4096;
constexpr size_t kLargestWindow = size_t{1} << 20;

}  // namespace

const char* FindByte(const char* from, const char* end, char byte) {
    size_t window = kFirstWindow;
    while (from < end) {
        const size_t span = std::min(window, static_cast<size_t>(end - from));
        if (const void* hit = std::memchr(from, byte, span)) return static_cast<const char*>(hit);
        from += span;
        window = std::min(window * 2, kLargestWindow);
    }
    return nullptr;
}

const char* FindLastByte(const char* begin, const char* end, char byte) {
    size_t window = kFirstWindow;
    while (end > begin) {
        const size_t span = std::min(window, static_cast<size_t>(end - begin));
        if (const void* hit = ::memrchr(end - span, byte, span)) return static_cast<const char*>(hit);
        end -= span;
        window = std::min(window * 2, kLargestWindow);
    }
    return nullptr;
}

}  // namespace tallow::mime
