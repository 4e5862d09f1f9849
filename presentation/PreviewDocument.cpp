#include "presentation/PreviewDocument.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "host/WorkFolder.h"
#include "mime/MimeMessage.h"
#include "mime/RunFlag.h"
#include "presentation/AttachmentNames.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/LineEnds.h"
#include "presentation/MessagePreview.h"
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

// How the message's line ends were made CR LF for the parse, and so which
// readers of the ".mht" file would have read the same bytes. The names are
// read from the file with CR inserted before bare LFs only; the browser's
// document from the file with every line end made CR LF and its "From "
// line skipped (which the parse reads past as a field of its own). Only
// unusual messages (mixed line ends, CR LF only after a 0 byte, no line
// break before a 0 byte, a leading empty line) are read a second time.
struct LineEndFacts {
    bool hadCrLf = false;  // CR LF before the first 0 byte: parsed as it stands
    bool bareLf = false;   // LFs without CR
    bool anyLf = false;
    bool rewritten = false;  // the ".mht" file was rewritten after the summary
    bool stripped = false;   // the parse started after a leading CR LF
};

}  // namespace

PreviewDocument BuildPreviewDocument(MailboxFile& file, uint64_t index, bool bIsImm, std::u16string_view tempFolder,
                                     const PreviewOptions& options) {
    PreviewDocument result;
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

    // The file's bytes, kept only while the parse below reads others.
    std::string fileBytes;
    LineEndFacts facts;
    facts.hadCrLf = HasCrLfBeforeNul(buffer);
    facts.bareLf = CountBareLf(buffer) > 0;
    facts.anyLf = facts.bareLf || buffer.find('\n') != std::string::npos;
    if (!facts.hadCrLf) {
        if (!facts.bareLf) fileBytes = buffer;
        NormalizeLineEnds(buffer);
    }
    // Only a message without any line break (or with its text cut by a 0
    // byte) still lacks CR LF here; its preview file gets the two passes over
    // as many bytes as were written.
    if (!HasCrLfBeforeNul(buffer)) {
        std::string rewritten = buffer.substr(0, std::min(writtenLength, buffer.size()));
        NormalizeLineEnds(rewritten);
        if (!Rewrite(fd, rewritten)) return result;
        fileBytes = std::move(rewritten);
        facts.rewritten = true;
    }
    if (!mht.Close()) return result;

    // The one parse: the summary's bytes, after a leading CR LF.
    std::string_view parsed(buffer);
    if (parsed.size() >= 2 && parsed[0] == '\r' && parsed[1] == '\n') {
        parsed.remove_prefix(2);
        facts.stripped = true;
    }
    mime::CMimeMessage message;
    // The structure only: the document decodes the few parts it shows.
    const int64_t loaded = message.LoadStructure(parsed.data(), parsed.size());
    if (mime::StopRequested()) {
        file.m_attachmentPaths.clear();
        return result;
    }
    result.summary = SummaryOfParsed(message, bIsImm, !file.m_attachmentPaths.empty());

    // What the ".mht" file holds when the parse read other bytes.
    const bool fileIsBuffer = !facts.rewritten && (facts.hadCrLf || facts.bareLf);
    const std::string_view mhtBytes = fileIsBuffer ? std::string_view(buffer) : std::string_view(fileBytes);

    const bool namesShareParse = !facts.stripped && fileIsBuffer;
    file.m_preview = MailboxPreview{};
    file.m_preview.strAttachmentNames =
        namesShareParse ? AttachmentNamesOfParsed(message) : AttachmentNamesOf(std::string(mhtBytes));
    if (bIsImm) {
        for (const std::u16string& path : file.m_attachmentPaths)
            result.attachmentItems.push_back(AttachmentReferenceName(path));
    } else {
        result.attachmentItems = SplitAttachmentNames(file.m_preview.strAttachmentNames);
    }
    file.m_attachmentPaths.clear();

    if (options.withBrowserDocument) {
        const bool mixed = facts.hadCrLf && facts.bareLf;
        const bool crLfAfterNul = !facts.hadCrLf && !facts.bareLf && facts.anyLf;
        const bool documentSharesParse = !facts.stripped && !facts.rewritten && !mixed && !crLfAfterNul;
        std::string document = documentSharesParse
                                   ? BrowserDocumentOfParsed(message, loaded, AfterFromLine(parsed), parsed)
                                   : BuildBrowserDocument(mhtBytes);
        if (mime::StopRequested()) return result;  // a stopped parse gives no document to show
        result.browserDocument =
            options.marks ? MarkBrowserDocument(std::move(document), options.marks) : std::move(document);
    }

    result.bWritten = true;
    result.strMhtPath = mhtPath;
    return result;
}

}  // namespace tallow
