// The preview of one message without the browser's document: the ".mht"
// file, the header box's texts and the attachment strip's items
// (`tallow-mbox preview`, printing). The shell shows the blank page before
// calling this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/PreviewDocument.h"
#include "scan/MailboxFile.h"

namespace tallow {

using PreviewResult = PreviewDocument;

// The bytes the preview reads for message `index`: without the line break a
// Unix-mailbox message starts with (LF drops one byte, CR two: with CR-only
// line ends that takes the "F" of "From " too). Empty for an index outside
// the table or a negative extent.
std::string ReadPreviewBytes(const MailboxFile& file, uint64_t index);

// The extent ReadPreviewBytes reads, before it is cut at the file's end;
// empty (begin == end) for an index outside the table or a negative extent.
struct PreviewByteRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};
PreviewByteRange PreviewBytesOf(const MailboxFile& file, uint64_t index);

// BuildPreviewDocument without the browser's document.
PreviewResult RenderMessagePreview(MailboxFile& file, uint64_t index, bool bIsImm, std::u16string_view tempFolder);

}  // namespace tallow
