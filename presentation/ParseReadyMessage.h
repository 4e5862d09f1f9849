// A Unix-mailbox message read for the MIME parser: the bytes the preview
// reads, their Content-Type forced as the preview forces it, and CR LF line
// ends, as the attachment strip parses them.
#pragma once

#include <cstdint>
#include <string>

#include "scan/MailboxFile.h"

namespace tallow {

// Fills `out` (its memory is reused from call to call) with message `index`
// ready for parsing. A message without any CR, most of a Unix mailbox, is
// read in pieces and converted on the way in one pass; any other takes the
// preview's own steps. Throws std::bad_alloc when it does not fit in memory.
void ReadMessageForParsing(const MailboxFile& file, uint64_t index, std::string& out);

}  // namespace tallow
