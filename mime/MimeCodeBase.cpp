/*
 * The identity codec copies its input unchanged, cut to the caller's capacity.
 */
#include "mime/MimeCodeBase.h"

#include <algorithm>
#include <cstring>

namespace tallow::mime {

int64_t CMimeCodeBase::Decode(char* out, int64_t capacity) {
    // A negative capacity counts as 0; a capacity of 10 with 25 input bytes copies 10.
    const int64_t n = std::min(std::max<int64_t>(capacity, 0), m_nInput);
    if (n > 0) std::memcpy(out, m_pInput, static_cast<size_t>(n));
    return n;
}

}  // namespace tallow::mime
