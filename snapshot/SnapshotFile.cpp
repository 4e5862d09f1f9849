/*
 * Saves the loaded mailboxes to a snapshot file and loads them back, joining the byte format to
 * the disk. A save first checks that the snapshot is not one of the mailboxes, by device and
 * inode. It then encodes every entry and hands the bytes to WriteFileAtomically. A load reads the
 * whole regular file, decodes it and rebuilds each record with RebuildMailbox. When the decoder
 * stopped early, the load reports Damaged with the byte position and keeps the entries read before
 * it.
 */
#include "snapshot/SnapshotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "scan/PathText.h"
#include "snapshot/AtomicFileWrite.h"
#include "text/TextCodec.h"

namespace tallow::snapshot {

namespace {

std::u16string Quoted(const std::u16string& path) { return u"\"" + path + u"\""; }

std::u16string FromUtf8(const std::string& text) { return text::Utf8ToUtf16(text); }

struct FileBytes {
    std::string bytes;
    std::string error;  // empty when read
};

// The whole of a regular file, as long as it was when opened: a file that
// grows meanwhile cannot make the read go on for ever.
FileBytes ReadRegularFile(const std::string& path) {
    FileBytes result;
    // O_NONBLOCK keeps the open from waiting on a pipe or device; fstat below then refuses
    // anything that is not a regular file, so no read ever blocks on one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.error = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = "Not a regular file";
    } else {
        // The size is taken once from fstat and pread reads at explicit offsets up to it, so bytes
        // appended after the open are never read.
        result.bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < result.bytes.size()) {
            const ssize_t got =
                ::pread(fd, result.bytes.data() + done, result.bytes.size() - done, static_cast<off_t>(done));
            // A read interrupted by a signal is retried at the same offset.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.error = std::strerror(errno);
                break;
            }
            if (got == 0) break;  // the file shrank: what is left reads as past the end
            done += static_cast<size_t>(got);
        }
        // Trims to the bytes actually read; on an error the bytes are kept, but the set error
        // makes LoadSnapshot ignore them.
        result.bytes.resize(done);
    }
    ::close(fd);
    return result;
}

bool IsOneOfTheMailboxes(const std::string& snapshotPath, const std::vector<MailboxEntry>& entries) {
    struct stat snapshot {};
    // stat follows links, so a symbolic link or a second hard link to a mailbox compares equal by
    // st_dev and st_ino below.
    if (::stat(snapshotPath.c_str(), &snapshot) != 0) return false;  // a new file is none of them
    for (const MailboxEntry& entry : entries) {
        struct stat mailbox {};
        // A mailbox path that cannot be stat'ed cannot match and is skipped.
        if (::stat(text::Utf16ToUtf8(entry.strPath).c_str(), &mailbox) == 0 && mailbox.st_dev == snapshot.st_dev &&
            mailbox.st_ino == snapshot.st_ino)
            return true;
    }
    return false;
}

}  // namespace

std::string EncodeMailboxes(const std::vector<MailboxEntry>& entries) {
    // An entry without a file needs an empty table of the same type for the conditional below; the
    // static gives it one that outlives the call.
    static const std::vector<uint64_t> kNoOffsets;
    SnapshotEncoder encoder(static_cast<uint32_t>(entries.size()));
    for (const MailboxEntry& entry : entries) {
        // Flags are written as the entry holds them, although a load derives them again.
        encoder.AddRecord(entry.strPath, entry.bIsImm, entry.bHasAttachmentsDir,
                          entry.pFile ? entry.pFile->m_offsets : kNoOffsets);
    }
    return encoder.TakeBytes();
}

SnapshotSaveResult SaveSnapshot(const std::u16string& snapshotPath, const std::vector<MailboxEntry>& entries) {
    SnapshotSaveResult result;
    const std::string path = text::Utf16ToUtf8(snapshotPath);
    // Mailboxes are only ever read: a snapshot that is one of them (by a
    // link, a second name or the same name) is not written.
    const std::string error = IsOneOfTheMailboxes(path, entries) ? std::string("it is one of the mailboxes being saved")
                                                                 : WriteFileAtomically(path, EncodeMailboxes(entries));
    // WriteFileAtomically and the mailbox check both report success as an empty string.
    result.bSaved = error.empty();
    if (!result.bSaved) {
        result.strReason = u"could not be saved: " + FromUtf8(error);
        result.strError = u"The snapshot " + Quoted(snapshotPath) + u" " + result.strReason + u".";
    }
    return result;
}

MailboxEntry RebuildMailbox(SnapshotRecord&& record) {
    MailboxEntry entry;
    entry.strPath = std::move(record.strPath);
    entry.pFile = std::make_unique<MailboxFile>();
    // The flags come from the path and the disk, not from the record's flag bytes.
    entry.bIsImm = IsImmPath(entry.strPath);
    if (entry.bIsImm) {
        entry.pFile->m_strAttachmentsFolder = AttachmentsFolderOf(entry.strPath);
        entry.bHasAttachmentsDir = FolderExists(entry.pFile->m_strAttachmentsFolder);
    }
    // The table is moved in before Open, and the file is only opened, not scanned.
    entry.pFile->m_offsets = std::move(record.offsets);
    entry.pFile->Open(entry.strPath);
    return entry;
}

SnapshotLoadResult LoadSnapshot(const std::u16string& snapshotPath) {
    SnapshotLoadResult result;
    const FileBytes file = ReadRegularFile(text::Utf16ToUtf8(snapshotPath));
    if (!file.error.empty()) {
        result.status = SnapshotLoadStatus::NotOpened;
        result.strReason = u"could not be opened: " + FromUtf8(file.error);
        result.strError = u"The snapshot " + Quoted(snapshotPath) + u" " + result.strReason + u".";
        return result;
    }

    DecodedSnapshot decoded = DecodeSnapshot(file.bytes);
    result.entries.reserve(decoded.records.size());
    // Records are rebuilt even when damage follows, so the entries before the damage are still
    // returned.
    for (SnapshotRecord& record : decoded.records) result.entries.push_back(RebuildMailbox(std::move(record)));

    if (decoded.damage) {
        result.status = SnapshotLoadStatus::Damaged;
        result.damagePosition = decoded.damage->position;
        result.strReason =
            u"damaged at byte " + DecimalText(decoded.damage->position) + u": " + FromUtf8(decoded.damage->reason);
        result.strError = u"The snapshot " + Quoted(snapshotPath) + u" is " + result.strReason + u".";
    } else {
        result.status = SnapshotLoadStatus::Loaded;
    }
    return result;
}

}  // namespace tallow::snapshot
