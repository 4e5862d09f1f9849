/*
 * Reads a message file, turns its bytes into the browser document with BuildBrowserDocument, and
 * writes the result beside the source. An existing output that is no older than the source is
 * returned unchanged.
 */
#include "views/BrowserDocumentFile.h"

#include <QFile>
#include <QFileInfo>

#include <string>

#include "presentation/BrowserDocument.h"

QString WriteBrowserDocumentFile(const QString& mhtPath) {
    // The last four characters are dropped, so "box/msg.mht" gives "box/msg-view.mht".
    const QString outPath = mhtPath.left(mhtPath.size() - 4) + QStringLiteral("-view.mht");
    const QFileInfo source(mhtPath), done(outPath);
    if (!source.exists()) return {};
    if (done.exists() && done.lastModified() >= source.lastModified()) return outPath;

    QFile in(mhtPath);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = in.readAll();
    in.close();
    const std::string document =
        tallow::BuildBrowserDocument(std::string_view(raw.constData(), static_cast<size_t>(raw.size())));
    // Beside the message file, so it leaves with the work folder's next emptying.
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    // A short write removes the file. Otherwise its newer timestamp would pass the check above on
    // the next call, and the cut-off document would be reused.
    if (out.write(document.data(), static_cast<qint64>(document.size())) != static_cast<qint64>(document.size())) {
        out.remove();
        return {};
    }
    return outPath;
}
