#include "export/MboxrdWriter.h"

#include <cstring>

namespace tallow::exporting {

void AppendMboxrdQuoted(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 64);
  size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    const void* lf = std::memchr(bytes.data() + lineStart, '\n', bytes.size() - lineStart);
    const size_t lineEnd = lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes.data()) + 1 : bytes.size();
    const std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
    size_t quotes = 0;
    while (quotes < line.size() && line[quotes] == '>') ++quotes;
    if (line.substr(quotes).starts_with("From ")) out += '>';
    out.append(line);
    lineStart = lineEnd;
  }
}

void AppendMboxrdMessage(std::string& out, std::string_view bytes, bool hadFromLine,
                         std::string_view fromLineRest) {
  out += "From ";
  out.append(hadFromLine ? fromLineRest : std::string_view("MAILER-DAEMON Thu Jan  1 00:00:00 1970"));
  out += '\n';
  AppendMboxrdQuoted(out, bytes);
  if (bytes.empty() || bytes.back() != '\n') out += '\n';
  out += '\n';
}

}  // namespace tallow::exporting
