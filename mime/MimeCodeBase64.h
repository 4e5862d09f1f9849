// Base64 decoding: CR and LF are skipped, and any other byte outside the
// alphabet (the pad "=", a blank, a tab) ends the decoding at once.
#pragma once

#include "mime/MimeCodeBase.h"

namespace tallow::mime {

class CMimeCodeBase64 : public CMimeCodeBase {
  public:
    explicit CMimeCodeBase64(bool addLineBreaks = true) : m_bAddLineBreaks(addLineBreaks) {}
    int64_t DecodedLength() const override { return m_nInput / 4 * 3 + (m_nInput % 4) * 3 / 4 + 2; }
    int64_t Decode(char* out, int64_t capacity) override;

    bool AddLineBreaks() const { return m_bAddLineBreaks; }

  private:
    bool m_bAddLineBreaks;  // an encoder option; decoding ignores it
};

}  // namespace tallow::mime
