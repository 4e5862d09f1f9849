#pragma once
// Saving and loading a snapshot of the open mailboxes. Both run on the UI
// thread while the busy state is held (a snapshot holds offsets only, so
// either takes a moment); the tree is reached through mailboxLoaded.
#include <QObject>
#include <QString>

#include "session/MailboxSession.h"

class SnapshotOperation : public QObject {
    Q_OBJECT
  public:
    explicit SnapshotOperation(MailboxSession& session, QObject* parent = nullptr);

    // Writes the open mailboxes to path; false with the reason reported
    // (output line) when it was not written.
    bool Save(const QString& path, QString& error);

    enum class LoadEnd { Loaded, NotOpened, Damaged };
    // Closes the open mailboxes and opens those the snapshot names, in its
    // order; the mailboxes before damage are kept. error names the problem.
    LoadEnd Load(const QString& path, QString& error);

  signals:
    // A mailbox of the loaded snapshot: its number (1-based), its path, and
    // the text of its count node (empty when its file could not be opened).
    void mailboxLoaded(int number, const QString& path, const QString& countText);

  private:
    MailboxSession& m_session;
};
