// Saving the loaded mailboxes to a snapshot file and loading them back.
//
// These are the window-free halves of the Save Snapshot and Load Snapshot
// commands. What the shell does with the results:
//
// Save: show strError in a message box when bSaved is false. A save never
// touches the current mailbox or any entry.
//
// Load: the entries come back in snapshot order, each with its MailboxFile
// opened (not scanned), its offset table from the snapshot, and the flags
// derived again from the path and the disk (the two flag bytes of the file are
// ignored; for ".imm" paths m_strAttachmentsFolder is set). The shell then,
// for every entry in order: counts it (m_nMailboxCount), sets the
// application's m_strCurrentFile to its path, sets pFile->m_hOwner to the
// frame, inserts the file node (image 0) and, only when pFile->IsOpen(), the
// count node with CountNodeText(path, MessageCount(pFile->m_offsets)); then
// moves the entry into m_mailboxes and makes it the current mailbox. An entry
// whose file did not open keeps its offsets for a later save, but nothing may
// read messages through it (ReadAt on a closed file reads nothing anyway).
// When status is Damaged the entries before the damage are still returned and
// strError says where the file went wrong; when NotOpened there are none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/MailboxEntry.h"
#include "snapshot/SnapshotFormat.h"

namespace tallow::snapshot {

// The extension the file dialogs give a snapshot.
inline constexpr char16_t kSnapshotExtension[] = u"MBOX2PSTKVR";

struct SnapshotSaveResult {
    bool bSaved = false;
    std::u16string strError;   // a sentence naming the snapshot and the reason
    std::u16string strReason;  // the reason alone, for lines that name the file themselves
};

// Writes every entry in order: its path, its two flags, and its file's offset
// table as it stands (a stopped scan's table without its final entry; an
// entry without a file gives an empty table). The write is atomic: the new
// file replaces the old one only once it is complete on the disk, so a
// failed save leaves the previous snapshot as it was.
SnapshotSaveResult SaveSnapshot(const std::u16string& snapshotPath, const std::vector<MailboxEntry>& entries);

// The snapshot bytes for a list of entries, as SaveSnapshot writes them.
std::string EncodeMailboxes(const std::vector<MailboxEntry>& entries);

enum class SnapshotLoadStatus {
    Loaded,     // every record read
    NotOpened,  // the snapshot file could not be opened or read; no entries
    Damaged,    // a count does not fit the file; entries before it are kept
};

struct SnapshotLoadResult {
    SnapshotLoadStatus status = SnapshotLoadStatus::NotOpened;
    std::vector<MailboxEntry> entries;
    std::u16string strError;      // empty when Loaded; names the snapshot (and the byte)
    std::u16string strReason;     // the same without the snapshot's name
    uint64_t damagePosition = 0;  // byte position of the bad count when Damaged
};

// Reads the whole snapshot (a regular file only; never blocks on a pipe or a
// device), decodes it and rebuilds its mailboxes. Time and memory are bounded
// by the size of the snapshot file.
SnapshotLoadResult LoadSnapshot(const std::u16string& snapshotPath);

// One mailbox as a load rebuilds it from its record: flags from the path and
// the disk, the table from the record, the file opened.
MailboxEntry RebuildMailbox(SnapshotRecord&& record);

}  // namespace tallow::snapshot
