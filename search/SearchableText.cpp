#include "search/SearchableText.h"

#include "mime/MimeMessage.h"
#include "presentation/AttachmentNames.h"
#include "presentation/LineEnds.h"
#include "presentation/SummaryExtractor.h"
#include "search/HtmlText.h"
#include "search/MailDate.h"
#include "text/CharsetConversion.h"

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

// A text part's content read in its declared charset, else by the byte rule.
std::u16string PartText(const mime::CMimeBody& part) {
    const std::string_view content = part.ContentView();
    const std::string_view charset = part.FieldParameter("Content-Type", "charset");
    if (!charset.empty()) {
        if (auto converted = text::ConvertFromCharset(content, charset)) return std::move(*converted);
    }
    return mime::BytesToDisplayText(content);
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
        out.recipients += u'\n';
        out.recipients += mime::FieldBytesToDisplayText(cc->value, cc->charset);
    }
    std::vector<const mime::CMimeBody*> leaves;
    message.CollectLeafParts(leaves);
    for (const mime::CMimeBody* part : leaves) {
        if (part->MediaTypeIndex() == mime::kMediaText) {
            const std::string sub = SubType(*part);
            if (sub == "plain") {
                out.body += PartText(*part);
                out.body += u'\n';
            } else if (sub == "html") {
                out.body += HtmlToText(PartText(*part));
                out.body += u'\n';
            }
            continue;
        }
        if (bIsImm) continue;  // ".imm" attachments are the referenced files
        const mime::ParameterText name = part->AttachmentName();
        if (name.bytes.empty()) continue;
        out.attachmentNames += mime::FieldBytesToDisplayText(name.bytes, name.charset);
        out.attachmentNames += u'\n';
    }
}

}  // namespace

SearchableMessage ReadSearchableMessage(MailboxFile& file, uint64_t index, bool bIsImm, MessageLister& lister) {
    SearchableMessage out;
    out.item = index;
    if (index < file.m_offsets.size()) out.offset = file.m_offsets[index];
    out.summary = lister.Row(file, index, bIsImm).summary;
    out.recipients = out.summary.To;
    out.date = ParseMailDate(std::u16string_view(out.summary.Date));

    std::string bytes = ReadMessageBytes(file, index);
    if (bIsImm) {
        file.m_attachmentPaths.clear();
        file.AppendAttachmentReferences(bytes.data(), bytes.size());
        for (const std::u16string& path : file.m_attachmentPaths) {
            out.attachmentNames += AttachmentReferenceName(path);
            out.attachmentNames += u'\n';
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
    out.recipients = out.summary.To;
    out.date = ParseMailDate(std::u16string_view(out.summary.Date));
    CollectParsedText(std::string(bytes), false, out);
    return out;
}

}  // namespace tallow::search
