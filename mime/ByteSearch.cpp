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
    if (const void* hit = memmem(start, span, needle.data(), needle.size()))
      return static_cast<const char*>(hit);
    if (span == left) return nullptr;
    // The next window overlaps this one by all but one byte of the needle, so
    // a match across the seam is not missed.
    start += span - (needle.size() - 1);
    window = std::min<size_t>(window * 2, 1u << 20);
  }
}

}  // namespace tallow::mime
