/*
 * Finds one message in a mailbox file and reads it for export. LocateExportMessage takes the
 * message's span from the offset table, skips its leading line break, and reads any "From "
 * separator line in pieces into fromLineRest. ReadExportMessage then loads only the bytes after
 * that line.
 */
#include "export/MessageExport.h"

#include <algorithm>

namespace tallow::exporting {
namespace {

constexpr size_t kHeadPiece = 4096;

}  // namespace

ExportExtent LocateExportMessage(const MailboxFile& file, uint64_t index) {
    ExportExtent extent;
    const std::vector<uint64_t>& offsets = file.m_offsets;
    // Message index runs from offsets[index] to offsets[index+1], so the last valid index is size
    // minus two.
    if (offsets.size() < 2 || index >= offsets.size() - 1) return extent;
    const uint64_t begin = offsets[index];
    const uint64_t end = std::min(offsets[index + 1], file.Length());
    if (end <= begin) return extent;
    extent.begin = begin;
    extent.end = end;

    // Seven bytes hold a CR LF plus "From ". A shorter message reads fewer, and the check below
    // then fails.
    char head[7] = {};
    const size_t got = file.ReadAt(begin, head, static_cast<size_t>(std::min<uint64_t>(sizeof head, end - begin)));
    size_t skip = 0;
    if (got > 0 && head[0] == '\n') skip = 1;
    else if (got > 0 && head[0] == '\r') skip = got > 1 && head[1] == '\n' ? 2 : 1;
    extent.begin = begin + skip;
    if (got < skip + 5 || std::string_view(head + skip, 5) != "From ") return extent;

    // The separator line runs to its line end, read a piece at a time.
    extent.hadFromLine = true;
    uint64_t pos = extent.begin + 5;
    std::string piece(kHeadPiece, '\0');
    while (pos < end) {
        const size_t n = file.ReadAt(pos, piece.data(), static_cast<size_t>(std::min<uint64_t>(kHeadPiece, end - pos)));
        if (n == 0) break;
        const std::string_view text(piece.data(), n);
        const size_t stop = text.find_first_of("\r\n");
        if (stop == std::string_view::npos) {
            extent.fromLineRest.append(text);
            pos += n;
            continue;
        }
        extent.fromLineRest.append(text.substr(0, stop));
        pos += stop + 1;
        if (text[stop] == '\r') {
            char next = 0;
            // A CR at the end of a piece has its LF checked with one more read, so CR LF across a
            // piece boundary is still one line end.
            if (pos < end && file.ReadAt(pos, &next, 1) == 1 && next == '\n') ++pos;
        }
        extent.begin = pos;
        return extent;
    }
    extent.begin = end;  // the whole message is its separator line
    return extent;
}

ExportMessage ReadExportMessage(const MailboxFile& file, uint64_t index) {
    ExportExtent extent = LocateExportMessage(file, index);
    ExportMessage message;
    message.bytes = file.ReadRange(extent.begin, extent.end);
    message.hadFromLine = extent.hadFromLine;
    message.fromLineRest = std::move(extent.fromLineRest);
    return message;
}

}  // namespace tallow::exporting
