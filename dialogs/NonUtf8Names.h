#pragma once
// Refusing file names that are not valid UTF-8 in the viewer: such a name
// shown as text (a bad byte as U+FFFD) would open a look-alike or nothing.
// See host/PathNames.h.

#include <QString>
#include <QStringList>

namespace tallow {

// The sentence shown for one refused name.
QString NonUtf8NameMessage(const QString& shownName);

// The paths a file dialog answered without those that may stand for a name
// that is not valid UTF-8; these go to `refused`.
QStringList WithoutNonUtf8Names(const QStringList& paths, QStringList& refused);

}  // namespace tallow
