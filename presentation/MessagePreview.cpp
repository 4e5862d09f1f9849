/*
 * Finds where a message's preview bytes lie using the mailbox's offset table, reads them, and
 * renders the preview with default options.
 */
#include "presentation/MessagePreview.h"

#include <algorithm>

namespace tallow {

PreviewByteRange PreviewBytesOf(const MailboxFile& file, uint64_t index) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    if (offsets.size() < 2 || index >= offsets.size() - 1) return {};
    const uint64_t begin = offsets[index];
    const uint64_t end = offsets[index + 1];
    char first = 0;
    uint64_t skip = 0;
    if (file.ReadAt(begin, &first, 1) == 1) {
        if (first == '\n') skip = 1;
        else if (first == '\r') skip = 2;
    }
    if (end <= begin) return {};
    // The skip is clamped to the extent, so begin never passes end. For example, begin 100, end
    // 101 and a leading CR give {101, 101}.
    return {begin + std::min(skip, end - begin), end};
}

std::string ReadPreviewBytes(const MailboxFile& file, uint64_t index) {
    const PreviewByteRange range = PreviewBytesOf(file, index);
    if (range.end <= range.begin) return {};
    return file.ReadRange(range.begin, range.end);
}

PreviewResult RenderMessagePreview(MailboxFile& file, uint64_t index, bool bIsImm, std::u16string_view tempFolder) {
    return BuildPreviewDocument(file, index, bIsImm, tempFolder, PreviewOptions{});
}

}  // namespace tallow
