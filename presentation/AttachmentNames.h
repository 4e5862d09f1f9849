// The attachment names the preview lists under the header box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/MailboxFile.h"

namespace tallow::mime {
class CMimeBody;
}

namespace tallow {

// The comma-separated attachment names (Content-Type "name", else
// Content-Disposition "filename", read in their declared charsets) of the
// non-text leaf parts that are attachments, from a message's bytes (line
// ends are made CR LF first when the bytes hold none); trailing commas are
// cut.
std::u16string AttachmentNamesOf(std::string bytes);

// The same names from a message already parsed with CR LF line ends.
std::u16string AttachmentNamesOfParsed(const mime::CMimeBody& message);

// The parts AttachmentNamesOf names, one per part (a name holding a comma
// stays whole), with their decoded content (base64 and quoted-printable
// undone).
struct AttachmentPart {
    std::u16string name;
    std::string content;
    std::string contentType;  // "type/subtype" as declared, lower case
};
std::vector<AttachmentPart> AttachmentPartsOf(std::string bytes);
// The same from bytes that have CR LF line ends already (as
// ReadMessageForParsing gives them).
std::vector<AttachmentPart> AttachmentPartsOfParseReady(std::string_view bytes);

// Reads the ".mht" file at mhtPath and stores AttachmentNamesOf its bytes in
// file.m_preview (emptied first; left empty when the file cannot be read).
const MailboxPreview& CollectAttachmentNames(MailboxFile& file, const std::u16string& mhtPath);

// The items of the attachment strip for a Unix mailbox: the names split at
// every ",", empty pieces kept; no items for an empty string.
std::vector<std::u16string> SplitAttachmentNames(std::u16string_view names);

// The item for an ".imm" attachment reference (a Windows path): the text
// after its last "\" or "/", the whole path when it has neither.
std::u16string AttachmentReferenceName(std::u16string_view path);

}  // namespace tallow
