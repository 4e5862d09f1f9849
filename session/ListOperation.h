#pragma once
// The listing operation: fills the message list with the messages of the
// mailbox whose count node was clicked. Lister threads read and summarise;
// the worker hands their rows over in table order, in batches. The list is
// reached only through the signals below, each emitted on the UI thread
// while the worker waits.
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "presentation/MessageListRow.h"
#include "session/MailboxSession.h"

class ListOperation : public QObject {
    Q_OBJECT
  public:
    explicit ListOperation(MailboxSession& session, QObject* parent = nullptr);

    // UI thread. Makes mailbox `number` (1-based) current and lists it on a
    // worker, which ends the operation. mailboxPath is the mailbox's tree text.
    void Start(MailboxSession::BusyGuard busy, size_t number, const QString& mailboxPath);

    // Rows reach the list in batches: at most this many per hand-over, and at
    // least one hand-over (with the newest status text) every this many ms.
    static constexpr size_t kMaxBatchRows = 4096;
    static constexpr int kBatchIntervalMs = 90;

  signals:
    // The list is emptied and named after the mailbox.
    void listCleared(const QString& mailboxName);
    // Rows the list keeps for the mailbox from an earlier complete listing:
    // with show, they are shown; *rows is their count, or -1 when none are kept.
    void keptRowsAsked(const void* mailbox, bool show, qint64* rows);
    void rowsReady(const std::vector<MessageListRow>& rows);
    // Every message of the mailbox got its row: the list may keep them.
    void rowsComplete(const void* mailbox);
    // The listing showed rows: the last one is brought into sight and the
    // "Click on emails items to see preview." box shows.
    void listingShown(qint64 rows);

  private:
    void Run(const QString& name, tallow::MailboxFile* mailbox, bool isImm);

    MailboxSession& m_session;
};
