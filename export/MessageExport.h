// A message as an export writes it: its bytes from its offset to the next
// one, without the line break it starts with and without its "From "
// separator line. Line ends stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/MailboxFile.h"

namespace tallow::exporting {

// Where the exported bytes of a message lie in its file, and its separator.
struct ExportExtent {
    uint64_t begin = 0;  // after the leading line break and the "From " line
    uint64_t end = 0;    // the next message's offset, or the end of the file
    bool hadFromLine = false;
    std::string fromLineRest;  // the separator line after "From ", without its line end
};

// The extent of message `index`, reading only its first line; an empty one
// for an index outside the table or a negative extent. The leading line
// break is LF, CR LF or a lone CR; the "From " line ends at its LF, or at a
// CR that no LF follows.
ExportExtent LocateExportMessage(const MailboxFile& file, uint64_t index);

struct ExportMessage {
    std::string bytes;  // the .eml bytes
    bool hadFromLine = false;
    std::string fromLineRest;
};

// The whole message in memory. Throws std::bad_alloc when it does not fit.
ExportMessage ReadExportMessage(const MailboxFile& file, uint64_t index);

}  // namespace tallow::exporting
