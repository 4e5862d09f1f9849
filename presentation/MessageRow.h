// One message of a mailbox as a row of the message list. The listing worker
// and `tallow-mbox list` both build their rows here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    static constexpr size_t kDefaultReadAhead = size_t{1} << 20;

    // `readAhead`: bytes read at a time when the next message is not in the
    // window yet (0: each message alone).
    explicit MessageLister(size_t readAhead = kDefaultReadAhead) : m_readAhead(readAhead) {}

    // Reads message `index`, collects its ".imm" attachment references,
    // extracts the summary and, for ".imm" mailboxes, fills an empty From,
    // Subject or To from the raw scanners. Every message gets its row;
    // nothing is written to disk. `file.m_attachmentPaths` is empty afterwards.
    MessageRow Row(MailboxFile& file, uint64_t index, bool bIsImm);

private:
    // The bytes [begin, end) of the file, clamped to its current size. Served
    // from a window of the file read ahead in large pieces, since a listing
    // asks for one message after the next.
    std::string_view Read(const MailboxFile& file, uint64_t begin, uint64_t end);

    size_t m_readAhead;
    std::string m_window;  // file bytes from m_windowBegin on
    uint64_t m_windowBegin = 0;
    size_t m_windowLength = 0;
    std::string m_scratch;
};

// One row with buffers of its own and no read-ahead (see MessageLister::Row).
// A loop over a whole mailbox is faster with one MessageLister.
MessageRow ListMessageRow(MailboxFile& file, uint64_t index, bool bIsImm);


}  // namespace tallow
