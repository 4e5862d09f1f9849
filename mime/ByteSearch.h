// Byte-string search over [from, end) that reads no further than needed.
#pragma once

#include <string_view>

namespace tallow::mime {

// First occurrence of `needle` wholly inside [from, end), or nullptr. The
// range is searched in growing windows, so the cost follows the distance to
// the match rather than the length of the range (a sanitizer checks every
// byte of the range handed to memmem, which made a search per part quadratic).
const char* FindBytes(const char* from, const char* end, std::string_view needle);

// The same for one byte: its first occurrence in [from, end), or nullptr.
// Loops that search again after every hit stay linear under a sanitizer.
const char* FindByte(const char* from, const char* end, char byte);

// Its last occurrence in [begin, end), or nullptr; searched backwards from
// end in growing windows.
const char* FindLastByte(const char* begin, const char* end, char byte);

}  // namespace tallow::mime
