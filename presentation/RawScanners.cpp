#include "presentation/RawScanners.h"

#include <cstring>

#include "text/TextCodec.h"

namespace tallow {
namespace {

// `tag` is "\nName:"; at position 0 it is tested without its LF. `earlyLimit`
// and `lastFromEnd` keep the historical position ranges of each scanner.
std::u16string ScanRawTag(std::string_view message, std::string_view tag, size_t earlyLimit, size_t lastFromEnd) {
    const size_t length = message.size();
    if (length <= earlyLimit) return {};
    const size_t last = length - lastFromEnd;  // last position tested, inclusive
    const char* data = message.data();

    auto valueAt = [&](size_t valueStart) -> std::u16string {
        const char* begin = data + valueStart;
        const void* lf = std::memchr(begin, '\n', length - valueStart);
        const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : length;
        return text::Cp1252ToUtf16(std::string_view(begin, end - valueStart));
    };

    std::string_view bare = tag.substr(1);
    if (message.substr(0, bare.size()) == bare) {
        std::u16string value = valueAt(bare.size());
        if (!value.empty()) return value;
    }
    // Positions 1..last with the LF-prefixed tag; a match's tag may run past
    // `last` but never past the end, since earlyLimit covers the tag length.
    size_t pos = 1;
    while (pos <= last) {
        const size_t window = std::min(length, last + tag.size()) - pos;
        const void* hit = memmem(data + pos, window, tag.data(), tag.size());
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - data);
        if (at > last) break;
        std::u16string value = valueAt(at + tag.size());
        if (!value.empty()) return value;
        pos = at + 1;
    }
    return {};
}

}  // namespace

std::u16string ScanRawFrom(std::string_view message) { return ScanRawTag(message, "\nFrom:", 7, 7); }
std::u16string ScanRawTo(std::string_view message) { return ScanRawTag(message, "\nTo:", 4, 5); }
std::u16string ScanRawSubject(std::string_view message) { return ScanRawTag(message, "\nSubject:", 9, 10); }

}  // namespace tallow
