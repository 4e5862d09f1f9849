// The summary of one message for the list and the header box: the first
// To, From, Subject and Date fields as display text and the attachment flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "presentation/MessageBuffer.h"
#include "presentation/MessageSummary.h"

namespace tallow {
namespace mime {
class CMimeBody;
}

// `buffer` holds the message bytes; when they hold no CR LF before their first
// 0 byte they are rewritten with CR LF line ends (NormalizeLineEnds) and the
// caller goes on with the rewritten bytes. For ".imm" mailboxes the flag
// comes from the attachment references found for this message; otherwise
// from the leaf parts of the MIME tree. Folded values keep their CR LF.
MessageSummary ExtractMessageSummary(std::string& buffer, bool bIsImm,
                                     const std::vector<std::u16string>& attachmentPaths);

// The same summary for a Unix-mailbox message, without handing back the
// rewritten bytes: CR LF messages are parsed where they lie, and a bare-LF
// message is rewritten only as far as its header when its top-level type is
// not multipart. `scratch` holds rewritten bytes between calls, so a listing
// allocates once for its largest message.
MessageSummary SummarizeUnixMessage(std::string_view message, std::string& scratch);

// The same summary for a message in a buffer of its own, rewritten in place:
// a huge message costs its own size plus the inserted line-end bytes.
MessageSummary SummarizeUnixMessageInPlace(MessageBuffer& message);

// The summary of bytes that already have their final line ends (the second
// half of ExtractMessageSummary); `hasReferences` gives an ".imm" message's flag.
MessageSummary SummarizeRewrittenMessage(std::string_view bytes, bool bIsImm, bool hasReferences);

// The same summary from a message already parsed (Load or LoadStructure)
// from those rewritten bytes, after their leading CR LF.
MessageSummary SummaryOfParsed(const mime::CMimeBody& message, bool bIsImm, bool hasReferences);

}  // namespace tallow
