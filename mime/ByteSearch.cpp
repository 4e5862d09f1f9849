#include "mime/ByteSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tallow::mime {

const char* FindBytes(const char* from, const char* end, std::string_view needle) {
    if (needle.empty() || from >= end || static_cast<size_t>(end - from) < needle.size()) return nullptr;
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
