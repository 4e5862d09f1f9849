// The ".imm" scan: messages follow one another, each with its own
// "MIME-Version: 1.0" line, and the boundary is found from that line.
#include <cstring>
#include <string_view>

#include "scan/BoundaryScan.h"
#include "text/TextCodec.h"

namespace tallow {

namespace {

constexpr std::string_view kMimeVersion = "MIME-Version: 1.0";
constexpr std::string_view kMarker = "[%ImFilePath%]";
constexpr int kHeaderLinesChecked = 10;
constexpr unsigned kCrLfPairsWalked = 10;
// A reference is a Windows path; nothing longer than the longest such path is
// kept, so a message full of markers on one line costs memory in proportion
// to its size, not its square.
constexpr size_t kMaxReferenceLength = 260;

bool StartsWith(const char* bytes, size_t n, std::string_view prefix) {
    return n >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

bool IsHeaderLinePrefix(const char* bytes, size_t n) {
    return StartsWith(bytes, n, "Subject:") || StartsWith(bytes, n, "To:") || StartsWith(bytes, n, "From:");
}

}  // namespace

bool MailboxFile::ScanMimeVersion(const std::u16string& path) {
    m_crlfKnownEnd = 0;
    m_crlfRecentCount = 0;
    m_crlfRecentNext = 0;
    uint64_t matches = 0;
    BoundaryScanner::Run(*this, kMimeVersion, false, [&](uint64_t p) {
        // The first message's own line is no boundary: it starts at 0.
        if (++matches == 1) return;
        m_offsets.push_back(IsHeaderStart(p, path) ? p : FindHeaderStart(p, path));
    });
    return true;
}

bool MailboxFile::IsHeaderStart(uint64_t pos, const std::u16string& path) {
    if (!IsOpen()) {
        // Called on its own: read the file by its path.
        MailboxFile byPath;
        return byPath.Open(path) && byPath.IsHeaderStart(pos, path);
    }
    // Lines end at LF. The first line is the empty rest of the line before
    // "MIME-Version: 1.0" (pos is its LF), the second that line, then eight more.
    // A CR before the LF never affects a prefix test, so bytes are compared as
    // read. Header lines are short: one read usually holds all ten.
    char chunk[4096];
    const char* data = chunk;  // chunk, or the scan's buffer when it holds the bytes
    // Fills data with the (up to) 4096 bytes at position from.
    auto load = [&](uint64_t from) -> size_t {
        const std::string_view held = ScanBytesAt(from);
        if (held.size() >= sizeof chunk) {
            data = held.data();
            return sizeof chunk;
        }
        data = chunk;
        return ReadAt(from, chunk, sizeof chunk);
    };
    uint64_t chunkStart = pos;
    size_t have = load(chunkStart);
    size_t at = 0;  // start of the current line in data
    // Moves the window so that it starts at data[from]; false at the end of the file.
    auto refill = [&](size_t from) {
        if (have < sizeof chunk && from >= have) return false;  // the last read already reached the end
        chunkStart += from;
        have = load(chunkStart);
        at = 0;
        return have > 0;
    };
    for (int line = 0; line < kHeaderLinesChecked; ++line) {
        if (at == have && !refill(at)) return false;
        if (have - at < 8 && have == sizeof chunk && !refill(at))
            return false;  // bring the line's first bytes into one piece
        const char* lineStart = data + at;
        const char* lf = static_cast<const char*>(std::memchr(lineStart, '\n', have - at));
        if (IsHeaderLinePrefix(lineStart, lf ? static_cast<size_t>(lf - lineStart) : have - at)) return true;
        while (!lf) {
            if (!refill(have)) return false;
            lf = static_cast<const char*>(std::memchr(data, '\n', have));
        }
        at = static_cast<size_t>(lf - data) + 1;
    }
    return false;
}

std::string_view MailboxFile::ScanBytesAt(uint64_t pos) const {
    if (!m_scanBytes || pos < m_scanBytesStart || pos - m_scanBytesStart >= m_scanBytesCount) return {};
    const size_t offset = static_cast<size_t>(pos - m_scanBytesStart);
    return {m_scanBytes + offset, m_scanBytesCount - offset};
}

size_t MailboxFile::ReadForCheck(uint64_t pos, char* buffer, size_t n) const {
    const std::string_view held = ScanBytesAt(pos);
    if (held.size() >= n) {
        std::memcpy(buffer, held.data(), n);
        return n;
    }
    return ReadAt(pos, buffer, n);
}

void MailboxFile::RecordCrLfPairsBelow(uint64_t end) {
    // Records the CR positions q < end with an LF at q + 1, keeping the ten
    // nearest to end. Successive candidates only look at what lies between
    // them, mostly still in the scan's buffer, so a whole scan reads the file
    // once more at most.
    char chunk[65536];
    uint64_t q = m_crlfKnownEnd;
    while (q < end) {
        const std::string_view held = ScanBytesAt(q);
        const char* bytes = chunk;
        size_t n = 0;
        if (held.size() >= 2) {
            bytes = held.data();
            n = static_cast<size_t>(std::min<uint64_t>(held.size(), end - q + 1));
        } else {
            n = ReadAt(q, chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, end - q + 1)));
        }
        if (n < 2) break;
        // CR positions tested in this piece: those with their LF inside it.
        const size_t tested = static_cast<size_t>(std::min<uint64_t>(n - 1, end - q));
        const char* from = bytes;
        const char* const last = bytes + tested;
        while (from < last) {
            const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(last - from)));
            if (!cr) break;
            if (cr[1] == '\n') {
                m_crlfRecent[m_crlfRecentNext] = q + static_cast<uint64_t>(cr - bytes);
                m_crlfRecentNext = (m_crlfRecentNext + 1) % kCrLfPairsWalked;
                m_crlfRecentCount = std::min(m_crlfRecentCount + 1, kCrLfPairsWalked);
            }
            from = cr + 1;
        }
        q += tested;
    }
    m_crlfKnownEnd = end;
}

