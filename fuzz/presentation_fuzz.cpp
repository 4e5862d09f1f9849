// A whole mailbox of arbitrary bytes through the reading path the viewer
// takes: the scan, a list row for every message (summary, ".imm" references
// and raw-scanner fallbacks), the preview of one message written as a ".mht"
// file, and the clean document the browser is given for it.
//
// The first input byte chooses the kind of mailbox (bit 0: ".imm") and which
// message is previewed; the rest is the mailbox file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "presentation/BrowserDocument.h"
#include "presentation/MessagePreview.h"
#include "presentation/MessageRow.h"
#include "scan/MailboxFile.h"
#include "text/TextCodec.h"

namespace {

std::string ScratchRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/presentation_fuzz_" + std::to_string(::getpid());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool imm = data[0] & 1;
    const std::string_view mailbox(reinterpret_cast<const char*>(data) + 1, size - 1);

    static const std::string root = [] {
        const std::string r = ScratchRoot();
        ::mkdir(r.c_str(), 0700);
        return r;
    }();
    const std::string mailboxPath = root + (imm ? "/m.imm" : "/m.mbox");
    WriteFile(mailboxPath, mailbox);

    const std::u16string path = tallow::text::Utf8ToUtf16(mailboxPath);
    tallow::MailboxFile file;
    if (!file.Open(path)) std::abort();
    imm ? file.ScanMimeVersion(path) : file.ScanFromLines();
    const uint64_t count = file.m_offsets.empty() ? 0 : file.m_offsets.size() - 1;

    for (uint64_t i = 0; i < count; ++i) {
        const tallow::MessageRow row = tallow::ListMessageRow(file, i, imm);
        if (row.item != i || !file.m_attachmentPaths.empty()) std::abort();
    }

    if (count > 0) {
        const uint64_t index = (data[0] >> 1) % count;
        const tallow::PreviewResult preview =
            tallow::RenderMessagePreview(file, index, imm, tallow::text::Utf8ToUtf16(root));
        if (!file.m_attachmentPaths.empty()) std::abort();
        if (preview.bWritten) {
            const std::string mht = ReadWholeFile(tallow::text::Utf16ToUtf8(preview.strMhtPath));
            (void)tallow::BuildBrowserDocument(mht);
        }
    }
    return 0;
}
