#include "mime/MimeCodeBase64.h"

#include <array>

namespace tallow::mime {
namespace {

constexpr int8_t kSkip = -2, kStop = -1;

constexpr std::array<int8_t, 256> BuildTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = kStop;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<int8_t>(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<int8_t>(c - 'a' + 26);
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0' + 52);
    t['+'] = 62;
    t['/'] = 63;
    t['\r'] = kSkip;
    t['\n'] = kSkip;
    return t;
}

constexpr std::array<int8_t, 256> kValues = BuildTable();

}  // namespace

int64_t CMimeCodeBase64::Decode(char* out, int64_t capacity) {
    const auto* in = reinterpret_cast<const unsigned char*>(m_pInput);
    int64_t o = 0;
    int phase = 0;
    unsigned held = 0;
    for (int64_t i = 0; i < m_nInput && o < capacity; ++i) {
        // Whole groups of four alphabet characters, the bulk of any real text,
        // give three bytes at once; anything else takes the step below.
        while (phase == 0 && i + 4 <= m_nInput && o + 3 <= capacity) {
            const int a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]], d = kValues[in[i + 3]];
            if ((a | b | c | d) < 0) break;
            const unsigned group = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                                   (static_cast<unsigned>(c) << 6) | static_cast<unsigned>(d);
            out[o] = static_cast<char>(group >> 16);
            out[o + 1] = static_cast<char>(group >> 8);
            out[o + 2] = static_cast<char>(group);
            o += 3;
            i += 4;
        }
        if (i >= m_nInput || o >= capacity) break;
        const int v = kValues[in[i]];
        if (v == kSkip) continue;
        if (v == kStop) break;
        switch (phase) {
        case 0: held = static_cast<unsigned>(v); break;
        case 1:
            out[o++] = static_cast<char>((held << 2) | (static_cast<unsigned>(v) >> 4));
            held = static_cast<unsigned>(v);
            break;
        case 2:
            out[o++] = static_cast<char>(((held & 0x0F) << 4) | (static_cast<unsigned>(v) >> 2));
            held = static_cast<unsigned>(v);
            break;
        default: out[o++] = static_cast<char>(((held & 0x03) << 6) | static_cast<unsigned>(v)); break;
        }
        phase = (phase + 1) & 3;
    }
    return o;
}

}  // namespace tallow::mime
