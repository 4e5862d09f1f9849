#pragma once
// Full-text search of every open mailbox from the filter field: the indexes
// are built or brought up to date on a worker (progress, Stop), the hits
// replace the message list with a Mailbox column, a click previews the hit
// with the query's words marked, and emptying the field shows the mailbox again.
#include <QString>

class CMainFrame;

namespace tallow::find {

// Enter in the filter field (or its Search button).
void SearchOpenMailboxes(CMainFrame& frame, const QString& query);

// The filter field was emptied: the selected mailbox's rows come back.
void EndSearch(CMainFrame& frame);

// Before a result row is previewed: its mailbox becomes the current one.
// Does nothing when the list shows a mailbox's own rows.
void MakeResultMailboxCurrent(CMainFrame& frame, int row);

}  // namespace tallow::find
