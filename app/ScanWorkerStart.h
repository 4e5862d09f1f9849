#pragma once
// Open's two halves on the frame: the Select File dialog and the scan worker.

class CMainFrame;

// Shows the Select File dialog modally over the frame. On OK the
// application's m_selectedFiles and m_strTempFolder are filled and the
// result is true; Cancel (or the close box) gives false.
bool RunSelectFilesDialog(CMainFrame& frame);

// Starts the scan worker over the application's m_selectedFiles. The caller
// has set the busy flag, emptied the tree and m_mailboxes and shown the
// progress bar; the worker ends the busy state through the frame's
// worker-finished path.
void StartScanWorker(CMainFrame& frame);
