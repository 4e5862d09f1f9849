#pragma once
// The preview worker: renders the message of the clicked row into the header
// viewer and its browser.

class CMainFrame;

// The worker's procedure; ends the busy state and returns 1.
int ShowMessagePreviewThread(CMainFrame& frame);

// Starts the worker on a detached thread. The caller has set the busy flag and
// stored the row in m_nPreviewItem.
void StartPreviewWorker(CMainFrame& frame);
