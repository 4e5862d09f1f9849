#include "presentation/LineEnds.h"

#include <cstring>

namespace tallow {

bool HasCrLfBeforeNul(std::string_view bytes) {
    // Mailboxes are mostly bare LF: one memchr pass for CR finds no pair
    // fastest. A pair counts only when no 0 byte comes before it.
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p) {
        if (p + 1 < end && p[1] == '\n') return std::memchr(data, '\0', p - data) == nullptr;
    }
    return false;
}

bool InsertCrBeforeBareLf(std::string& bytes) {
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    std::string out;
    const char* chunk = data;
    bool inserted = false;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
        if (p != data && p[-1] == '\r') continue;
        if (out.empty()) out.reserve(bytes.size() + bytes.size() / 16 + 16);
        out.append(chunk, p - chunk);
        out.push_back('\r');
        inserted = true;
        chunk = p;  // the LF itself starts the next chunk
    }
    if (!inserted) return false;
    out.append(chunk, end - chunk);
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
