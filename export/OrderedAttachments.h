// The attachments of many messages, read and decoded on a few threads and
// handed over in the order of the items, so that names taken by earlier
// messages are numbered the same whatever the thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "export/AttachmentExport.h"

namespace tallow::exporting {

struct MessageAttachments {
    uint64_t item = 0;
    std::vector<MessageAttachment> attachments;
    bool outOfMemory = false;  // the message could not be held in memory
};

// Calls deliver for items[0], items[1], ... in that order, on the calling
// thread; false from deliver stops. `jobs` threads read ahead (0: one per
// core, at most 16; 1: the calling thread alone), sixteen messages each and
// 64 MB of decoded bytes in all at most (beyond the messages being read).
void ReadAttachmentsInOrder(const MailboxEntry& entry, const std::vector<uint64_t>& items, unsigned jobs,
                            const std::function<bool(MessageAttachments&)>& deliver);

}  // namespace tallow::exporting
