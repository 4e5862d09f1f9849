/*
 * Decodes a field value's encoded words through CMimeEncodedWord into a scratch buffer, and keeps
 * the charset the word reports for later display.
 */
#include "mime/FieldCode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mime/MimeEncodedWord.h"

namespace tallow::mime {

int64_t CFieldCodeBase::Decode(char* out, int64_t capacity) {
    CMimeEncodedWord word;
    word.SetInput(m_pInput, m_nInput);
    std::string decoded(static_cast<size_t>(DecodedLength()), '\0');
    decoded.resize(static_cast<size_t>(word.Decode(decoded.data(), DecodedLength())));
    m_strCharset = word.Charset();
    // A negative capacity copies nothing, and a capacity below the decoded length truncates the
    // result.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(decoded.size()), std::max<int64_t>(capacity, 0));
    if (n > 0) std::memcpy(out, decoded.data(), static_cast<size_t>(n));
    return n;
}

}  // namespace tallow::mime
