#pragma once
// The mailboxes opened last, newest first, at most kMaxRecentFiles, kept in
// the profile. The application menu lists them.
#include <QStringList>

namespace tallow::recent {

constexpr int kMaxRecentFiles = 10;

QStringList List();
// Puts the paths on top in the order given (the first ends up first); a path
// already listed moves up instead of appearing twice.
void Add(const QStringList& paths);
void Remove(const QString& path);

}  // namespace tallow::recent
