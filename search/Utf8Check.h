// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
#pragma once

#include <string_view>

namespace tallow::search {

bool IsValidUtf8(std::string_view bytes);

}  // namespace tallow::search
