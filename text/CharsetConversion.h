// Strict conversion of text in a named charset to UTF-16 through glibc's
// iconv. Strict means no transliteration and no skipping: one invalid or
// incomplete sequence anywhere fails the whole conversion, so that the
// caller can fall back to a rule of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallow::text {

// The bytes read in `charset` (an iconv name such as "koi8-r" or
// "ISO-2022-JP"), or nothing when iconv does not know the charset or the
// bytes are not valid in it. Names that carry iconv's own "//" options are
// not charsets and are refused.
std::optional<std::u16string> ConvertFromCharset(std::string_view bytes, std::string_view charset);

}  // namespace tallow::text