uint64_t MailboxFile::FindHeaderStart(uint64_t pos, const std::u16string& path) {
    if (!IsOpen()) {
        MailboxFile byPath;
        return byPath.Open(path) ? byPath.FindHeaderStart(pos, path) : pos;
    }
    // Walks the CR LF pairs above pos from the nearest up, at most ten, and
    // stops once To, From and Subject lines have all been seen right after a
    // pair. The pairs come from a record kept across candidates, which gives
    // the result of the byte-by-byte backward walk in linear time overall.
    if (pos == 0) return 0;
    if (pos < m_crlfKnownEnd) {
        m_crlfKnownEnd = 0;
        m_crlfRecentCount = 0;
        m_crlfRecentNext = 0;
    }
    RecordCrLfPairsBelow(pos);

    uint64_t result = pos;
    bool to = false, from = false, subject = false;
    for (unsigned i = 0; i < m_crlfRecentCount; ++i) {
        const uint64_t q = m_crlfRecent[(m_crlfRecentNext + kCrLfPairsWalked - 1 - i) % kCrLfPairsWalked];
        result = q;
        const uint64_t s = q + 2;
        char head[8];
        const size_t n = ReadForCheck(s, head, sizeof head);
        if (StartsWith(head, n, "To:")) {
            result = s;
            to = true;
        }
        if (StartsWith(head, n, "From:")) {
            result = s;
            from = true;
        }
        if (StartsWith(head, n, "Subject:")) {
            result = s;
            subject = true;
        }
        if (to && from && subject) break;
    }
    return result;
}

bool MailboxFile::AppendAttachmentReferences(const char* buffer, uint64_t length) {
    return AppendAttachmentReferencesTo(buffer, length, m_attachmentPaths);
}

bool AppendAttachmentReferencesTo(const char* buffer, uint64_t length, std::vector<std::u16string>& paths) {
    if (length <= kMarker.size()) return false;
    // The last start position examined is length - 15: a marker that ends
    // with the buffer's last byte is not recognised.
    const uint64_t searchEnd = length - 1;
    bool found = false;
    uint64_t from = 0;
    while (from + kMarker.size() <= searchEnd) {
        const void* hit =
            ::memmem(buffer + from, static_cast<size_t>(searchEnd - from), kMarker.data(), kMarker.size());
        if (!hit) break;
        const uint64_t i = static_cast<uint64_t>(static_cast<const char*>(hit) - buffer);
        found = true;
        const char* const textStart = buffer + i + kMarker.size();
        const uint64_t available = length - (i + kMarker.size());
        const size_t limit = static_cast<size_t>(std::min<uint64_t>(available, kMaxReferenceLength));
        size_t n = 0;
        while (n < limit && textStart[n] != '\r' && textStart[n] != '\n') ++n;
        paths.push_back(text::Cp1252ToUtf16(std::string_view(textStart, n)));
        from = i + 1;
    }
    return found;
}

}  // namespace tallow
