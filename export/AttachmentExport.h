// Writing the attachments of a message into a folder: the parts the
// attachment strip lists for a Unix mailbox, decoded; the referenced files
// of the "Attachments" folder for an ".imm" mailbox.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/MailboxEntry.h"

namespace tallow::exporting {

struct SavedAttachment {
  std::u16string name;  // as the strip shows it
  std::string file;     // the path written; empty when it failed
  uint64_t bytes = 0;
  std::string error;    // why it failed
};

// Saves every attachment of message `index` of the entry into `folder`
// (which must exist) under safe, unused names, in the strip's order.
// Throws std::bad_alloc when the message does not fit in memory.
std::vector<SavedAttachment> SaveMessageAttachments(const MailboxEntry& entry, uint64_t index,
                                                    const std::string& folder);

}  // namespace tallow::exporting
