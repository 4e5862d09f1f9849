#include "session/BrowserDocumentFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "mime/RunFlag.h"
#include "presentation/BrowserDocument.h"

namespace {

// Writes bytes to a file that must be new: a file or link planted under its
// name in the meantime is neither followed nor written through.
bool WriteNewFile(const QByteArray& path, const std::string& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else ok = false;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.constData());
    return ok;
}

}  // namespace

QString WriteBrowserDocumentFile(const QString& mhtPath) { return WriteMarkedBrowserDocumentFile(mhtPath, {}); }

QString WriteMarkedBrowserDocumentFile(const QString& mhtPath, const tallow::MarkRanges& marks) {
    const QString outPath = mhtPath.left(mhtPath.size() - 4) + QStringLiteral("-view.mht");
    const QByteArray outName = QFile::encodeName(outPath);
    const QFileInfo source(mhtPath);
    if (!source.exists()) return {};
    // Only a regular file of our own making counts as done; a link does not.
    struct stat done {};
    if (::lstat(outName.constData(), &done) == 0) {
        if (!marks && S_ISREG(done.st_mode) && QFileInfo(outPath).lastModified() >= source.lastModified())
            return outPath;
        if (::unlink(outName.constData()) != 0) return {};
    }

    QFile in(mhtPath);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = in.readAll();
    in.close();
    const std::string_view bytes(raw.constData(), static_cast<size_t>(raw.size()));
    const std::string document = marks ? tallow::BuildMarkedDocument(bytes, marks) : tallow::BuildBrowserDocument(bytes);
    if (tallow::mime::StopRequested()) return {};  // a stopped parse gives no document to show
    // Beside the message file, so it leaves with the work folder's next emptying.
    if (!WriteNewFile(outName, document)) return {};
    return outPath;
}
