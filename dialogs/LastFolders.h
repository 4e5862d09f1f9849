#pragma once
// The folder each file dialog showed last, kept in the profile, so a dialog
// opens where the user left it instead of in the current directory. A dialog
// is named by its kind and caption ("open-files/Open", "save-file/Save As").
#include <QString>

namespace tallow::lastfolder {

// "" when the dialog was never used or its folder is gone.
QString Get(const QString& dialog);
// chosen is the picked file (its folder is kept) or, with isFolder, the folder.
void Remember(const QString& dialog, const QString& chosen, bool isFolder = false);

}  // namespace tallow::lastfolder
