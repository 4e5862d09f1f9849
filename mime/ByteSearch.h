// Byte-string search over [from, end) that reads no further than needed.
#pragma once

#include <string_view>

namespace tallow::mime {

// First occurrence of `needle` wholly inside [from, end), or nullptr. The
// range is searched in growing windows, so the cost follows the distance to
// the match rather than the length of the range (a sanitizer checks every
// byte of the range handed to memmem, which made a search per part quadratic).
const char* FindBytes(const char* from, const char* end, std::string_view needle);

}  // namespace tallow::mime
