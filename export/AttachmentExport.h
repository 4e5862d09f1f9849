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

// One attachment of a message, in the order of the attachment strip.
struct MessageAttachment {
    std::u16string name;        // as the strip shows it (a name with commas fills several items)
    std::string content;        // decoded bytes (Unix mailboxes)
    std::u16string sourcePath;  // the referenced file (".imm" mailboxes)
    std::string contentType;    // as declared, lower case ("" when unknown)
    size_t stripItems = 1;      // items of the strip this attachment shows as
};

// The attachments of message `index`, read without touching the file
// object's own state (so that it may run beside the preview).
// Throws std::bad_alloc when the message does not fit in memory.
std::vector<MessageAttachment> ReadMessageAttachments(const MailboxEntry& entry, uint64_t index);
// The same, reading the message into `buffer`, whose memory a caller that
// reads many messages keeps from one to the next.
std::vector<MessageAttachment> ReadMessageAttachments(const MailboxEntry& entry, uint64_t index, std::string& buffer);

// The attachment shown as strip item `item`, or null.
const MessageAttachment* AttachmentAtStripItem(const std::vector<MessageAttachment>& attachments, size_t item);

// Writes one attachment into `folder` under its safe, unused name; `taken`
// is the run's record of the names it took there (see TakenNames).
struct SavedAttachment;
class TakenNames;
SavedAttachment SaveAttachment(const MessageAttachment& attachment, const std::string& folder,
                               TakenNames* taken = nullptr);

// Writes one attachment to exactly `path`, replacing a file there (the user
// chose that path and was asked), never through a symbolic link.
bool WriteAttachmentTo(const MessageAttachment& attachment, const std::string& path, std::string& error);

struct SavedAttachment {
    std::u16string name;  // as the strip shows it
    std::string file;     // the path written; empty when it failed
    uint64_t bytes = 0;
    std::string error;  // why it failed
};

// Saves every attachment of message `index` of the entry into `folder`
// (which must exist) under safe, unused names, in the strip's order.
// Throws std::bad_alloc when the message does not fit in memory.
std::vector<SavedAttachment> SaveMessageAttachments(const MailboxEntry& entry, uint64_t index,
                                                    const std::string& folder);

}  // namespace tallow::exporting
