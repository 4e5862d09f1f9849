#include "presentation/MessagePreview.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "host/WorkFolder.h"
#include "mime/RunFlag.h"
#include "presentation/AttachmentNames.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/SummaryExtractor.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

// Creates the file, which must not exist yet; a link planted in its place is
// neither followed nor replaced. -1 on failure.
int CreateNewFile(const std::u16string& path) {
    return ::open(text::Utf16ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Makes bytes the whole content of the open file; false on any failure.
bool Rewrite(int fd, std::string_view bytes) {
    if (::ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser() { Close(); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    bool Close() {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

}  // namespace

std::string ReadPreviewBytes(const MailboxFile& file, uint64_t index) {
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
    return file.ReadRange(begin + std::min(skip, end - begin), end);
}

PreviewResult RenderMessagePreview(MailboxFile& file, uint64_t index, bool bIsImm,
                                   std::u16string_view tempFolder) {
    PreviewResult result;
    const mime::RunFlagScope stoppable(file.m_bRun);  // Stop ends the parse of a large message
    file.m_attachmentPaths.clear();

    const std::u16string folder = GetTempWorkFolder(tempFolder);
    if (folder.empty()) return result;
    DeleteFolderContents(folder);

    const std::u16string tmpName = MakeTempFileName(folder);
    if (tmpName.empty()) return result;
    ::unlink(text::Utf16ToUtf8(tmpName).c_str());
    const std::u16string mhtPath = ReplaceTempExtension(tmpName, u".mht");

    // Another user may not plant the file or a link in its place: the name
    // must be new.
    const int fd = CreateNewFile(mhtPath);
    if (fd < 0) return result;
    FileCloser mht(fd);

    std::string buffer;
    try {
        buffer = ReadPreviewBytes(file, index);
    } catch (const std::bad_alloc&) {
        return result;  // the empty ".mht" stays, as on a failed allocation
    }
    // A stopped preview ends between its steps too: each is a pass over the
    // whole message. The worker shows nothing of it.
    if (mime::StopRequested()) return result;
    if (!bIsImm) ForceHtmlContentType(buffer);
    if (!Rewrite(fd, buffer)) return result;
    const size_t writtenLength = buffer.size();

    if (bIsImm) file.AppendAttachmentReferences(buffer.data(), buffer.size());
    result.summary = ExtractMessageSummary(buffer, bIsImm, file.m_attachmentPaths);
    if (mime::StopRequested()) {
        file.m_attachmentPaths.clear();
        return result;
    }

    // Only a message without any line break (or with its text cut by a 0
    // byte) still lacks CR LF here; its preview file gets the two passes over
    // as many bytes as were written.
    if (!HasCrLfBeforeNul(buffer)) {
        std::string rewritten = buffer.substr(0, std::min(writtenLength, buffer.size()));
        NormalizeLineEnds(rewritten);
        if (!Rewrite(fd, rewritten)) return result;
    }
    if (!mht.Close()) return result;
    buffer.clear();
    buffer.shrink_to_fit();

    if (mime::StopRequested()) {
        file.m_attachmentPaths.clear();
        return result;
    }
    const MailboxPreview& names = CollectAttachmentNames(file, mhtPath);
    if (bIsImm) {
        for (const std::u16string& path : file.m_attachmentPaths)
            result.attachmentItems.push_back(AttachmentReferenceName(path));
    } else {
        result.attachmentItems = SplitAttachmentNames(names.strAttachmentNames);
    }
    file.m_attachmentPaths.clear();

    result.bWritten = true;
    result.strMhtPath = mhtPath;
    return result;
}

}  // namespace tallow
