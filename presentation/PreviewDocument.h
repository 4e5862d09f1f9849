// Everything the preview shows of one message, from one read and one parse:
// the ".mht" file in the work folder, the header box's texts, the
// attachment strip's items and the document the browser shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/BrowserDocument.h"
#include "presentation/MessageSummary.h"
#include "scan/MailboxFile.h"

namespace tallow {

struct PreviewDocument {
    // False when the work folder could not be used, the ".mht" file could
    // not be created or written, or the preview was stopped: the browser
    // keeps its blank page.
    bool bWritten = false;
    std::u16string strMhtPath;
    MessageSummary summary;  // From, To, Subject, Date for the header box
    // The attachment strip: for a Unix mailbox the names of the listed
    // attachment parts (split at every comma), for an ".imm" mailbox the
    // file names of the message's attachment references.
    std::vector<std::u16string> attachmentItems;
    // The clean multipart/related document (BrowserDocument.h); empty when
    // it was not asked for.
    std::string browserDocument;
};

struct PreviewOptions {
    bool withBrowserDocument = false;
    MarkRanges marks;  // when set, the words of a search are marked in the document
};

// Empties the work folder under tempFolder (empty: the system's), then
// writes message `index` of `file` as "Tmp<hex>.mht" there: without the line
// break it starts with, Unix-mailbox messages with HTML forced when no part
// names a text type. The message is read once and parsed once for the
// summary, the attachment names and the browser document.
// `file.m_attachmentPaths` is empty before and after.
PreviewDocument BuildPreviewDocument(MailboxFile& file, uint64_t index, bool bIsImm, std::u16string_view tempFolder,
                                     const PreviewOptions& options);

}  // namespace tallow
