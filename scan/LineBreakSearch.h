// Finds a line-break byte followed by a given byte: the first step of both
// boundary tests ("\nF" or "\rF" for "From ", "\nM" for "MIME-Version: 1.0").
// Testing the pair filters far better than the needle's first byte alone, and
// a vector compare of two shifted loads tests 32 positions at once.
#pragma once

#include <cstddef>

namespace tallow {

// The first p in [0, count) with s[p] == '\n' (or '\r' when crCounts) and
// s[p + 1] == next; count when there is none. s[count] must be readable.
size_t FindBreakFollowedBy(const char* s, size_t count, char next, bool crCounts);

}  // namespace tallow
