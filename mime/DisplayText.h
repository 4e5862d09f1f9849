// The conversions of decoded header bytes to the text the viewer shows.
#pragma once

#include <string>
#include <string_view>

namespace tallow::mime {

// The byte rule, for text that declares no charset: the bytes before the
// first 0 byte become UTF-8 text when decoding them as UTF-8 gives fewer
// characters than there are bytes; otherwise each byte is read in the ANSI
// code page (Windows-1252).
std::u16string BytesToDisplayText(std::string_view bytes);

// Decoded field bytes (those before the first 0 byte) read in the charset
// the field declared (its first encoded word's, or an RFC 2231 value's):
// - none declared: the byte rule;
// - US-ASCII and Latin-1 labels: Windows-1252, as browsers read them, since
//   such mail often carries Windows-1252 bytes;
// - any other charset iconv knows: a strict conversion, falling back to the
//   byte rule when the bytes are not valid in it;
// - a charset iconv does not know: the byte rule.
// Labels compare ignoring case, with anything from a "*" on (an RFC 2231
// language, "utf-8*en") dropped.
std::u16string FieldBytesToDisplayText(std::string_view bytes, std::string_view charset);

}  // namespace tallow::mime
