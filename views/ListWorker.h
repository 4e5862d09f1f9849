#pragma once
// The listing worker: fills the message list with the messages of the mailbox
// whose count node was clicked.

class CMainFrame;

// The worker's procedure: 1 when it listed, 0 when the clicked node is not a
// mailbox's count node. Runs on the worker thread; ends the busy state.
int ShowMailboxItemsThread(CMainFrame& frame);

// Starts the worker on a detached thread. The caller has set the busy flag.
void StartListWorker(CMainFrame& frame);
