// Character classes of the MIME grammar, and the ASCII case rules that field
// names, parameter names and registry names are compared with.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallow::mime {

enum MimeCharBits : uint8_t {
    kMimeControl = 0x01,    // 0-31 and 127
    kMimeSpace = 0x02,      // tab, LF, VT, FF, CR and blank
    kMimeAlnum = 0x04,      // 0-9, A-Z, a-z
    kMimePrintable = 0x10,  // other printable characters, the specials included
    kMimeSpecial = 0x20,    // ( ) , . : ; < = > [ ] @ \ "
    kMimeHexDigit = 0x40,   // 0-9 and A-F: upper case only
};

// The class bits of a byte; a byte of 128 or more belongs to no class.
uint8_t MimeCharClass(unsigned char byte);

inline bool IsMimeClass(unsigned char byte, uint8_t bits) { return (MimeCharClass(byte) & bits) != 0; }

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`, ignoring ASCII case.
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace tallow::mime
