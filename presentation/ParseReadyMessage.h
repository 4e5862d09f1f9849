// A Unix-mailbox message read for the MIME parser: the bytes the preview
// reads, their Content-Type forced as the preview forces it, and CR LF line
// ends, as the attachment strip parses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/MailboxFile.h"

namespace tallow {

// Message `index` ready for parsing, in `buffer`: its memory is reused from
// call to call, and the bytes past the returned view are scratch. A message
// without any CR, most of a Unix mailbox, is read in pieces and converted on
// the way in one pass; any other takes the preview's own steps. Throws
// std::bad_alloc when it does not fit in memory.
std::string_view ReadMessageForParsing(const MailboxFile& file, uint64_t index, std::string& buffer);

}  // namespace tallow
