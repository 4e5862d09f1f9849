#pragma once
// Open's two halves on the frame: the Select File dialog and the scan worker.

class CMainFrame;

#include "session/MailboxSession.h"

// Shows the Select File dialog modally over the frame. On OK the session's
// m_selectedFiles and m_strTempFolder are filled and the result is true;
// Cancel (or the close box) gives false.
bool RunSelectFilesDialog(CMainFrame& frame);

// Starts the scan worker over the session's m_selectedFiles. The caller has
// emptied the tree and the mailboxes and shown the progress bar; the busy
// state ends once the worker has ended.
void StartScanWorker(CMainFrame& frame, MailboxSession::BusyGuard busy);
