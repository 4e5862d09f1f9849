#include "search/SearchableText.h"

#include "mime/MimeMessage.h"
#include "mime/PartRoles.h"
#include "presentation/AttachmentNames.h"
#include "presentation/LineEnds.h"
#include "presentation/SummaryExtractor.h"
#include "search/HtmlText.h"
#include "search/MailDate.h"
#include "search/Utf8Check.h"
#include "text/CharsetConversion.h"
#include "text/TextCodec.h"

namespace tallow::search {
namespace {

// "plain" or "html" and the like: the Content-Type value's subtype, lower
// case, without parameters; "plain" when the part has no Content-Type.
std::string SubType(const mime::CMimeBody& part) {
    const std::string* value = part.FieldValue("Content-Type");
    if (!value) return "plain";
    const size_t slash = value->find('/');
    if (slash == std::string::npos) return {};
    std::string sub;
    for (size_t k = slash + 1; k < value->size() && sub.size() < 16; ++k) {
        const char c = (*value)[k];
        if (c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        sub += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return sub;
}

bool IsUtf8Label(std::string_view charset) {
    if (charset.size() != 5 && charset.size() != 4) return false;
    std::string lower;
    for (const char c : charset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower == "utf-8" || lower == "utf8";
}

// A text part's content read in its declared charset, else by the byte
// rule, as UTF-8. UTF-8 content that is valid stays as it is: converting
// it would give the same text.
std::string PartText(const mime::CMimeBody& part) {
    const std::string_view content = part.ContentView();
    const std::string_view charset = part.FieldParameter("Content-Type", "charset");
    if (IsUtf8Label(charset) && IsValidUtf8(content)) return std::string(content);
    if (!charset.empty()) {
        if (auto converted = text::ConvertFromCharset(content, charset)) return text::Utf16ToUtf8(*converted);
    }
    return text::Utf16ToUtf8(mime::BytesToDisplayText(content));
}

// Parses the message (CR LF line ends made first, as the summary does) and
// adds Cc, the text parts and, for Unix mailboxes, the attachment names.
void CollectParsedText(std::string bytes, bool bIsImm, SearchableMessage& out) {
    if (!HasCrLfBeforeNul(bytes)) NormalizeLineEnds(bytes);
    std::string_view view(bytes);
    if (view.size() >= 2 && view[0] == '\r' && view[1] == '\n') view.remove_prefix(2);

    mime::CMimeMessage message;
    message.Load(view.data(), view.size());
    if (const mime::HeaderField* cc = message.FindField("Cc")) {
        out.recipients += '\n';
        out.recipients += text::Utf16ToUtf8(mime::FieldBytesToDisplayText(cc->value, cc->charset));
    }
    std::vector<const mime::CMimeBody*> leaves;
    message.CollectLeafParts(leaves);
    for (const mime::CMimeBody* part : leaves) {
        if (part->MediaTypeIndex() == mime::kMediaText) {
            const std::string sub = SubType(*part);
            if (sub == "plain") {
                out.body += PartText(*part);
                out.body += '\n';
            } else if (sub == "html") {
                out.body += HtmlToText(PartText(*part));
                out.body += '\n';
            }
            continue;
        }
        if (bIsImm || !mime::IsListedAttachment(*part)) continue;  // ".imm" attachments are the referenced files
        const mime::ParameterText name = part->AttachmentName();
        out.attachmentNames += text::Utf16ToUtf8(mime::FieldBytesToDisplayText(name.bytes, name.charset));
        out.attachmentNames += '\n';
    }
}

}  // namespace

SearchableMessage ReadSearchableMessage(MailboxFile& file, uint64_t index, bool bIsImm, MessageLister& lister) {
    SearchableMessage out;
    out.item = index;
    if (index < file.m_offsets.size()) out.offset = file.m_offsets[index];
    out.summary = lister.Row(file, index, bIsImm).summary;
    out.recipients = text::Utf16ToUtf8(out.summary.To);
    out.date = ParseMailDate(std::u16string_view(out.summary.Date));

    std::string bytes = ReadMessageBytes(file, index);
    if (bIsImm) {
        file.m_attachmentPaths.clear();
        file.AppendAttachmentReferences(bytes.data(), bytes.size());
        for (const std::u16string& path : file.m_attachmentPaths) {
            out.attachmentNames += text::Utf16ToUtf8(AttachmentReferenceName(path));
            out.attachmentNames += '\n';
        }
        file.m_attachmentPaths.clear();
    }
    CollectParsedText(std::move(bytes), bIsImm, out);
    return out;
}

SearchableMessage SearchableMessageOf(std::string_view bytes) {
    SearchableMessage out;
    std::string scratch;
    out.summary = SummarizeUnixMessage(bytes, scratch);
    out.recipients = text::Utf16ToUtf8(out.summary.To);
    out.date = ParseMailDate(std::u16string_view(out.summary.Date));
    CollectParsedText(std::string(bytes), false, out);
    return out;
}

}  // namespace tallow::search
