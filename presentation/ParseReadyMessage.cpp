#include "presentation/ParseReadyMessage.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/MessagePreview.h"

namespace tallow {
namespace {

constexpr size_t kPieceBytes = size_t{64} << 10;  // stays in the processor's cache

// The preview's own steps: the bytes as read, the forced type, and a CR
// before every bare LF unless the message already holds a CR LF pair.
std::string_view ReadAndConvert(const MailboxFile& file, uint64_t begin, uint64_t end, std::string& buffer) {
    buffer.resize(static_cast<size_t>(end - begin));
    buffer.resize(file.ReadAt(begin, buffer.data(), buffer.size()));
    ForceHtmlContentType(buffer);
    if (!HasCrLfBeforeNul(buffer)) InsertCrBeforeBareLf(buffer);
    return buffer;
}

// Makes room for `size` bytes; growing fills the new bytes, so it grows by
// at least half again and is rarely done.
void MakeRoom(std::string& buffer, size_t size) {
    if (buffer.size() < size) buffer.resize(std::max(size, buffer.size() + buffer.size() / 2));
}

}  // namespace

std::string_view ReadMessageForParsing(const MailboxFile& file, uint64_t index, std::string& buffer) {
    const PreviewByteRange range = PreviewBytesOf(file, index);
    const uint64_t begin = range.begin;
    const uint64_t end = std::min(range.end, file.Length());
    if (end <= begin) return {};
    // Without a CR the forced type cannot apply (it needs a CR LF before
    // "Content-Type:") and there is no CR LF pair: every LF gains a CR.
    const uint64_t length = end - begin;
    MakeRoom(buffer, static_cast<size_t>(length + length / 16 + 64));
    const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    size_t used = 0;
    for (uint64_t at = begin; at < end;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, end - at));
        const size_t got = file.ReadAt(at, piece.get(), want);
        if (std::memchr(piece.get(), '\r', got)) return ReadAndConvert(file, begin, end, buffer);
        MakeRoom(buffer, used + 2 * got + 32);
        used += CopyWithCrBeforeEveryLf(std::string_view(piece.get(), got), buffer.data() + used);
        if (got < want) break;  // the file ends here now
        at += got;
    }
    return std::string_view(buffer.data(), used);
}

}  // namespace tallow
