// Decoding of header values that carry encoded words
// ("=?" charset "?" letter "?" text "?="). The charset and letter of the
// first word met are remembered; white space between two encoded words is
// dropped, plain text around them is copied as it stands.
#pragma once

#include <string>

#include "mime/MimeCodeBase.h"

namespace tallow::mime {

class CMimeEncodedWord : public CMimeCodeBase {
  public:
    int64_t Decode(char* out, int64_t capacity) override;

    // Charset of the first encoded word (case kept); empty when there was none.
    const std::string& Charset() const { return m_strCharset; }
    // Lower-cased letter of the first encoded word ('b', 'q' or another); 0 when none.
    char EncodingLetter() const { return m_cEncoding; }

  private:
    std::string m_strCharset;
    char m_cEncoding = 0;
};

// Decodes a whole value into a new string; `charset` receives the first
// word's charset.
std::string DecodeEncodedWords(std::string_view value, std::string* charset = nullptr);

}  // namespace tallow::mime
