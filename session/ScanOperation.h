#pragma once
// The scan operation: scans the session's chosen files on a worker, one after
// another, registering each as an open mailbox. The mailbox tree is reached
// only through the signals below, each emitted on the UI thread while the
// worker waits.
#include <QObject>
#include <QString>

#include <cstdint>

#include "session/MailboxSession.h"

class ScanOperation : public QObject {
    Q_OBJECT
  public:
    using Node = quintptr;  // a tree node; 0 = none

    explicit ScanOperation(MailboxSession& session, QObject* parent = nullptr);

    // UI thread. Scans m_selectedFiles; the operation ends with the worker.
    void Start(MailboxSession::BusyGuard busy);

  signals:
    // A node is inserted last among the roots, or first under parent; the
    // receiver stores its handle in *node.
    void nodeInserted(Node parent, const QString& text, int image, Node* node);
    void nodeDataSet(Node node, quint32 data);
    void nodeChecked(Node node, bool checked);
    void nodeExpanded(Node node);
    // The progress bar goes away and back to 0.
    void progressHidden();
    // The information box owned by the main window.
    void infoBoxRequested(const QString& text);

  private:
    MailboxSession& m_session;
};
