#include "presentation/SummaryExtractor.h"

#include "mime/MimeMessage.h"
#include "presentation/LineEnds.h"

namespace tallow {
namespace {

std::u16string FieldText(const mime::CMimeHeader& header, std::string_view name) {
    const std::string* value = header.FieldValue(name);
    return value ? mime::BytesToDisplayText(*value) : std::u16string();
}

void FillFields(const mime::CMimeHeader& header, MessageSummary& summary) {
    summary.To = FieldText(header, "To");
    summary.From = FieldText(header, "From");
    summary.Subject = FieldText(header, "Subject");
    summary.Date = FieldText(header, "Date");
}

}  // namespace

MessageSummary ExtractMessageSummary(std::string& buffer, bool bIsImm,
                                     const std::vector<std::u16string>& attachmentPaths) {
    MessageSummary summary;
    if (!HasCrLfBeforeNul(buffer)) NormalizeLineEnds(buffer);

    // A message read from the line break before its "From " line starts
    // with that break; the parse starts after it.
    const bool skipBreak = buffer.size() >= 2 && buffer[0] == '\r' && buffer[1] == '\n';
    const char* data = buffer.data() + (skipBreak ? 2 : 0);
    const uint64_t length = buffer.size() - (skipBreak ? 2 : 0);

    if (bIsImm) {
        // The flag comes from the references; the top-level header is all
        // that is read, and it is the header the full load would give.
        mime::CMimeHeader header;
        header.Load(data, length);
        FillFields(header, summary);
        summary.hasAttachments = attachmentPaths.empty() ? 0 : 1;
        return summary;
    }

    // The flag needs the leaf parts' headers, never their decoded content.
    mime::CMimeMessage message;
    message.LoadStructure(data, length);
    FillFields(message, summary);
    std::vector<const mime::CMimeBody*> leaves;
    message.CollectLeafParts(leaves);
    for (const mime::CMimeBody* part : leaves) {
        if (part->IsAttachment()) {
            summary.hasAttachments = 1;
            break;
        }
    }
    return summary;
}

}  // namespace tallow
