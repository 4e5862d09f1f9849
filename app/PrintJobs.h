#pragma once
// A message printed as the preview shows it, under a block with its Subject,
// From, To, Date and attachment names: to a PDF file or to a printer. The
// document is prepared off the UI thread; the page is loaded and printed by
// a hidden browser on the UI thread.
#include <QString>

#include <cstdint>

#include "scan/MailboxEntry.h"

class CMainFrame;

namespace tallow::keep {

// Worker thread. Writes message `item` as the PDF file `pdfPath`: printed
// beside it first and renamed over it when complete. With keepExisting, a
// file already at pdfPath is kept and the PDF gets a numbered name. The
// worker waits for the UI thread to finish printing.
bool PrintMessageToPdf(CMainFrame& frame, const MailboxEntry& entry, uint64_t item, const QString& pdfPath,
                       bool keepExisting, QString& error);

// The private folder where a one-file export prints its messages before
// they are joined: made in the work folder, removed with what it holds.
class PrintedMessagesFolder {
  public:
    explicit PrintedMessagesFolder(const QString& workFolder);
    ~PrintedMessagesFolder();
    PrintedMessagesFolder(const PrintedMessagesFolder&) = delete;
    PrintedMessagesFolder& operator=(const PrintedMessagesFolder&) = delete;

    bool IsValid() const { return !m_path.isEmpty(); }
    // The PDF file of the n-th printed message.
    QString FileFor(size_t n) const;

  private:
    QString m_path;
};

// UI thread. Asks for a printer with the print dialog and prints the message.
void PrintMessageWithDialog(CMainFrame& frame, const MailboxEntry& entry, uint64_t item);

}  // namespace tallow::keep
