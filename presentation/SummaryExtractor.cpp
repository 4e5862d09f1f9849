#include "presentation/SummaryExtractor.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mime/MimeMessage.h"
#include "presentation/LineEnds.h"

namespace tallow {
namespace {

// A field's decoded value read in the charset its encoded words declare.
std::u16string FieldText(const mime::CMimeHeader& header, std::string_view name) {
    const mime::HeaderField* field = header.FindField(name);
    return field ? mime::FieldBytesToDisplayText(field->value, field->charset) : std::u16string();
}

void FillFields(const mime::CMimeHeader& header, MessageSummary& summary) {
    summary.To = FieldText(header, "To");
    summary.From = FieldText(header, "From");
    summary.Subject = FieldText(header, "Subject");
    summary.Date = FieldText(header, "Date");
}

// The summary of bytes that already have their final line ends, after the
// leading CR LF of a message read from the break before its "From " line.
MessageSummary SummarizeParsed(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\r' && bytes[1] == '\n') bytes.remove_prefix(2);
    // The flag needs the leaf parts' headers, never their decoded content.
    mime::CMimeMessage message;
    message.LoadStructure(bytes.data(), bytes.size());
    return SummaryOfParsed(message, false, false);
}

// Inserting CRs before bare LFs is local: each insertion depends on the byte
// before the LF only. So the rewritten bytes of a prefix are a prefix of the
// rewritten message, and a header that ends inside it parses the same.

// A header that names "multipart" anywhere most likely is one; its whole
// message is rewritten at once instead of parsing the header twice. (Only a
// shortcut: the header parse below decides either way.)
bool MentionsMultipart(std::string_view header) {
    constexpr std::string_view kWord = "ultipart";
    if (header.size() <= kWord.size()) return false;
    const char* bytes = header.data();
    const size_t last = header.size() - kWord.size() - 1;  // the last start with room for the word
    const auto wordAt = [&](size_t p) {
        for (size_t k = 0; k < kWord.size(); ++k)
            if ((bytes[p + 1 + k] | 0x20) != kWord[k]) return false;
        return true;
    };
    size_t p = 0;
#if defined(__SSE2__)
    // Headers run to kilobytes (Received chains, signatures): test 16 bytes
    // at a time for "m" in either case and look closer only at those.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i m = _mm_set1_epi8('m');
    for (; p + 16 <= last + 1; p += 16) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p)), caseBit);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, m)));
        while (mask) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (wordAt(p + k)) return true;
        }
    }
#endif
    for (; p <= last; ++p)
        if ((bytes[p] | 0x20) == 'm' && wordAt(p)) return true;
    return false;
}

}  // namespace

MessageSummary SummarizeUnixMessage(std::string_view message, std::string& scratch) {
    if (HasCrLfBeforeNul(message)) return SummarizeParsed(message);

    // No CR LF: the message is read with CR LF line ends. The header ends at
    // the first empty line at the latest ("\n\n" becomes CR LF CR LF), and
    // that bare LF also means the rewrite is the CR-before-LF pass.
    const size_t blank = message.find("\n\n");
    if (blank != std::string_view::npos && !MentionsMultipart(message.substr(0, blank))) {
        scratch.clear();
        AppendCrBeforeBareLf(message.substr(0, blank + 2), false, scratch);
        std::string_view head(scratch);
        if (head.size() >= 2 && head[0] == '\r' && head[1] == '\n') head.remove_prefix(2);
        mime::CMimeHeader header;
        header.Load(head.data(), head.size());
        if (header.MediaTypeIndex() != mime::kMediaMultipart) {
            // A part that is not multipart is its own only leaf.
            MessageSummary summary;
            FillFields(header, summary);
            summary.hasAttachments = header.IsAttachment() ? 1 : 0;
            return summary;
        }
        AppendCrBeforeBareLf(message.substr(blank + 2), true, scratch);
        return SummarizeParsed(scratch);
    }
    // The same two passes as NormalizeLineEnds, the first as one forward copy.
    scratch.clear();
    if (AppendCrBeforeBareLf(message, false, scratch) == 0) {
        scratch.assign(message);
        AppendLfAfterEveryCr(scratch);
    }
    return SummarizeParsed(scratch);
}

MessageSummary SummarizeUnixMessageInPlace(MessageBuffer& message) {
    if (!HasCrLfBeforeNul(message.view())) NormalizeLineEnds(message);
    return SummarizeParsed(message.view());
}

MessageSummary SummarizeRewrittenMessage(std::string_view bytes, bool bIsImm, bool hasReferences) {
    if (!bIsImm) return SummarizeParsed(bytes);

    // A message read from the line break before its "From " line starts
    // with that break; the parse starts after it.
    if (bytes.size() >= 2 && bytes[0] == '\r' && bytes[1] == '\n') bytes.remove_prefix(2);
    // The flag comes from the references; the top-level header is all
    // that is read, and it is the header the full load would give.
    MessageSummary summary;
    mime::CMimeHeader header;
    header.Load(bytes.data(), bytes.size());
    FillFields(header, summary);
    summary.hasAttachments = hasReferences ? 1 : 0;
    return summary;
}

MessageSummary SummaryOfParsed(const mime::CMimeBody& message, bool bIsImm, bool hasReferences) {
    MessageSummary summary;
    FillFields(message, summary);
    if (bIsImm) {
        summary.hasAttachments = hasReferences ? 1 : 0;
        return summary;
    }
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

MessageSummary ExtractMessageSummary(std::string& buffer, bool bIsImm,
                                     const std::vector<std::u16string>& attachmentPaths) {
    if (!HasCrLfBeforeNul(buffer)) NormalizeLineEnds(buffer);
    return SummarizeRewrittenMessage(buffer, bIsImm, !attachmentPaths.empty());
}

}  // namespace tallow
