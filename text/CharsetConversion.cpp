#include "text/CharsetConversion.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <memory>
#include <unordered_map>

namespace tallow::text {
namespace {

constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter loads and links a gconv module, which costs far more
// than converting one header field; each thread keeps the converters it has
// opened (and the names iconv refused), bounded so that a mailbox naming
// thousands of charsets cannot grow it without limit.
class ConverterCache {
  public:
    ~ConverterCache() { Clear(); }

    iconv_t Get(const std::string& charset) {
        if (auto it = m_converters.find(charset); it != m_converters.end()) return it->second;
        if (m_converters.size() >= kMaxConverters) Clear();
        const iconv_t cd = iconv_open(kUtf16Native, charset.c_str());
        m_converters.emplace(charset, cd);
        return cd;
    }

  private:
    static constexpr size_t kMaxConverters = 32;

    void Clear() {
        for (auto& [name, cd] : m_converters)
            if (cd != kNoConverter) iconv_close(cd);
        m_converters.clear();
    }

    std::unordered_map<std::string, iconv_t> m_converters;
};

ConverterCache& ThreadConverters() {
    thread_local ConverterCache cache;
    return cache;
}

}  // namespace

std::optional<std::u16string> ConvertFromCharset(std::string_view bytes, std::string_view charset) {
    if (charset.empty() || charset.find('/') != std::string_view::npos || charset.find('\0') != std::string_view::npos)
        return std::nullopt;
    const iconv_t cd = ThreadConverters().Get(std::string(charset));
    if (cd == kNoConverter) return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state

    // Every charset iconv knows yields at most two UTF-16 units per input byte,
    // plus what a final shift sequence may flush.
    std::u16string out(bytes.size() * 2 + 8, u'\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
        if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: not valid in this charset
        const size_t used = out.size() * sizeof(char16_t) - outLeft;
        out.resize(out.size() * 2);
        outPtr = reinterpret_cast<char*>(out.data()) + used;
        outLeft = out.size() * sizeof(char16_t) - used;
    }
    // A stateful charset (ISO-2022-JP) may still owe its return to the initial state.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize((out.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t));
    return out;
}

}  // namespace tallow::text
