// One message of a mailbox as a row of the message list. The listing worker
// and `tallow-mbox list` both build their rows here.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/MessageBuffer.h"
#include "presentation/MessageSummary.h"
#include "scan/MailboxFile.h"

namespace tallow {

struct MessageRow {
    uint64_t item = 0;         // the message's index in the offset table
    MessageSummary summary;    // the row's texts and its attachment flag
    bool outOfMemory = false;  // the message could not be held in memory: no summary
    std::string text;          // the row in a caller's own form, made by ListingCallbacks::prepare
};

// The bytes of message `index`: offsets index to index + 1, read to the end
// of the file at most; a negative extent (an ".imm" entry below the one
// before it) or an index outside the table gives no bytes.
std::string ReadMessageBytes(const MailboxFile& file, uint64_t index);

// Lists the messages of one mailbox, keeping its read and rewrite buffers
// from one message to the next. Memory stays bounded by the largest message
// plus its inserted line-end bytes: a message larger than kOwnBufferFrom is
// read into a buffer of its own and rewritten there, freed afterwards.
// One lister per thread; several may read the same file at once.
class MessageLister {
  public:
    static constexpr size_t kDefaultReadAhead = size_t{1} << 20;
    static constexpr size_t kOwnBufferFrom = size_t{4} << 20;

    // `readAhead`: bytes read at a time when the next message is not in the
    // window yet (0: each message alone).
    explicit MessageLister(size_t readAhead = kDefaultReadAhead) : m_readAhead(readAhead) {}

    // Reads message `index`, collects its ".imm" attachment references,
    // extracts the summary and, for ".imm" mailboxes, fills an empty From,
    // Subject or To from the raw scanners. Every message gets its row;
    // nothing is written to disk and the file is not changed. A message whose
    // memory cannot be had gives a row marked outOfMemory, never an exception.
    MessageRow Row(const MailboxFile& file, uint64_t index, bool bIsImm);
    // The same row for a Unix mailbox's message whose bytes the caller holds
    // (the scan's buffer, say): they are not read again. A message too large
    // for the shared window is read and listed as Row does.
    MessageRow RowOfBytes(const MailboxFile& file, uint64_t index, std::string_view bytes);

    // Reads ahead no further than file offset `end` (a lister thread's share
    // of the file ends there; the next share is another thread's to read).
    void LimitReadAheadTo(uint64_t end) { m_readLimit = end; }

    // Listers of one listing share this lock: only one of them holds a
    // message larger than kOwnBufferFrom at a time, so however many threads
    // list, memory stays at the largest message plus a constant per thread.
    void ShareLargeMessageLock(std::mutex* lock) { m_largeMessageLock = lock; }

  private:
    MessageSummary Summarize(const MailboxFile& file, uint64_t index, bool bIsImm);
    MessageSummary SummarizeImm(const MailboxFile& file, uint64_t begin, uint64_t end);

    // The bytes [begin, end) of the file, clamped to its current size. Served
    // from a window of the file read ahead in large pieces, since a listing
    // asks for one message after the next.
    std::string_view Read(const MailboxFile& file, uint64_t begin, uint64_t end);

    // Holds the shared lock (if any) while a large message is in memory.
    std::unique_lock<std::mutex> LockForLargeMessage(uint64_t begin, uint64_t end) const;

    // Reads [begin, end), clamped, into m_own.
    void ReadOwn(const MailboxFile& file, uint64_t begin, uint64_t end);

    // Frees every buffer (after a failed allocation, or a large message).
    void Release();

    size_t m_readAhead;
    std::string m_window;  // file bytes from m_windowBegin on
    uint64_t m_windowBegin = 0;
    uint64_t m_readLimit = UINT64_MAX;
    std::mutex* m_largeMessageLock = nullptr;
    size_t m_windowLength = 0;
    std::string m_scratch;
    MessageBuffer m_own;
    std::vector<std::u16string> m_attachmentPaths;
};

// One row with buffers of its own and no read-ahead (see MessageLister::Row).
// A loop over a whole mailbox is faster with one MessageLister.
MessageRow ListMessageRow(const MailboxFile& file, uint64_t index, bool bIsImm);

}  // namespace tallow
