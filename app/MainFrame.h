#pragma once
// The one top-level window: ribbon, caption bar, the mailbox tree pane on the
// left, the central message list, the output pane at the bottom and the
// status bar with its progress bar. It owns the state that commands and
// workers share and handles the commands and the window messages.
//
// Threads and the busy state (read this before starting a worker):
// - Everything here belongs to the UI thread. A worker reaches the frame only
//   through SendMessage (write the slot first, then send) or RunOnUiThread;
//   both run on the UI thread while the worker waits. The UI thread never
//   waits for a worker.
// - An operation begins on the UI thread: the starter sets
//   TheApp().m_bProcessRunning = 1 and starts its worker with StartWorker().
//   Workers test m_bProcessRunning (and MailboxFile::m_bRun) to stop early
//   and may clear it when they end, as before.
// - StartWorker marks the frame busy until the worker's body has returned;
//   then WorkerFinished() runs on the UI thread and clears the busy state.
//   Stop only clears the flags the worker tests, disables Stop and hides the
//   progress bar. IsBusy() is true while m_bProcessRunning is 1 OR a started
//   worker has not ended, and every guarded command refuses while IsBusy().
//   So no new operation can touch m_mailboxes, the tree, the lists or the
//   work folder while a stopped worker still uses them.
// - A worker that is started some other way must call WorkerFinished()
//   through RunOnUiThread as its very last step.
#include "scan/MailboxEntry.h"
#include "app/UiPrompts.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class QProgressBar;
class QDockWidget;
class QTreeWidgetItem;
class CXHtmlTree;
class CFileView;
class CTallowStaticViewer;
class COutputWnd;
class CTallowListCtrl;
class CTallowFenwickProjView;
class CTallowmereTopListCtrl;
class CRibbonBar;
class CRibbonStatusBarCls;
class CMyCaptionBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Builds the whole window (splash, look, ribbon, status bar, caption
    // bar, panes, pointers, status text, progress hidden) and opens the log
    // file. It does not show the frame; the application shows it maximized.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- shared state (see the threading notes above) ----
    CXHtmlTree* m_pMailboxTree = nullptr;
    CFileView* m_pFileView = nullptr;
    CTallowStaticViewer* m_pHeaderViewer = nullptr;
    COutputWnd* m_pOutputWnd = nullptr;
    CTallowListCtrl* m_pOutputList = nullptr;
    CTallowFenwickProjView* m_pView = nullptr;
    CTallowmereTopListCtrl* m_pMessageList = nullptr;

    QTreeWidgetItem* m_hSelectedItem = nullptr;  // written by the 1174 handler
    QString m_strStatusText;                     // slot of WM_SET_STATUS_TEXT
    int m_nPreviewItem = 0;                      // written by the 1175 handler
    QString m_strPreviewUrl;                     // slot of WM_NAVIGATE_PREVIEW
    QString m_strOutputLine;                     // slot of WM_ADD_OUTPUT_LINE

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

    // ---- messages and threads ----
    // Runs the handler of msg on the UI thread: directly when called there,
    // otherwise through a blocking queued call while the caller waits.
    qintptr SendMessage(unsigned msg, quintptr wParam = 0, qintptr lParam = 0);
    // Same rule for any other window work of a worker (tree, lists).
    void RunOnUiThread(const std::function<void()>& fn);

    // UI thread. Starts body on a detached thread; the frame stays busy until
    // body has returned (then WorkerFinished runs on the UI thread, followed
    // by then, when given, with the frame idle again).
    void StartWorker(std::function<void()> body, std::function<void()> then = {});
    // UI thread. Ends the busy state: m_bProcessRunning = 0, Stop disabled.
    void WorkerFinished();
    // True while an operation runs or a stopped worker has not ended yet.
    bool IsBusy() const;
    bool IsWorkerRunning() const { return m_bWorkerAlive.load(); }
    // Shows "Please stop the running process to continue the process." and
    // returns true when busy; returns false (and shows nothing) when idle.
    bool RefuseIfBusy();

    // ---- window parts ----
    QProgressBar* ProgressBar() const;
    void ShowProgress(bool show);
    CRibbonBar* RibbonBar() const { return m_pRibbon; }
    CRibbonStatusBarCls* StatusBar() const { return m_pStatusBar; }
    CMyCaptionBar* CaptionBar() const { return m_pCaptionBar; }
    QDockWidget* FileViewPane() const { return m_pFileDock; }
    QDockWidget* OutputPane() const { return m_pOutputDock; }
    QString CaptionText() const;
    // Stop is enabled only while m_bProcessRunning is not 0.
    void UpdateStopButton();

    // The product's information box, owned by the frame.
    tallow::ui::Answer InfoBox(const QString& text);

    // ---- commands ----
    void OnCommand(int id);
    void OnOpen();
    void OnStop();
    void OnHelp();
    void OnAbout();
    void OnUpgrade();
    void OnSnapshotLoadCommand();
    void OnSnapshotSaveCommand();
    void OnApplicationLook(int id);
    // The ribbon's Export button: the formats under the button.
    void ShowExportMenu();

    // Mailbox paths from the command line: scanned at once with the system
    // temporary folder, as if chosen in the Select File dialog.
    void OpenMailboxesFromCommandLine(const QStringList& paths);

    // The close sequence. Returns only when the window stays open;
    // otherwise it ends the process through the terminate function.
    void CloseSequence();
    // How the close sequence ends the process (flush the log, _exit(255)).
    // Tests replace it; it is called with the exit code.
    std::function<void(int)> m_terminate;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    qintptr DispatchMessage(unsigned msg, quintptr wParam, qintptr lParam);
    qintptr OnShowMailboxItems(quintptr wParam, qintptr lParam);
    qintptr OnShowMessagePreview(quintptr wParam);
    qintptr OnProgressReset(quintptr wParam, qintptr lParam);
    qintptr OnProgressStep(quintptr wParam);
    qintptr OnLogAppend(quintptr wParam, qintptr lParam);
    qintptr OnSelectOutputTab(quintptr wParam);
    qintptr OnSetStatusText();
    qintptr OnNavigatePreview();
    qintptr OnAddOutputLine();

    void CreateDockingPanes();
    void ClearForNewScan();
    void PrepareAndStartScan();
    void FreeMailboxes();

    CRibbonBar* m_pRibbon = nullptr;
    CRibbonStatusBarCls* m_pStatusBar = nullptr;
    CMyCaptionBar* m_pCaptionBar = nullptr;
    QDockWidget* m_pFileDock = nullptr;
    QDockWidget* m_pOutputDock = nullptr;
    std::atomic<bool> m_bWorkerAlive{false};
    // The progress range of the last reset, before scaling onto the bar.
    static constexpr int kProgressBarLimit = 65535;
    qint64 m_progressLow = 0;
    qint64 m_progressHigh = 0;
};
