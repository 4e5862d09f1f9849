// Conversions between the byte encodings a mailbox holds and the UTF-16 text
// the viewer shows. UTF-16 is the viewer's text type (std::u16string); paths
// reach the file system as the UTF-8 bytes of that text.
#pragma once

#include <string>
#include <string_view>

namespace tallow::text {

// Windows-1252, the "ANSI code page". The five unassigned bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D map to the C1 controls of the same value.
char16_t Cp1252ToChar(unsigned char byte);
std::u16string Cp1252ToUtf16(std::string_view bytes);

// UTF-8 to UTF-16. Each maximal invalid subpart becomes one U+FFFD (the
// Unicode recommended practice); overlong forms, encoded surrogates and code
// points above U+10FFFF are invalid.
std::u16string Utf8ToUtf16(std::string_view bytes);

// Number of UTF-16 code units Utf8ToUtf16 would produce, without building them.
size_t Utf8ToUtf16Length(std::string_view bytes);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// ASCII-only convenience for literals and numbers.
std::u16string AsciiToUtf16(std::string_view ascii);

}  // namespace tallow::text
