// The one conversion of decoded header bytes to the text the viewer shows.
#pragma once

#include <string>
#include <string_view>

namespace tallow::mime {

// The bytes before the first 0 byte become UTF-8 text when decoding them as
// UTF-8 gives fewer characters than there are bytes; otherwise each byte is
// read in the ANSI code page (Windows-1252). A field's declared charset is
// never consulted.
std::u16string BytesToDisplayText(std::string_view bytes);

}  // namespace tallow::mime
