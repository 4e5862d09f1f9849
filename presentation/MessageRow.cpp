#include "presentation/MessageRow.h"

#include <algorithm>

#include "mime/RunFlag.h"
#include "presentation/RawScanners.h"
#include "presentation/SummaryExtractor.h"

namespace tallow {

std::string ReadMessageBytes(const MailboxFile& file, uint64_t index) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    if (offsets.size() < 2 || index >= offsets.size() - 1) return {};
    return file.ReadRange(offsets[index], offsets[index + 1]);
}

MessageRow MessageLister::Row(MailboxFile& file, uint64_t index, bool bIsImm) {
    const mime::RunFlagScope stoppable(file.m_bRun);  // Stop ends the parse of a large message
    MessageRow row;
    row.item = index;
    if (bIsImm) {
        // The raw scanners read the rewritten bytes that the summary hands back.
        std::string buffer = ReadMessageBytes(file, index);
        file.AppendAttachmentReferences(buffer.data(), buffer.size());
        row.summary = ExtractMessageSummary(buffer, true, file.m_attachmentPaths);
        MessageSummary& s = row.summary;
        if (s.From.empty()) s.From = ScanRawFrom(buffer);
        if (s.Subject.empty()) s.Subject = ScanRawSubject(buffer);
        if (s.To.empty()) s.To = ScanRawTo(buffer);
        file.m_attachmentPaths.clear();
        return row;
    }

    const std::vector<uint64_t>& offsets = file.m_offsets;
    std::string_view bytes;
    if (offsets.size() >= 2 && index < offsets.size() - 1) bytes = Read(file, offsets[index], offsets[index + 1]);
    row.summary = SummarizeUnixMessage(bytes, m_scratch);
    return row;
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
        const uint64_t want = std::min(std::max<uint64_t>(end - begin, m_readAhead), length - begin);
        if (m_window.size() < want) m_window.resize(static_cast<size_t>(want));
        m_windowBegin = begin;
        m_windowLength = file.ReadAt(begin, m_window.data(), static_cast<size_t>(want));
    }
    if (begin < m_windowBegin || begin >= m_windowBegin + m_windowLength) return {};
    const uint64_t available = m_windowBegin + m_windowLength - begin;
    return std::string_view(m_window.data() + (begin - m_windowBegin),
                            static_cast<size_t>(std::min(end - begin, available)));
}

MessageRow ListMessageRow(MailboxFile& file, uint64_t index, bool bIsImm) {
    MessageLister lister(0);
    return lister.Row(file, index, bIsImm);
}

}  // namespace tallow
