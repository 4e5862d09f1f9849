// The transfer codec family. CMimeCodeBase on its own is the identity codec;
// a codec points at its caller's bytes, is used once and then deleted.
// Only the decoding direction exists: nothing in the viewer composes mail.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallow::mime {

class CMimeCodeBase {
  public:
    virtual ~CMimeCodeBase() = default;

    void SetInput(const char* data, int64_t length) {
        m_pInput = data;
        m_nInput = length < 0 ? 0 : length;
    }
    void SetInput(std::string_view bytes) { SetInput(bytes.data(), static_cast<int64_t>(bytes.size())); }

    // Upper bound of what Decode writes for the current input.
    virtual int64_t DecodedLength() const { return m_nInput; }

    // Writes at most `capacity` bytes to `out`; returns the count written.
    virtual int64_t Decode(char* out, int64_t capacity);

  protected:
    const char* m_pInput = nullptr;
    int64_t m_nInput = 0;  // 64-bit: a part over 2 GB keeps its length
};

}  // namespace tallow::mime
