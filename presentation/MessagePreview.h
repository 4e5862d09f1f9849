// The preview of one message: its bytes written to a ".mht" file in the work
// folder, the header box's texts and the attachment strip's items. The shell
// shows the blank page before calling this and navigates to the ".mht" file
// afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/MessageSummary.h"
#include "scan/MailboxFile.h"

namespace tallow {

struct PreviewResult {
    // False when the work folder could not be used or the ".mht" file could
    // not be created or written: the browser keeps its blank page.
    bool bWritten = false;
    std::u16string strMhtPath;
    MessageSummary summary;  // From, To, Subject, Date for the header box
    // The attachment strip: for a Unix mailbox the names of the non-text
    // attachment parts (split at every comma), for an ".imm" mailbox the
    // file names of the message's attachment references.
    std::vector<std::u16string> attachmentItems;
};

// The bytes the preview reads for message `index`: without the line break a
// Unix-mailbox message starts with (LF drops one byte, CR two: with CR-only
// line ends that takes the "F" of "From " too). Empty for an index outside
// the table or a negative extent.
std::string ReadPreviewBytes(const MailboxFile& file, uint64_t index);

// Empties the work folder under tempFolder (empty: the system's), then writes
// message `index` of `file` as "Tmp<hex>.mht" there: without the line break
// it starts with, Unix-mailbox messages with HTML forced when no part names a
// text type. `file.m_attachmentPaths` is empty before and after.
PreviewResult RenderMessagePreview(MailboxFile& file, uint64_t index, bool bIsImm,
                                   std::u16string_view tempFolder);

}  // namespace tallow
