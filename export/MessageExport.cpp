#include "export/MessageExport.h"

#include "presentation/MessageRow.h"

namespace tallow::exporting {
namespace {

// The line break a message of a Unix mailbox starts with (LF, CR LF or a
// lone CR); none for the first message or an ".imm" entry.
size_t LeadingBreakLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (bytes[0] == '\n') return 1;
  if (bytes[0] == '\r') return bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1;
  return 0;
}

}  // namespace

size_t FirstLineLength(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return bytes.size();
  if (bytes[end] == '\n') return end + 1;
  return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2 : end + 1;
}

ExportMessage SplitExportMessage(std::string raw) {
  ExportMessage message;
  size_t start = LeadingBreakLength(raw);
  const std::string_view rest = std::string_view(raw).substr(start);
  if (rest.starts_with("From ")) {
    const size_t line = FirstLineLength(rest);
    std::string_view text = rest.substr(5, line - 5);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    message.hadFromLine = true;
    message.fromLineRest.assign(text);
    start += line;
  }
  raw.erase(0, start);
  message.bytes = std::move(raw);
  return message;
}

ExportMessage ReadExportMessage(const MailboxFile& file, uint64_t index) {
  return SplitExportMessage(ReadMessageBytes(file, index));
}

}  // namespace tallow::exporting
