#include "presentation/LineEnds.h"

#include "mime/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TALLOW_LINE_ENDS_AVX2 1
#endif

namespace tallow {
namespace {

// Without a popcount instruction in the target, the builtin is a library call.
inline size_t BitCount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

}  // namespace

bool HasCrLfBeforeNul(std::string_view bytes) {
    // Mailboxes are mostly bare LF: one memchr pass for CR finds no pair
    // fastest. A pair counts only when no 0 byte comes before it.
    if (bytes.empty()) return false;
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    for (const char* p = data; p < end && (p = mime::FindByte(p, end, '\r')); ++p) {
        if (p + 1 < end && p[1] == '\n') return std::memchr(data, '\0', p - data) == nullptr;
    }
    return false;
}

size_t CountBareLf(std::string_view bytes, bool afterCr) {
    const char* data = bytes.data();
    const size_t n = bytes.size();
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // 16 bytes at a time: a LF counts unless the byte before it is a CR
    // (the CR mask shifted by one, carrying the block's last byte over).
    unsigned carry = afterCr ? 1u : 0u;
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
        count += BitCount16(lf & ~((cr << 1) | carry) & 0xFFFFu);
        carry = (cr >> 15) & 1u;
    }
    if (i > 0) afterCr = carry != 0;
#endif
    for (; i < n; ++i) {
        if (data[i] == '\n' && !afterCr) ++count;
        afterCr = data[i] == '\r';
    }
    return count;
}

size_t CountCr(std::string_view bytes) {
    size_t count = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end && (p = mime::FindByte(p, end, '\r'))) {
        ++count;
        ++p;
    }
    return count;
}

void InsertCrBeforeBareLfInPlace(char* data, size_t length, size_t inserted) {
    // From the last LF backwards: each piece from a LF to the end of what is
    // left moves up by the CRs still to insert below it.
    size_t end = length;
    while (inserted > 0 && end > 0) {
        const char* lf = mime::FindLastByte(data, data + end, '\n');
        if (!lf) break;
        const size_t at = static_cast<size_t>(lf - data);
        std::memmove(data + at + inserted, data + at, end - at);
        end = at;
        if (at == 0 || data[at - 1] != '\r') {
            data[at + inserted - 1] = '\r';
            --inserted;
        }
    }
}

void InsertLfAfterEveryCrInPlace(char* data, size_t length, size_t crs) {
    size_t end = length;
    while (crs > 0 && end > 0) {
        const char* cr = mime::FindLastByte(data, data + end, '\r');
        if (!cr) break;
        const size_t at = static_cast<size_t>(cr - data);
        std::memmove(data + at + 1 + crs, data + at + 1, end - at - 1);
        data[at + crs] = '\n';
        --crs;
        data[at + crs] = '\r';
        end = at;
    }
}

size_t AppendCrBeforeBareLf(std::string_view in, bool afterCr, std::string& out) {
    // Mail lines are short, so a search call per line costs more than the
    // copy; this walks 16 bytes at a time and stops only at LFs.
    const char* src = in.data();
    const size_t n = in.size();
    size_t used = out.size();
    out.resize(used + n + n / 16 + 64);
    size_t inserted = 0;
    size_t i = 0;
    auto ensure = [&](size_t more) {
        if (out.size() - used < more) out.resize((out.size() + more) * 2);
    };
    auto byteBefore = [&](size_t at) { return at ? src[at - 1] == '\r' : afterCr; };
    while (i < n) {
        ensure(64);  // one block can grow by 16 CRs, and a store runs 16 ahead
        char* o = out.data() + used;
#if defined(__SSE2__)
        if (i + 32 <= n) {
            // Every LF of the block in one go: each piece is copied with a
            // 16-byte load and store from the piece's start (the tail of a
            // store is overwritten by the next one).
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            unsigned piece = 0;
            while (mask) {
                const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
                mask &= mask - 1;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + piece)));
                o += k - piece;
                if (!byteBefore(i + k)) {
                    *o++ = '\r';
                    ++inserted;
                }
                piece = k;  // the LF starts the next piece
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + piece)));
            o += 16 - piece;
            used = static_cast<size_t>(o - out.data());
            i += 16;
            continue;
        }
        if (i + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
            if (mask == 0) {
                used += 16;
                i += 16;
                continue;
            }
            const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            used += k;
            i += k;
            if (!byteBefore(i)) {
                out[used++] = '\r';
                ++inserted;
            }
            out[used++] = '\n';
            ++i;
            continue;
        }
#endif
        if (src[i] == '\n' && !byteBefore(i)) {
            o[0] = '\r';
            ++used;
            ++inserted;
        }
        out[used++] = src[i++];
    }
    out.resize(used);
    return inserted;
}

namespace {

#if defined(TALLOW_LINE_ENDS_AVX2)
// The copy below 32 bytes at a time, for processors with AVX2: the same
// pieces, half as many blocks. Returns the input bytes done; *written gets
// the output bytes.
__attribute__((target("avx2"))) size_t CopyWithCrBeforeEveryLfAvx2(const char* src, size_t n, char* out,
                                                                   size_t* written) {
    size_t i = 0;
    size_t o = 0;
    for (; i + 64 <= n; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n'))));
        unsigned piece = 0;
        while (mask) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            mask &= mask - 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + piece)));
            o += k - piece;
            out[o++] = '\r';
            piece = k;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + piece)));
        o += 32 - piece;
    }
    *written = o;
    return i;
}

const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

size_t CopyWithCrBeforeEveryLf(std::string_view in, char* out) {
    const char* src = in.data();
    const size_t n = in.size();
    size_t i = 0;
    size_t o = 0;
#if defined(TALLOW_LINE_ENDS_AVX2)
    if (kHaveAvx2) i = CopyWithCrBeforeEveryLfAvx2(src, n, out, &o);
#endif
#if defined(__SSE2__)
    // 16 bytes at a time; a block with LFs is copied piece by piece, each
    // piece with one 16-byte store whose tail the next store overwrites. The
    // loads stay inside `in`: a piece starts at most 15 bytes into a block
    // that has 16 more after it.
    for (; i + 32 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        unsigned piece = 0;
        while (mask) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            mask &= mask - 1;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + piece)));
            o += k - piece;
            out[o++] = '\r';
            piece = k;  // the LF starts the next piece
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + piece)));
        o += 16 - piece;
    }
#endif
    for (; i < n; ++i) {
        if (src[i] == '\n') out[o++] = '\r';
        out[o++] = src[i];
    }
    return o;
}

bool InsertCrBeforeBareLf(std::string& bytes) {
    const size_t length = bytes.size();
    const size_t inserted = CountBareLf(bytes);
    if (inserted == 0) return false;
    bytes.resize(length + inserted);
    InsertCrBeforeBareLfInPlace(bytes.data(), length, inserted);
    return true;
}

void AppendLfAfterEveryCr(std::string& bytes) {
    const size_t length = bytes.size();
    const size_t crs = CountCr(bytes);
    if (crs == 0) return;
    bytes.resize(length + crs);
    InsertLfAfterEveryCrInPlace(bytes.data(), length, crs);
}

}  // namespace tallow
