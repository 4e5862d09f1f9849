/*
 * Builds message-list rows. Row and RowOfBytes turn std::bad_alloc into an outOfMemory row after
 * Release frees every buffer. Summarize picks the route: ".imm" messages go through SummarizeImm,
 * large ones are read into m_own and summarised in place, and the rest are served from the
 * read-ahead window by Read.
 */
#include "presentation/MessageRow.h"

#include <algorithm>
#include <new>

#include "mime/RunFlag.h"
#include "presentation/LineEnds.h"
#include "presentation/RawScanners.h"
#include "presentation/SummaryExtractor.h"

namespace tallow {

std::string ReadMessageBytes(const MailboxFile& file, uint64_t index) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    // With fewer than two offsets there is no message, and index < size - 1 keeps index + 1 inside
    // the table.
    if (offsets.size() < 2 || index >= offsets.size() - 1) return {};
    return file.ReadRange(offsets[index], offsets[index + 1]);
}

MessageRow MessageLister::Row(const MailboxFile& file, uint64_t index, bool bIsImm) {
    const mime::RunFlagScope stoppable(file.m_bRun);  // Stop ends the parse of a large message
    MessageRow row;
    row.item = index;
    try {
        row.summary = Summarize(file, index, bIsImm);
    } catch (const std::bad_alloc&) {
        Release();
        row.summary = MessageSummary();
        row.outOfMemory = true;
    }
    return row;
}

MessageRow MessageLister::RowOfBytes(const MailboxFile& file, uint64_t index, std::string_view bytes) {
    // Held bytes beyond max(m_readAhead, kOwnBufferFrom) are not summarised from the view but go
    // through Row with bIsImm false, which reads them into m_own.
    if (bytes.size() > std::max(m_readAhead, kOwnBufferFrom)) return Row(file, index, false);
    const mime::RunFlagScope stoppable(file.m_bRun);
    MessageRow row;
    row.item = index;
    try {
        row.summary = SummarizeUnixMessage(bytes, m_scratch);
    } catch (const std::bad_alloc&) {
        Release();
        row.summary = MessageSummary();
        row.outOfMemory = true;
    }
    return row;
}

MessageSummary MessageLister::Summarize(const MailboxFile& file, uint64_t index, bool bIsImm) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    uint64_t begin = 0, end = 0;  // an index outside the table reads no bytes
    if (offsets.size() >= 2 && index < offsets.size() - 1) {
        begin = offsets[index];
        end = offsets[index + 1];
    }
    if (bIsImm) return SummarizeImm(file, begin, end);

    // The end > begin test keeps the subtraction from wrapping. With the default 1 MiB read-ahead,
    // a 5 MiB message exceeds max(1 MiB, 4 MiB) and goes to m_own, while a 3 MiB one uses the
    // window.
    if (end > begin && end - begin > std::max(m_readAhead, kOwnBufferFrom)) {
        const auto held = LockForLargeMessage(begin, end);
        ReadOwn(file, begin, end);
        MessageSummary summary = SummarizeUnixMessageInPlace(m_own);
        // Freed at once, so a large message's memory is not kept for the next row.
        m_own.clear();
        return summary;
    }
    return SummarizeUnixMessage(Read(file, begin, end), m_scratch);
}

MessageSummary MessageLister::SummarizeImm(const MailboxFile& file, uint64_t begin, uint64_t end) {
    // The raw scanners read the rewritten bytes, as the summary leaves them.
    const auto held = LockForLargeMessage(begin, end);
    ReadOwn(file, begin, end);
    m_attachmentPaths.clear();
    // References are collected from the bytes as read, before NormalizeLineEnds may grow the
    // buffer.
    AppendAttachmentReferencesTo(m_own.data(), m_own.size(), m_attachmentPaths);
    if (!HasCrLfBeforeNul(m_own.view())) NormalizeLineEnds(m_own);
    const std::string_view bytes = m_own.view();
    MessageSummary s = SummarizeRewrittenMessage(bytes, true, !m_attachmentPaths.empty());
    if (s.From.empty()) s.From = ScanRawFrom(bytes);
    if (s.Subject.empty()) s.Subject = ScanRawSubject(bytes);
    if (s.To.empty()) s.To = ScanRawTo(bytes);
    m_attachmentPaths.clear();
    // Buffers up to kOwnBufferFrom are kept for the next message; larger ones are freed.
    if (m_own.size() > kOwnBufferFrom) m_own.clear();
    return s;
}

