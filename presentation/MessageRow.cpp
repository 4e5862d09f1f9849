#include "presentation/MessageRow.h"

#include <algorithm>

#include "presentation/RawScanners.h"
#include "presentation/SummaryExtractor.h"

namespace tallow {

std::string ReadMessageBytes(const MailboxFile& file, uint64_t index) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    if (offsets.size() < 2 || index >= offsets.size() - 1) return {};
    return file.ReadRange(offsets[index], offsets[index + 1]);
}

MessageRow MessageLister::Row(MailboxFile& file, uint64_t index, bool bIsImm) {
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

    // Read into the kept buffer: the extent is clamped to the file's current
    // size first, so a damaged table cannot make it allocate more.
    const std::vector<uint64_t>& offsets = file.m_offsets;
    size_t got = 0;
    if (offsets.size() >= 2 && index < offsets.size() - 1) {
        const uint64_t begin = offsets[index];
        const uint64_t end = std::min(offsets[index + 1], file.Length());
        if (end > begin) {
            const size_t want = static_cast<size_t>(end - begin);
            if (m_raw.size() < want) m_raw.resize(want);
            got = file.ReadAt(begin, m_raw.data(), want);
        }
    }
    row.summary = SummarizeUnixMessage(std::string_view(m_raw.data(), got), m_scratch);
    return row;
}

MessageRow ListMessageRow(MailboxFile& file, uint64_t index, bool bIsImm) {
    MessageLister lister;
    return lister.Row(file, index, bIsImm);
}

}  // namespace tallow
