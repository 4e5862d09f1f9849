/*
 * Saves and loads snapshots on the UI thread, each inside a BusyGuard taken with Begin and
 * released when the function returns. Save passes the open mailbox list to SaveSnapshot and
 * reports a failure both through error and as an output line. Load empties the mailbox list and
 * counter, then registers the loaded entries one by one, emitting mailboxLoaded for each before
 * AddMailbox takes it.
 */
#include "session/SnapshotOperation.h"

#include <ctime>

#include "host/Timestamp.h"
#include "scan/PathText.h"
#include "snapshot/SnapshotFile.h"

SnapshotOperation::SnapshotOperation(MailboxSession& session, QObject* parent) : QObject(parent), m_session(session) {}

bool SnapshotOperation::Save(const QString& path, QString& error) {
    MailboxSession& session = m_session;
    // The session is busy only until Save returns.
    const MailboxSession::BusyGuard busy = session.Begin();
    session.SelectOutputTab(0);
    session.AddOutputLine(QStringLiteral(" file is saving for Snapshot.    ") +
                          QString::fromStdU16String(tallow::FormatTimestamp(std::time(nullptr))));
    const tallow::snapshot::SnapshotSaveResult result =
        tallow::snapshot::SaveSnapshot(path.toStdU16String(), session.m_mailboxes);
    // A snapshot that was not written must not look saved.
    if (result.bSaved) return true;
    error = QString::fromStdU16String(result.strError);
    session.AddOutputLine(error);
    return false;
}

SnapshotOperation::LoadEnd SnapshotOperation::Load(const QString& path, QString& error) {
    MailboxSession& session = m_session;
    const MailboxSession::BusyGuard busy = session.Begin();
    // The list is emptied before the snapshot is opened, so a file that cannot be opened still
    // leaves no mailbox open.
    session.m_nMailboxCount = 0;
    session.SelectOutputTab(0);
    session.m_pCurrentMailbox = nullptr;
    session.m_mailboxes.clear();

    tallow::snapshot::SnapshotLoadResult loaded = tallow::snapshot::LoadSnapshot(path.toStdU16String());
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::NotOpened) {
        error = QString::fromStdU16String(loaded.strError);
        return LoadEnd::NotOpened;
    }

    session.AddOutputLine(QStringLiteral("Loading Snapshot. "));
    session.m_mailboxes.reserve(loaded.entries.size());
    for (tallow::MailboxEntry& entry : loaded.entries) {
        // Numbers restart at 1 because the counter was zeroed above; the third entry gets 3.
        const int number = ++session.m_nMailboxCount;
        session.m_strCurrentFile = QString::fromStdU16String(entry.strPath);
        // An entry whose file is missing or not open gets an empty count text.
        const QString countText = entry.pFile && entry.pFile->IsOpen()
                                      ? QString::fromStdU16String(tallow::CountNodeText(
                                            entry.strPath, tallow::MessageCount(entry.pFile->m_offsets)))
                                      : QString();
        // The signal carries copies made above, so the entry can then be moved into the session.
        emit mailboxLoaded(number, session.m_strCurrentFile, countText);
        session.AddMailbox(std::move(entry));
    }
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::Damaged) {
        // The mailboxes before the damage are kept; the rest of the file is not trusted.
        error = QString::fromStdU16String(loaded.strError);
        return LoadEnd::Damaged;
    }
    return LoadEnd::Loaded;
}
