/*
 * Turns decoded header bytes into UTF-16 display text. A charset the field declares is tried
 * first, with ASCII and Latin-1 labels read as Windows-1252. An unknown charset, or bytes invalid
 * in the declared one, falls back to the byte rule, which chooses UTF-8 or Windows-1252 from the
 * bytes alone. Both functions drop everything from the first 0 byte.
 */
#include "mime/DisplayText.h"

#include <algorithm>
#include <array>

#include "mime/MimeCharClass.h"
#include "text/CharsetConversion.h"
#include "text/TextCodec.h"

namespace tallow::mime {
namespace {

// Labels read as Windows-1252, compared ignoring ASCII case.
constexpr std::array<std::string_view, 11> kWindows1252Labels = {
    "us-ascii", "ascii", "iso-8859-1",   "iso8859-1", "iso_8859-1", "latin1",
    "latin-1",  "l1",    "windows-1252", "cp1252",    "x-cp1252",
};

bool IsWindows1252Label(std::string_view label) {
    return std::any_of(kWindows1252Labels.begin(), kWindows1252Labels.end(),
                       [&](std::string_view known) { return EqualsIgnoreAsciiCase(label, known); });
}

}  // namespace

std::u16string BytesToDisplayText(std::string_view bytes) {
    const size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    // Pure ASCII takes the code page branch (n < n + 1) without decoding twice.
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return text::Cp1252ToUtf16(bytes);
    // Counting the terminating 0 as the platform's decoder does.
    const size_t units = text::Utf8ToUtf16Length(bytes) + 1;
    // With the terminating 0 counted, the two UTF-8 bytes of "é" give 1 + 1 = 2 units, which is
    // not more than the 2 bytes, so they decode as UTF-8; bytes that decode to as many units as
    // there are bytes go to Windows-1252.
    if (bytes.size() < units) return text::Cp1252ToUtf16(bytes);
    return text::Utf8ToUtf16(bytes);
}

}  // namespace tallow::mime

namespace tallow::mime {

std::u16string FieldBytesToDisplayText(std::string_view bytes, std::string_view charset) {
    if (charset.empty()) return BytesToDisplayText(bytes);
    const size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    // An RFC 2231 language suffix is cut off here, so "utf-8*en" is looked up as "utf-8".
    const std::string_view label = charset.substr(0, charset.find('*'));
    if (IsWindows1252Label(label)) return text::Cp1252ToUtf16(bytes);
    if (auto converted = text::ConvertFromCharset(bytes, label)) return std::move(*converted);
    return BytesToDisplayText(bytes);
}

}  // namespace tallow::mime
