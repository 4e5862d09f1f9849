// Both boundary scans over arbitrary bytes, written to a mailbox file first.
//
// Beyond "no crash, no hang, no read out of bounds" this is a differential
// test: the fast scans (large buffer, a tiny buffer that splits every window
// across reads, and the fallback) must give the tables and progress values of
// the plain byte-by-byte rules written out below, and the attachment-reference
// finder must give the references a literal search gives.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryFile.h"
#include "scan/MailboxFile.h"
#include "text/TextCodec.h"

namespace {

using tallow::MailboxFile;
using Table = std::vector<uint64_t>;

struct Progress : tallow::ProgressSink {
    std::vector<uint64_t> values;  // resets are recorded as UINT64_MAX
    MailboxFile* stopAt = nullptr;
    size_t stopAfter = 0;
    void ProgressReset(uint64_t wParam, uint64_t lParam) override {
        if (wParam != 0 || lParam != 1000) std::abort();
        values.push_back(UINT64_MAX);
    }
    void ProgressStep(uint64_t wParam) override {
        if (wParam > 1000) std::abort();
        values.push_back(wParam);
        if (stopAt && values.size() == stopAfter) stopAt->m_bRun = 0;
    }
};

bool At(std::string_view bytes, uint64_t p, std::string_view what) {
    return p + what.size() <= bytes.size() && bytes.compare(p, what.size(), what) == 0;
}

std::vector<uint64_t> ReferenceProgress(uint64_t length) {
    std::vector<uint64_t> values = {UINT64_MAX, 0};
    for (uint64_t p = 0; p < length; p += 100) values.push_back(p * 1000 / length);
    values.push_back(1000);
    return values;
}

Table ReferenceFromScan(std::string_view b) {
    Table t;
    for (uint64_t p = 0; p < b.size(); ++p) {
        if (p == 0) t.push_back(0);
        if (p + 6 <= b.size() && (b[p] == '\n' || b[p] == '\r') && At(b, p + 1, "From ")) t.push_back(p);
    }
    t.push_back(b.size());
    return t;
}

bool ReferenceIsHeaderStart(std::string_view b, uint64_t p) {
    // Ten lines from the LF at p; a prefix never holds an LF, so a match lies
    // inside its line.
    uint64_t q = p;
    for (int line = 0; line < 10 && q < b.size(); ++line) {
        if (At(b, q, "Subject:") || At(b, q, "To:") || At(b, q, "From:")) return true;
        const size_t lf = b.find('\n', q);
        if (lf == std::string_view::npos) break;
        q = lf + 1;
    }
    return false;
}

uint64_t ReferenceFindHeaderStart(std::string_view b, uint64_t p) {
    uint64_t result = p;
    if (p == 0) return 0;
    int pairs = 0;
    bool to = false, from = false, subject = false;
    for (uint64_t q = p;;) {
        if (pairs == 10) break;
        --q;
        if (b[q] == '\r' && b[q + 1] == '\n') {
            ++pairs;
            result = q;
            const uint64_t s = q + 2;
            if (At(b, s, "To:")) {
                result = s;
                to = true;
            }
            if (At(b, s, "From:")) {
                result = s;
                from = true;
            }
            if (At(b, s, "Subject:")) {
                result = s;
                subject = true;
            }
            if (to && from && subject) break;
        }
        if (q == 0) break;
    }
    return result;
}

Table ReferenceImmScan(std::string_view b) {
    Table t;
    int matches = 0;
    for (uint64_t p = 0; p < b.size(); ++p) {
        if (p == 0) t.push_back(0);
        if (p + 18 <= b.size() && b[p] == '\n' && At(b, p + 1, "MIME-Version: 1.0")) {
            if (++matches == 1) continue;
            t.push_back(ReferenceIsHeaderStart(b, p) ? p : ReferenceFindHeaderStart(b, p));
        }
    }
    t.push_back(b.size());
    return t;
}

std::vector<std::u16string> ReferenceAttachmentReferences(std::string_view b) {
    std::vector<std::u16string> paths;
    if (b.size() <= 14) return paths;
    for (size_t i = 0; i + 15 <= b.size(); ++i) {
        if (!At(b, i, "[%ImFilePath%]")) continue;
        size_t end = i + 14;
        while (end < b.size() && b[end] != '\r' && b[end] != '\n') ++end;
        // References are Windows paths: only the first 260 characters are kept.
        const size_t n = std::min<size_t>(end - (i + 14), 260);
        paths.push_back(tallow::text::Cp1252ToUtf16(b.substr(i + 14, n)));
    }
    return paths;
}

const MemoryFile& InputFile() {
    static const MemoryFile file("scan_fuzz");
    return file;
}

const std::string& MailboxPath() { return InputFile().Path(); }

void WriteMailbox(std::string_view bytes) { InputFile().Write(bytes); }

struct ScanRun {
    Table table;
    std::vector<uint64_t> progress;
};

enum class Mode { Default, TinyBuffer, Fallback };

ScanRun Scan(bool imm, Mode mode, size_t stopAfter = 0) {
    const std::u16string path = tallow::text::Utf8ToUtf16(MailboxPath());
    MailboxFile file;
    Progress progress;
    file.m_hOwner = &progress;
    if (stopAfter) {
        progress.stopAt = &file;
        progress.stopAfter = stopAfter;
    }
    if (mode == Mode::TinyBuffer) file.SetScanBufferSize(7);
    if (mode == Mode::Fallback) file.ForceScanFallback(true);
    if (!file.Open(path)) std::abort();
    imm ? file.ScanMimeVersion(path) : file.ScanFromLines();
    return {file.m_offsets, progress.values};
}

bool IsPrefix(const Table& part, const Table& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteMailbox(bytes);

    const Table fromTable = ReferenceFromScan(bytes);
    const Table immTable = ReferenceImmScan(bytes);
    const std::vector<uint64_t> progress = ReferenceProgress(size);
    for (Mode mode : {Mode::Default, Mode::TinyBuffer, Mode::Fallback}) {
        const ScanRun from = Scan(false, mode);
        if (from.table != fromTable || from.progress != progress) std::abort();
        const ScanRun imm = Scan(true, mode);
        if (imm.table != immTable || imm.progress != progress) std::abort();
    }

    // A Stop during the scan leaves a prefix of the table, and a stopped scan
    // still ends with the final progress value.
    if (size > 0) {
        const size_t stopAfter = 2 + data[0] % 8;
        for (bool imm : {false, true}) {
            const ScanRun stopped = Scan(imm, Mode::TinyBuffer, stopAfter);
            if (!IsPrefix(stopped.table, imm ? immTable : fromTable) || stopped.progress.back() != 1000) std::abort();
        }
    }

    MailboxFile file;
    const bool found = file.AppendAttachmentReferences(bytes.data(), bytes.size());
    const std::vector<std::u16string> expected = ReferenceAttachmentReferences(bytes);
    if (found != !expected.empty() || file.m_attachmentPaths != expected) std::abort();
    return 0;
}
