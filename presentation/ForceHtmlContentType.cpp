/*
 * Looks for CR LF "Content-Type:" header lines and leaves the bytes untouched when any of them
 * names text/html or text/plain. Otherwise it rewrites the first such line to the fixed text/html
 * header, keeping everything from that line's closing CR onward as it was.
 */
#include "presentation/ForceHtmlContentType.h"

#include <cstring>
#include <string_view>

namespace tallow {
namespace {

constexpr std::string_view kTag = "\r\nContent-Type:";  // 15 bytes
constexpr std::string_view kHtmlLine = "Content-Type: text/html; charset=\"ISO-8859-1\"";

// True when the value starts with either type, with or without one leading space; it is a prefix
// test with case kept.
bool NamesTextType(std::string_view after) {
    for (std::string_view type : {" text/html", "text/html", " text/plain", "text/plain"}) {
        if (after.substr(0, type.size()) == type) return true;
    }
    return false;
}

}  // namespace

size_t ForceHtmlContentType(std::string& bytes) {
    const size_t n = bytes.size();
    if (n < 16) return n;
    const std::string_view all(bytes);
    // A tag must start by here so that a byte follows it: with n = 20, a tag at 4 spans bytes 4 to
    // 18.
    const size_t lastStart = n - 16;  // inclusive
    size_t first = std::string_view::npos;
    size_t p = 0;
    while (p <= lastStart) {
        const size_t window = std::min(n, lastStart + kTag.size()) - p;
        const void* hit = memmem(all.data() + p, window, kTag.data(), kTag.size());
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - all.data());
        if (at > lastStart) break;
        if (first == std::string_view::npos) first = at;
        // One text header anywhere is enough to keep the original.
        if (NamesTextType(all.substr(at + kTag.size()))) return n;
        p = at + 16;
    }
    if (first == std::string_view::npos) return n;

    const size_t searchFrom = first + kTag.size();
    // The old value runs to the next CR; with none, nothing is rewritten.
    const void* cr = std::memchr(all.data() + searchFrom, '\r', n - searchFrom);
    if (!cr) return n;
    const size_t crPos = static_cast<size_t>(static_cast<const char*>(cr) - all.data());

    std::string out;
    out.reserve(n + kHtmlLine.size());
    out.append(all.substr(0, first + 2));  // up to the "C" of "Content-Type:"
    out.append(kHtmlLine);
    out.append(all.substr(crPos + 1));  // the LF after the CR ends the new line
    bytes.swap(out);
    return bytes.size();
}

}  // namespace tallow
