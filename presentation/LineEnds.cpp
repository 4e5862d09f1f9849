#include "presentation/LineEnds.h"

#include <cstring>

namespace tallow {

bool HasCrLfBeforeNul(std::string_view bytes) {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes.data())
                           : bytes.size();
    return memmem(bytes.data(), end, "\r\n", 2) != nullptr;
}

namespace {

size_t CountBareLf(std::string_view bytes) {
    size_t count = 0;
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
        if (p == data || p[-1] != '\r') ++count;
    }
    return count;
}

}  // namespace

bool InsertCrBeforeBareLf(std::string& bytes) {
    const size_t bare = CountBareLf(bytes);
    if (bare == 0) return false;
    std::string out;
    out.resize(bytes.size() + bare);
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    char* o = out.data();
    const char* chunk = data;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
        if (p != data && p[-1] == '\r') continue;
        std::memcpy(o, chunk, p - chunk);
        o += p - chunk;
        *o++ = '\r';
        chunk = p;  // the LF itself starts the next chunk
    }
    std::memcpy(o, chunk, end - chunk);
    bytes.swap(out);
    return true;
}

void AppendLfAfterEveryCr(std::string& bytes) {
    size_t crs = 0;
    for (char c : bytes) crs += (c == '\r');
    if (crs == 0) return;
    std::string out;
    out.reserve(bytes.size() + crs);
    for (char c : bytes) {
        out.push_back(c);
        if (c == '\r') out.push_back('\n');
    }
    bytes.swap(out);
}

void NormalizeLineEnds(std::string& bytes) {
    if (!InsertCrBeforeBareLf(bytes)) AppendLfAfterEveryCr(bytes);
}

}  // namespace tallow
