// The scan worker: scans every chosen mailbox file in turn, shows each in
// the mailbox tree (its full path, and under it its name with the message
// count) and reports in the output pane. It touches windows and shared state
// only through ScanWorkerHost, whose implementation in the viewer runs each
// call on the UI thread while the worker waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tallow {

class MailboxFile;
class ProgressSink;

class ScanWorkerHost {
  public:
    using Node = std::uintptr_t;  // a tree node; 0 = none

    virtual ~ScanWorkerHost() = default;

    // The busy flag: cleared by Stop, tested once per file.
    virtual bool IsProcessRunning() = 0;
    virtual void ClearProcessRunning() = 0;

    // The chosen files, read by index because the list lives elsewhere.
    virtual std::size_t SelectedFileCount() = 0;
    virtual std::u16string SelectedFile(std::size_t index) = 0;
    virtual void ClearSelectedFiles() = 0;
    virtual void SetCurrentFile(const std::u16string& path) = 0;

    // Increments the mailbox count and returns it (the 1-based number of
    // the mailbox about to be added).
    virtual int NextMailboxNumber() = 0;
    // Makes file the current mailbox and appends its entry to the loaded
    // mailboxes, which own it from then on. Returns the file.
    virtual MailboxFile* RegisterMailbox(std::unique_ptr<MailboxFile> file, const std::u16string& path, bool bIsImm,
                                         bool bHasAttachmentsDir) = 0;
    // Where a scan sends its progress (may be null).
    virtual ProgressSink* Progress() = 0;

    // The mailbox tree. A node is inserted last among the roots, or first
    // under parent; data is the mailbox number.
    virtual Node InsertNode(Node parent, const std::u16string& text, int nImage) = 0;
    virtual void SetNodeData(Node node, std::uint32_t data) = 0;
    virtual void SetNodeCheck(Node node, bool bChecked) = 0;
    virtual void ExpandNode(Node node) = 0;

    // One line in the output pane and the log.
    virtual void AddOutputLine(const std::u16string& line) = 0;
    // Hides the progress bar and sets its position to 0.
    virtual void HideProgress() = 0;
    // The information box owned by the main window.
    virtual void ShowInfoBox(const std::u16string& text) = 0;
};

// Texts of the worker.
inline constexpr char16_t kProcessingFilePrefix[] = u"Processing File: ";
inline constexpr char16_t kScanCompletedText[] =
    u"Scanning process completed for selected file, click on folder to see recovered email items.";
std::u16string TotalEmailsFoundLine(std::uint64_t count);
// After a Stop: the count line of the file the Stop caught, and the last line
// and box of the scan.
inline constexpr char16_t kScanStoppedText[] =
    u"Scanning process stopped: the mailbox tree shows the email items found before the stop.";
std::u16string StoppedEmailsFoundLine(std::uint64_t count);

// Image indexes of the tree's two images.
inline constexpr int kImageFolderWithEnvelope = 0;
inline constexpr int kImagePlainFolder = 1;

// Runs the whole scan; returns 1 when done. Never throws.
unsigned ScanWorker(ScanWorkerHost& host);

}  // namespace tallow
