#include "mime/DisplayText.h"

#include "text/TextCodec.h"

namespace tallow::mime {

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
  if (bytes.size() < units) return text::Cp1252ToUtf16(bytes);
  return text::Utf8ToUtf16(bytes);
}

}  // namespace tallow::mime
