/*
 * Keeps one profile value per dialog, holding its last folder. Get drops a stored folder that is
 * no longer a directory, and Remember ignores an empty choice, so a cancelled dialog keeps its old
 * folder.
 */
#include "dialogs/LastFolders.h"

#include "resources/Profile.h"

#include <QFileInfo>

namespace tallow::lastfolder {

namespace {
// Example: "open-files/Open" becomes the key "LastFolders/open-files_Open".
QString Key(const QString& dialog) {
    // Slashes would make sub-groups; keep one flat group of dialogs.
    return QStringLiteral("LastFolders/") + QString(dialog).replace(QLatin1Char('/'), QLatin1Char('_'));
}
}  // namespace

QString Get(const QString& dialog) {
    const QString folder = CProfile().value(Key(dialog)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Remember(const QString& dialog, const QString& chosen, bool isFolder) {
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    CProfile().setValue(Key(dialog), isFolder ? info.absoluteFilePath() : info.absolutePath());
}

}  // namespace tallow::lastfolder
