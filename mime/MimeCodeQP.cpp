#include "mime/MimeCodeQP.h"

#include <cstring>

#include "mime/MimeCharClass.h"

namespace tallow::mime {
namespace {

// The hex value of a byte as the decoder reads it: no validation, so any
// byte yields some value.
int DigitValue(unsigned char b) { return b <= '9' ? b - 48 : b - 55; }

}  // namespace

int64_t CMimeCodeQP::Decode(char* out, int64_t capacity) {
    const auto* in = reinterpret_cast<const unsigned char*>(m_pInput);
    int64_t i = 0, o = 0;
    while (i < m_nInput && o < capacity) {
        if (in[i] != '=') {
            // Copy the run up to the next "=" in one go.
            const void* eq = std::memchr(in + i, '=', static_cast<size_t>(m_nInput - i));
            int64_t run = eq ? static_cast<const unsigned char*>(eq) - (in + i) : m_nInput - i;
            if (run > capacity - o) run = capacity - o;
            std::memcpy(out + o, in + i, static_cast<size_t>(run));
            i += run;
            o += run;
            continue;
        }
        if (m_nInput - i < 3) break;  // "=" without two bytes after it ends the text
        const unsigned char a = in[i + 1], b = in[i + 2];
        if (IsMimeClass(a, kMimeHexDigit)) {
            out[o++] = static_cast<char>(DigitValue(a) * 16 + (DigitValue(b) & 15));
            i += 3;
        } else if (a == '\r' && b == '\n') {
            i += 3;  // soft line break
        } else {
            out[o++] = static_cast<char>(a);
            i += 2;
        }
    }
    return o;
}

}  // namespace tallow::mime
