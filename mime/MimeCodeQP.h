// Quoted-printable decoding as mailers of this system's time wrote it:
// "_" stays "_", and only 0-9 and upper-case A-F count as the first digit of
// "=XX" (the second digit is taken as it stands).
#pragma once

#include "mime/MimeCodeBase.h"

namespace tallow::mime {

class CMimeCodeQP : public CMimeCodeBase {
  public:
    explicit CMimeCodeQP(bool quoteLineBreaks = false) : m_bQuoteLineBreaks(quoteLineBreaks) {}
    int64_t Decode(char* out, int64_t capacity) override;

    bool QuoteLineBreaks() const { return m_bQuoteLineBreaks; }

  private:
    bool m_bQuoteLineBreaks;  // an encoder option; decoding ignores it
};

}  // namespace tallow::mime
