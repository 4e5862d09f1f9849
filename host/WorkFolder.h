// The temporary work folder and its files. Every function takes the chosen
// temp root (the application's m_strTempFolder; empty for the system's).
// Paths are UTF-16 text with "/" separators and reach the disk as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

// $TMPDIR when it names a folder, else $XDG_RUNTIME_DIR when it names a
// folder, else "/tmp/"; always ending in "/".
std::u16string SystemTempFolder();

// The work folder's path without touching the disk: the temp root (or the
// system's), a "/" when missing, "TallowMboxViewer/".
std::u16string WorkFolderPath(std::u16string_view tempFolder);

// Creates the work folder (mode 0700) when missing and returns its path,
// ending in "/". Empty when it cannot be used: it could not be created, or it
// exists but is a symbolic link, no folder, owned by another user, or
// writable by its group or by others.
std::u16string GetTempWorkFolder(std::u16string_view tempFolder);

// The subfolder of the work folder that holds attachments opened with the
// desktop's applications: they may still be reading them, so it outlives
// the previews and goes only with the work folder.
inline constexpr char kOpenedAttachmentsFolderName[] = "Opened attachments";

// Deletes every file and subfolder below folder, except a subfolder named
// kOpenedAttachmentsFolderName; the folder itself stays. Symbolic links are
// removed, never followed. Errors are ignored.
void DeleteFolderContents(std::u16string_view folder);

// Empties and removes the work folder, opened attachments included.
void RemoveTempWorkFolder(std::u16string_view tempFolder);

// Creates a new empty file "Tmp" + 1-4 upper-case hex digits + ".tmp" in
// folder, exclusively, and returns its path; empty on failure.
std::u16string MakeTempFileName(std::u16string_view folder);

// Swaps the ".tmp" that ends the file name for newExtension (".eml", ".mht",
// ".html"); only the name's own extension changes, never a folder in the path.
// A name without ".tmp" gets newExtension appended.
std::u16string ReplaceTempExtension(std::u16string_view path, std::u16string_view newExtension);

// Writes an empty UTF-16 HTML page into the work folder and returns its path;
// empty when the work folder cannot be used or no name could be made.
std::u16string CreateBlankPreviewPage(std::u16string_view tempFolder);

}  // namespace tallow
