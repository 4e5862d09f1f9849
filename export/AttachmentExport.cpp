/*
 * Reads the attachments of one message and writes them as files into a folder. For an ".imm" entry
 * the attachments come from reference lines in the message's preview bytes and name files in the
 * folder AttachmentsFolderOf gives; those are copied in 1 MiB pieces. For other entries the
 * decoded parts of the parsed message are held in memory and written in one call. Both paths
 * create the target with CreateUniqueFile and, when writing fails, remove the file and release its
 * name in the optional TakenNames record. WriteAttachmentTo builds on SaveAttachment, saving
 * beside the chosen path and then renaming over it.
 */
#include "export/AttachmentExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/OutputFile.h"
#include "export/SafeFileName.h"
#include "presentation/AttachmentNames.h"
#include "presentation/MessagePreview.h"
#include "presentation/ParseReadyMessage.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::exporting {
namespace {

// A reused read buffer whose capacity grew past 64 MiB is released after the message instead of
// being kept for the next one.
constexpr size_t kKeptBufferBytes = size_t{64} << 20;

// A file that failed is removed, and its name is free again.
void RemovePartialFile(const std::string& path, std::string_view safeName, TakenNames* taken) {
    ::unlink(path.c_str());
    // A name is released only when the caller passed a record. The unlink result is not checked,
    // because the write error is what gets reported.
    if (taken) taken->Forget(safeName);
}

// Success needs both the write and the close. The result carries either the path and byte count,
// or an error text with an empty file.
SavedAttachment SaveBytes(const std::u16string& name, std::string_view content, const std::string& folder,
                          TakenNames* taken) {
    SavedAttachment saved;
    saved.name = name;
    OutputFile out;
    const std::string safeName = SafeFileName(name);
    // An empty path means no file was created. The call has left its reason in saved.error, so
    // saved is returned as it is.
    const std::string path = CreateUniqueFile(folder, safeName, out, saved.error, taken);
    if (path.empty()) return saved;
    // Close is reached only after a successful write, because of the short-circuit. Either failure
    // takes its text from out.
    if (!out.WriteThrough(content) || !out.Close()) {
        saved.error = out.ErrorText();
        RemovePartialFile(path, safeName, taken);  // a partial file is no attachment
        return saved;
    }
    saved.file = path;
    saved.bytes = content.size();
    return saved;
}

// Copies a referenced file of the "Attachments" folder in pieces.
SavedAttachment CopyReferencedFile(const std::u16string& name, const std::u16string& source, const std::string& folder,
                                   TakenNames* taken) {
    SavedAttachment saved;
    saved.name = name;
    // The source is opened before any output exists, so a missing source creates no file.
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int in = ::open(text::Utf16ToUtf8(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        saved.error = std::string("not found in the Attachments folder: ") + std::strerror(errno);
        return saved;
    }
    OutputFile out;
    const std::string safeName = SafeFileName(name);
    const std::string path = CreateUniqueFile(folder, safeName, out, saved.error, taken);
    if (path.empty()) {
        ::close(in);
        return saved;
    }
    std::string buffer(size_t{1} << 20, '\0');
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than treated as an error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            saved.error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // The loop stops at the first failed Write.
        if (!out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
        total += static_cast<uint64_t>(n);
    }
    ::close(in);
    // Close runs even after a read error, so the output is closed before it is removed. Its error
    // replaces saved.error only when nothing failed earlier, which keeps the first reason.
    if (!out.Close() && ok) {
        saved.error = out.ErrorText();
        ok = false;
    }
    if (!ok) {
        RemovePartialFile(path, safeName, taken);
        return saved;
    }
    saved.file = path;
    saved.bytes = total;
    return saved;
}

}  // namespace

// A buffer that lives only for this call, so no memory is kept between messages.
std::vector<MessageAttachment> ReadMessageAttachments(const MailboxEntry& entry, uint64_t index) {
    std::string buffer;
    return ReadMessageAttachments(entry, index, buffer);
}

std::vector<MessageAttachment> ReadMessageAttachments(const MailboxEntry& entry, uint64_t index, std::string& buffer) {
    std::vector<MessageAttachment> attachments;
    if (entry.bIsImm) {
        const std::string bytes = ReadPreviewBytes(*entry.pFile, index);
        // A MailboxFile used only to parse the reference lines out of these bytes.
        MailboxFile references;  // collects the marker lines only; never opened
        references.AppendAttachmentReferences(bytes.data(), bytes.size());
        const std::u16string folder = AttachmentsFolderOf(entry.strPath);
        for (const std::u16string& reference : references.m_attachmentPaths) {
            MessageAttachment a;
            a.name = AttachmentReferenceName(reference);
            // The folder text and the name are joined as they are. Content stays empty, and
            // stripItems stays 1 even when the name holds commas.
            a.sourcePath = folder + a.name;
            attachments.push_back(std::move(a));
        }
        return attachments;
    }
    for (AttachmentPart& part : AttachmentPartsOfParseReady(ReadMessageForParsing(*entry.pFile, index, buffer))) {
        MessageAttachment a;
        // A strip item for each comma-separated piece: "report, final.pdf" has one comma and fills
        // 2 items.
        a.stripItems = 1 + static_cast<size_t>(std::count(part.name.begin(), part.name.end(), u','));
        a.name = std::move(part.name);
        a.content = std::move(part.content);
        a.contentType = std::move(part.contentType);
        attachments.push_back(std::move(a));
    }
    // One huge message does not keep its memory for the rest of a run.
    if (buffer.capacity() > kKeptBufferBytes) std::string().swap(buffer);
    return attachments;
}

// Walks the attachments as consecutive ranges of items. With stripItems {1, 2, 1}, item 0 maps to
// the first attachment, items 1 and 2 to the second, item 3 to the third, and item 4 to null.
const MessageAttachment* AttachmentAtStripItem(const std::vector<MessageAttachment>& attachments, size_t item) {
    size_t first = 0;
    for (const MessageAttachment& a : attachments) {
        if (item < first + a.stripItems) return &a;
        first += a.stripItems;
    }
    return nullptr;
}

// A non-empty sourcePath selects the copy. Otherwise the in-memory bytes are written, and empty
// content gives an empty file.
SavedAttachment SaveAttachment(const MessageAttachment& attachment, const std::string& folder, TakenNames* taken) {
    if (!attachment.sourcePath.empty())
        return CopyReferencedFile(attachment.name, attachment.sourcePath, folder, taken);
    return SaveBytes(attachment.name, attachment.content, folder, taken);
}

bool WriteAttachmentTo(const MessageAttachment& attachment, const std::string& path, std::string& error) {
    // A new name beside the target, then renamed over it: a failure leaves
    // the old file as it was, and a link at the path is replaced, not followed.
    const size_t slash = path.rfind('/');
    // The folder keeps its trailing slash. A path with no slash means the current directory.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // The file is saved under the attachment's own safe name, not the last part of path, and with
    // no TakenNames record.
    const SavedAttachment saved = SaveAttachment(attachment, folder);
    if (saved.file.empty()) {
        error = saved.error;
        return false;
    }
    // The rename is skipped when the unique name already equals the target. Renaming replaces
    // whatever entry is at path, so a link there is not followed.
    if (saved.file != path && ::rename(saved.file.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(saved.file.c_str());
        return false;
    }
    return true;
}

std::vector<SavedAttachment> SaveMessageAttachments(const MailboxEntry& entry, uint64_t index,
                                                    const std::string& folder) {
    std::vector<SavedAttachment> saved;
    for (const MessageAttachment& attachment : ReadMessageAttachments(entry, index))
        saved.push_back(SaveAttachment(attachment, folder));
    return saved;
}

}  // namespace tallow::exporting
