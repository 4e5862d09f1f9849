#include "presentation/MessagePreview.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "app/core/WorkFolder.h"
#include "presentation/AttachmentNames.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/SummaryExtractor.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

// Creates (truncating) and fills the file; false on any failure.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes) {
    const int fd = ::open(text::Utf16ToUtf8(path).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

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
    file.m_attachmentPaths.clear();

    const std::u16string folder = GetTempWorkFolder(tempFolder);
    if (folder.empty()) return result;
    DeleteFolderContents(folder);

    const std::u16string tmpName = MakeTempFileName(folder);
    if (tmpName.empty()) return result;
    ::unlink(text::Utf16ToUtf8(tmpName).c_str());
    const std::u16string mhtPath = ReplaceTempExtension(tmpName, u".mht");

    std::string buffer;
    try {
        buffer = ReadPreviewBytes(file, index);
    } catch (const std::bad_alloc&) {
        WriteWholeFile(mhtPath, {});  // the empty ".mht" stays, as on a failed allocation
        return result;
    }
    if (!bIsImm) ForceHtmlContentType(buffer);
    if (!WriteWholeFile(mhtPath, buffer)) return result;
    const size_t writtenLength = buffer.size();

    if (bIsImm) file.AppendAttachmentReferences(buffer.data(), buffer.size());
    result.summary = ExtractMessageSummary(buffer, bIsImm, file.m_attachmentPaths);

    // Only a message without any line break (or with its text cut by a 0
    // byte) still lacks CR LF here; its preview file gets the two passes over
    // as many bytes as were written.
    if (!HasCrLfBeforeNul(buffer)) {
        std::string rewritten = buffer.substr(0, std::min(writtenLength, buffer.size()));
        NormalizeLineEnds(rewritten);
        if (!WriteWholeFile(mhtPath, rewritten)) return result;
    }
    buffer.clear();
    buffer.shrink_to_fit();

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
