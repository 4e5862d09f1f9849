#include "scan/ScanWorker.h"

#include "scan/MailboxFile.h"
#include "scan/PathText.h"

namespace tallow {

std::u16string TotalEmailsFoundLine(std::uint64_t count) {
    return u"Total number of emails found: (" + DecimalText(count) + u")";
}

std::u16string StoppedEmailsFoundLine(std::uint64_t count) {
    return u"Scanning stopped: number of emails found before the stop: (" + DecimalText(count) + u")";
}

namespace {

void ScanOneFile(ScanWorkerHost& host, const std::u16string& path) {
    host.SetCurrentFile(path);
    const int number = host.NextMailboxNumber();

    const ScanWorkerHost::Node fileNode = host.InsertNode(0, path, kImagePlainFolder);
    host.SetNodeData(fileNode, static_cast<std::uint32_t>(number));
    host.SetNodeCheck(fileNode, true);

    auto file = std::make_unique<MailboxFile>();
    file->m_hOwner = host.Progress();
    const bool bIsImm = IsImmPath(path);
    bool bHasAttachmentsDir = false;
    if (bIsImm) {
        file->m_strAttachmentsFolder = AttachmentsFolderOf(path);
        bHasAttachmentsDir = FolderExists(file->m_strAttachmentsFolder);
    }
    // The entry is registered before the file is opened, so a file that
    // cannot be opened still has its entry (with an empty table).
    MailboxFile* mailbox = host.RegisterMailbox(std::move(file), path, bIsImm, bHasAttachmentsDir);
    if (!mailbox) return;
    // A Stop that came after this file's busy-flag test but before the file
    // was current found no run flag to clear; clear it now so the scan ends
    // at once with a partial count instead of reading the whole file.
    if (!host.IsProcessRunning()) mailbox->m_bRun = 0;
    if (!mailbox->Open(path)) return;

    host.AddOutputLine(kProcessingFilePrefix + path);
    if (bIsImm) mailbox->ScanMimeVersion(path);
    else mailbox->ScanFromLines();

    const std::uint64_t count = MessageCount(mailbox->m_offsets);
    // A Stop during this file leaves a partial table: its count says so.
    const bool stopped = mailbox->m_bRun.load() == 0 || !host.IsProcessRunning();
    host.AddOutputLine(stopped ? StoppedEmailsFoundLine(count) : TotalEmailsFoundLine(count));
    const ScanWorkerHost::Node countNode =
        host.InsertNode(fileNode, CountNodeText(path, count), kImageFolderWithEnvelope);
    host.SetNodeData(countNode, static_cast<std::uint32_t>(number));
    host.SetNodeCheck(countNode, true);
    host.ExpandNode(fileNode);
}

}  // namespace

unsigned ScanWorker(ScanWorkerHost& host) {
    // The list is read by index each time: it is only ever emptied here.
    for (std::size_t i = 0; i < host.SelectedFileCount(); ++i) {
        if (!host.IsProcessRunning()) break;  // Stop: skip the rest
        ScanOneFile(host, host.SelectedFile(i));
    }
    const bool stopped = !host.IsProcessRunning();
    host.ClearSelectedFiles();
    host.HideProgress();
    host.ClearProcessRunning();
    const char16_t* last = stopped ? kScanStoppedText : kScanCompletedText;
    host.AddOutputLine(last);
    host.ShowInfoBox(last);
    return 1;
}

}  // namespace tallow
