#pragma once
// The viewer's session without its windows: the open mailboxes, the current
// one, the work folder, the busy state, and the reports of the running
// operation. Operations change it and report through its signals; the main
// frame connects the signals to its views in one place.
//
// Threads and the busy state:
// - Everything here belongs to the UI thread. A worker reaches it only
//   through RunOnUiThread or the report functions, which run on the UI
//   thread while the worker waits (a blocking queued call). The UI thread
//   never waits for a worker.
// - An operation begins with a BusyGuard, taken on the UI thread, and hands
//   it to StartWorker; the session stays busy until the worker's body has
//   returned and the guard is released on the UI thread. Stop only clears
//   m_bProcessRunning, the flag workers test to end early.
// - IsBusy() is true while a guard is held or a started worker has not
//   ended; every guarded command refuses while IsBusy(). So no operation can
//   touch the mailboxes or the work folder while a stopped worker still uses them.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "scan/MailboxEntry.h"

class MailboxSession : public QObject {
    Q_OBJECT
  public:
    explicit MailboxSession(QObject* parent = nullptr);
    ~MailboxSession() override;

    // ---- the open mailboxes ----
    std::vector<tallow::MailboxEntry> m_mailboxes;  // one per mailbox, in tree order
    int m_nMailboxCount = 0;
    tallow::MailboxFile* m_pCurrentMailbox = nullptr;  // not owning
    tallow::MailboxEntry m_currentEntry;
    bool m_bCurrentIsImm = false;
    bool m_bCurrentHasAttachmentsDir = false;
    // The message the header viewer shows (its mailbox is not owned; it is
    // looked up in m_mailboxes before use).
    const tallow::MailboxFile* m_pPreviewedMailbox = nullptr;
    uint64_t m_nPreviewedMessage = 0;
    // The search whose hits the list shows: the preview marks its words.
    QString m_strSearchQuery;
    // Mailbox processed last by a scan or snapshot load.
    QString m_strCurrentFile;
    // Mailbox paths chosen to open, consumed by the scan.
    QStringList m_selectedFiles;

    // Makes entry `number` (1-based) the current mailbox; false when there is none.
    bool MakeCurrent(size_t number);
    // Appends an opened mailbox (the list owns its file) and makes it the
    // current one; returns its file.
    tallow::MailboxFile* AddMailbox(tallow::MailboxEntry entry);
    // Closes every mailbox (the current one too).
    void FreeMailboxes();

    // ---- the work folder ----
    // Temporary folder chosen in the Select File dialog ("" = system temp).
    QString m_strTempFolder;
    QString GetTempWorkFolder() const;  // ends in "/"; empty when unusable
    void DeleteFolderContents(const QString& folder) const;
    void RemoveTempWorkFolder() const;

    // ---- the busy state ----
    // 1 while an operation runs. Workers test it to stop early; Stop clears it.
    std::atomic<int> m_bProcessRunning{0};

    // Held for the length of one operation: from its start on the UI thread
    // until its worker has ended. Released on the UI thread.
    class BusyGuard {
      public:
        BusyGuard() = default;
        explicit BusyGuard(MailboxSession& session);
        BusyGuard(BusyGuard&& other) noexcept;
        BusyGuard& operator=(BusyGuard&& other) noexcept;
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;
        ~BusyGuard();
        bool Holds() const { return !m_session.isNull(); }
        void Release();

      private:
        // A guard that outlives its session (the frame closed while a worker
        // ran) has nothing left to release.
        QPointer<MailboxSession> m_session;
    };
    // UI thread. Begins an operation.
    BusyGuard Begin() { return BusyGuard(*this); }

    // UI thread. Runs body on a detached thread; the session stays busy until
    // body has returned, then the guard is released on the UI thread and
    // then, when given, runs with the session idle. A body that throws ends
    // its operation with a line in the output pane, never the program.
    void StartWorker(BusyGuard guard, std::function<void()> body, std::function<void()> then = {});
    // True while an operation runs or a stopped worker has not ended yet.
    bool IsBusy() const;
    bool IsWorkerRunning() const { return m_bWorkerAlive.load(); }
    // Stop: the running worker ends at its next test of the flags.
    void RequestStop();

    // Runs fn on the UI thread: directly when called there, otherwise through
    // a blocking queued call while the caller waits.
    void RunOnUiThread(const std::function<void()>& fn);

    // ---- reports of the running operation (any thread) ----
    void SetStatusText(const QString& text);
    void AddOutputLine(const QString& line);
    void SelectOutputTab(int tab);  // 0 "Log Viewer", 1 "File Viewer"
    void NavigatePreview(const QString& url);
    void ShowProgress(bool show);
    void ResetProgress(qint64 low, qint64 high);
    void StepProgress(qint64 position);

  signals:
    void statusTextChanged(const QString& text);
    void outputLineAdded(const QString& line);
    void outputTabSelected(int tab);
    void previewNavigated(const QString& url);
    void progressShown(bool show);
    void progressReset(qint64 low, qint64 high);
    void progressStepped(qint64 position);
    // The busy state changed (Stop follows it).
    void busyChanged(bool busy);

  private:
    void EndOperation();

    int m_nGuards = 0;  // UI thread
    std::atomic<bool> m_bWorkerAlive{false};
};
