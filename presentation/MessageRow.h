// One message of a mailbox as a row of the message list. The listing worker
// and `tallow-mbox list` both build their rows here.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/MessageSummary.h"
#include "scan/MailboxFile.h"

namespace tallow {

struct MessageRow {
    uint64_t item = 0;       // the message's index in the offset table
    MessageSummary summary;  // the row's texts and its attachment flag
};

// The bytes of message `index`: offsets index to index + 1, read to the end
// of the file at most; a negative extent (an ".imm" entry below the one
// before it) or an index outside the table gives no bytes.
std::string ReadMessageBytes(const MailboxFile& file, uint64_t index);

// Lists the messages of one mailbox, keeping its read and rewrite buffers
// from one message to the next (memory stays bounded by the largest message).
class MessageLister {
public:
    // Reads message `index`, collects its ".imm" attachment references,
    // extracts the summary and, for ".imm" mailboxes, fills an empty From,
    // Subject or To from the raw scanners. Every message gets its row;
    // nothing is written to disk. `file.m_attachmentPaths` is empty afterwards.
    MessageRow Row(MailboxFile& file, uint64_t index, bool bIsImm);

private:
    std::string m_raw;
    std::string m_scratch;
};

// One row with buffers of its own (see MessageLister::Row).
MessageRow ListMessageRow(MailboxFile& file, uint64_t index, bool bIsImm);


}  // namespace tallow
