#pragma once
// The preview operation: renders the message of a clicked row for the header
// box and the browser. The worker reads and parses off the UI thread; the
// views are reached only through the session's reports and the signals
// below, each emitted on the UI thread while the worker waits.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "session/MailboxSession.h"

// What the header box and its attachment strip show of one message.
struct PreviewTexts {
    QString subject, from, to, date;
    QStringList attachments;
};

class PreviewOperation : public QObject {
    Q_OBJECT
public:
    explicit PreviewOperation(MailboxSession& session, QObject* parent = nullptr);

    // UI thread. Previews message `index` of the current mailbox (validRow
    // false: the row was not in the list, only the blank page shows). The
    // words of searchQuery, when given, are marked in the document.
    void Start(MailboxSession::BusyGuard busy, bool validRow, uint64_t index, const QString& searchQuery);

signals:
    // The blank page is up and the "File Viewer" tab in front.
    void previewCleared();
    // The header box's texts, before the browser goes to the message.
    void headerReady(const PreviewTexts& texts);
    // The browser shows the message: the attachment strip follows.
    void previewShown(const PreviewTexts& texts);

private:
    MailboxSession& m_session;
};
