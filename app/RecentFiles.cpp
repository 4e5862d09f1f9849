/*
 * Keeps the recent-files list in the profile under one key, newest first and cut to
 * kMaxRecentFiles. Every change reads the stored list fresh through List, edits it and writes it
 * back through Store.
 */
#include "app/RecentFiles.h"

#include "resources/Profile.h"

#include <algorithm>

namespace tallow::recent {

namespace {
const QString kKey = QStringLiteral("RecentFiles");

void Store(QStringList paths) {
    // Every write is trimmed, so the profile never holds more than kMaxRecentFiles entries.
    if (paths.size() > kMaxRecentFiles) paths.resize(kMaxRecentFiles);
    CProfile().setValue(kKey, paths);
}
}  // namespace

QStringList List() {
    QStringList paths = CProfile().value(kKey).toStringList();
    paths.removeAll(QString());
    if (paths.size() > kMaxRecentFiles) paths.resize(kMaxRecentFiles);  // a hand-edited profile
    return paths;
}

void Add(const QStringList& paths) {
    QStringList list = List();
    // A folder search can open thousands of files: only the first ones matter.
    for (qsizetype i = std::min<qsizetype>(paths.size(), kMaxRecentFiles) - 1; i >= 0; --i) {
        if (paths[i].isEmpty()) continue;
        list.removeAll(paths[i]);
        list.prepend(paths[i]);
    }
    Store(list);
}

void Remove(const QString& path) {
    QStringList list = List();
    // The profile is written only when the path was actually listed.
    if (list.removeAll(path) > 0) Store(list);
}

}  // namespace tallow::recent
