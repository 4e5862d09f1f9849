// A message as an export writes it: its bytes from its offset to the next
// one, without the line break it starts with and without its "From "
// separator line. Line ends stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/MailboxFile.h"

namespace tallow::exporting {

struct ExportMessage {
  std::string bytes;       // the .eml bytes
  bool hadFromLine = false;
  std::string fromLineRest;  // the separator line after "From ", without its line end
};

// The length of the first line with its line end: through the first LF, or
// through a CR that no LF follows; the whole text when it has no line end.
size_t FirstLineLength(std::string_view bytes);

// Splits a message read from its offset (see ReadExportMessage).
ExportMessage SplitExportMessage(std::string raw);

// Message `index` of the file's table; empty bytes for an index outside it.
// Throws std::bad_alloc when the message does not fit in memory.
ExportMessage ReadExportMessage(const MailboxFile& file, uint64_t index);

}  // namespace tallow::exporting