std::unique_lock<std::mutex> MessageLister::LockForLargeMessage(uint64_t begin, uint64_t end) const {
    // Returns a lock that holds nothing when no lock is shared, the extent is negative, or it is
    // at most kOwnBufferFrom.
    if (!m_largeMessageLock || end <= begin || end - begin <= kOwnBufferFrom) return {};
    return std::unique_lock<std::mutex>(*m_largeMessageLock);
}

void MessageLister::ReadOwn(const MailboxFile& file, uint64_t begin, uint64_t end) {
    // The file's current size bounds the allocation, so a damaged table
    // cannot make it grow.
    end = std::min(end, file.Length());
    if (end <= begin) {
        m_own.resize(0);
        return;
    }
    m_own.resize(static_cast<size_t>(end - begin));
    // ReadAt may return fewer bytes near the file's end; shrinking to that count keeps size()
    // equal to the bytes read.
    m_own.resize(file.ReadAt(begin, m_own.data(), m_own.size()));
}

std::string_view MessageLister::Read(const MailboxFile& file, uint64_t begin, uint64_t end) {
    if (end <= begin) return {};
    const uint64_t windowEnd = m_windowBegin + m_windowLength;
    if (begin < m_windowBegin || end > windowEnd) {
        // Refill from `begin`: the whole message and, when it is smaller, the
        // rest of a read-ahead piece. The file's current size bounds the
        // allocation, so a damaged table cannot make it grow.
        const uint64_t length = file.Length();
        if (begin >= length) return {};
        uint64_t want = std::max<uint64_t>(end - begin, m_readAhead);
        // For example, with a 1 MiB read-ahead, message 0..10 KiB and m_readLimit at 600 KiB, want
        // is max(10 KiB, 1 MiB), cut to 600 KiB, then to the file's length.
        if (m_readLimit > begin) want = std::min(want, std::max(end, m_readLimit) - begin);
        want = std::min(want, length - begin);
        // Zeroed first, so if resize throws the window holds no stale extent.
        m_windowLength = 0;
        if (m_window.size() < want) m_window.resize(static_cast<size_t>(want));
        m_windowBegin = begin;
        m_windowLength = file.ReadAt(begin, m_window.data(), static_cast<size_t>(want));
    }
    // If ReadAt returned nothing, begin lies outside the window and no bytes are given. Otherwise
    // the view is cut at the bytes actually read.
    if (begin < m_windowBegin || begin >= m_windowBegin + m_windowLength) return {};
    const uint64_t available = m_windowBegin + m_windowLength - begin;
    return std::string_view(m_window.data() + (begin - m_windowBegin),
                            static_cast<size_t>(std::min(end - begin, available)));
}

void MessageLister::Release() {
    // Swapping with an empty string gives up the capacity, which clear() may keep.
    std::string().swap(m_window);
    m_windowBegin = 0;
    m_windowLength = 0;
    std::string().swap(m_scratch);
    m_own.clear();
    std::vector<std::u16string>().swap(m_attachmentPaths);
}

MessageRow ListMessageRow(const MailboxFile& file, uint64_t index, bool bIsImm) {
    // With readAhead 0, each Read fetches only the message's own extent.
    MessageLister lister(0);
    return lister.Row(file, index, bIsImm);
}

}  // namespace tallow
