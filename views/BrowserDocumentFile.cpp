#include "views/BrowserDocumentFile.h"

#include <QFile>
#include <QSaveFile>

QString WriteBrowserDocumentFile(const QString& mhtPath) {
    QFile in(mhtPath);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = in.readAll();
    in.close();
    const QString outPath = mhtPath.left(mhtPath.size() - 4) + QStringLiteral("-view.mht");
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    if (out.write(raw) != raw.size()) return {};
    return outPath;
}
