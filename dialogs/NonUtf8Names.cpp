/*
 * Builds the refusal sentence and splits a dialog's paths by MayNameANonUtf8File. Both lists keep
 * the input order, and each path lands in exactly one of them.
 */
#include "dialogs/NonUtf8Names.h"

#include "host/PathNames.h"

namespace tallow {

QString NonUtf8NameMessage(const QString& shownName) {
    return QStringLiteral("The file name \"%1\" is not valid UTF-8; the file was not opened.").arg(shownName);
}

QStringList WithoutNonUtf8Names(const QStringList& paths, QStringList& refused) {
    QStringList kept;
    for (const QString& path : paths) (MayNameANonUtf8File(path.toStdU16String()) ? refused : kept) << path;
    return kept;
}

}  // namespace tallow
