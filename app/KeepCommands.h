#pragma once
// Getting things out of the viewer: open and save attachments, export the
// selected messages (.eml, mbox, CSV, PDF) and print the shown message. The
// frame wires its context menus and ribbon buttons here; the work itself is
// the export core's, run on a worker with progress and Stop.
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CMainFrame;

namespace tallow::keep {

// Pdf: a file per message (one message: the file the user names); OnePdf:
// the selection as one file.
enum class ExportFormat { Eml, Mbox, Csv, Pdf, OnePdf };

// The attachment strip of the header viewer.
void ShowAttachmentMenu(CMainFrame& frame, int item, const QPoint& globalPos);
void OpenAttachment(CMainFrame& frame, int item);
void SaveAttachmentAs(CMainFrame& frame, int item);
void SaveAttachmentsOfShownMessage(CMainFrame& frame);

// The message list (its selection) and the mailbox tree (a whole mailbox,
// numbered from 1 as the tree's item data).
void ShowMessageListMenu(CMainFrame& frame, const QPoint& globalPos);
void ShowMailboxMenu(CMainFrame& frame, int mailboxNumber, const QPoint& globalPos);
void ExportSelectedMessages(CMainFrame& frame, ExportFormat format);
void SaveAttachmentsOfSelection(CMainFrame& frame);

// The shown message through the print dialog.
void PrintShownMessage(CMainFrame& frame);

// Tests replace how an attachment is opened with the desktop (null: the
// desktop's default application through QDesktopServices).
void SetDesktopOpenerForTests(std::function<bool(const QString&)> opener);

}  // namespace tallow::keep
