#pragma once
// The preview worker: renders the message of the clicked row into the header
// viewer and its browser.

#include <QString>

#include <cstdint>

class CMainFrame;
namespace tallow {
class MailboxFile;
}

// What the worker previews, read on the UI thread before it starts.
struct PreviewRequest {
    bool validRow = false;
    uint64_t index = 0;  // the message of the row
    tallow::MailboxFile* mailbox = nullptr;
    bool isImm = false;
    QString tempFolder;
    QString searchQuery;  // the words to mark, when the list shows search results
};

// UI thread: reads the request from the frame, empties the mailbox's
// attachment references, shows the blank page and brings the "File Viewer"
// tab to the front.
PreviewRequest PreparePreview(CMainFrame& frame);

// The worker's procedure: builds the preview off the UI thread and hands it
// over in one blocking call; ends the busy state and returns 1.
int ShowMessagePreviewThread(CMainFrame& frame, const PreviewRequest& request);

// Prepares the request and starts the worker on a detached thread. The
// caller has set the busy flag and stored the row in m_nPreviewItem.
void StartPreviewWorker(CMainFrame& frame);
