#include "presentation/MessageRow.h"

#include "presentation/RawScanners.h"
#include "presentation/SummaryExtractor.h"

namespace tallow {

std::string ReadMessageBytes(const MailboxFile& file, uint64_t index) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    if (offsets.size() < 2 || index >= offsets.size() - 1) return {};
    return file.ReadRange(offsets[index], offsets[index + 1]);
}

MessageRow ListMessageRow(MailboxFile& file, uint64_t index, bool bIsImm) {
    MessageRow row;
    row.item = index;
    std::string buffer = ReadMessageBytes(file, index);
    if (bIsImm) file.AppendAttachmentReferences(buffer.data(), buffer.size());

    row.summary = ExtractMessageSummary(buffer, bIsImm, file.m_attachmentPaths);

    if (bIsImm) {
        MessageSummary& s = row.summary;
        if (s.From.empty()) s.From = ScanRawFrom(buffer);
        if (s.Subject.empty()) s.Subject = ScanRawSubject(buffer);
        if (s.To.empty()) s.To = ScanRawTo(buffer);
        file.m_attachmentPaths.clear();
    }
    return row;
}

}  // namespace tallow
