#pragma once
// The preview operation: the message of a clicked row for the header box,
// its attachment strip and the browser. The worker reads the message once
// and parses it once into one value (presentation/PreviewDocument.h); the
// views get it in one hand-over, through the signals below, each emitted on
// the UI thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "presentation/BrowserDocument.h"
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
    // Before the worker starts: the blank page and the "File Viewer" tab.
    void previewCleared();
    // The message's texts and the browser's document (its HTML body and
    // inline parts), made off the UI thread.
    void previewReady(const PreviewTexts& texts, const std::vector<tallow::BrowserDocumentPart>& document);

  private:
    MailboxSession& m_session;
};
