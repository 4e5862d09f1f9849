#pragma once
// The one top-level window: ribbon, caption bar, the mailbox tree pane on the
// left, the central message list, the output pane at the bottom and the
// status bar with its progress bar. The open mailboxes, the busy state and the
// work folder are its session's (session/MailboxSession.h, which also tells
// the threading rules); the frame connects the session's and the operations'
// signals to its views, in one place, and handles the commands and the
// numbered window messages.
#include "dialogs/UiPrompts.h"
#include "session/MailboxSession.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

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
class ListOperation;
class ScanOperation;
class SnapshotOperation;
class PreviewOperation;

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the whole window (splash, look, ribbon, status bar, caption
    // bar, panes, pointers, status text, progress hidden) and opens the log
    // file. It does not show the frame; the application shows it maximized.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- the views ----
    CXHtmlTree* m_pMailboxTree = nullptr;
    CFileView* m_pFileView = nullptr;
    CTallowStaticViewer* m_pHeaderViewer = nullptr;
    COutputWnd* m_pOutputWnd = nullptr;
    CTallowListCtrl* m_pOutputList = nullptr;
    CTallowFenwickProjView* m_pView = nullptr;
    CTallowmereTopListCtrl* m_pMessageList = nullptr;

    // The tree node last asked to list its messages (kept even when the
    // request was refused): ending a search lists it again.
    QTreeWidgetItem* m_hSelectedItem = nullptr;

    // The open mailboxes, the busy state, the work folder.
    MailboxSession& Session() const { return *m_pSession; }
    SnapshotOperation& Snapshots() const { return *m_pSnapshotOperation; }

    // ---- messages and threads ----
    // Runs the handler of msg on the UI thread: directly when called there,
    // otherwise through a blocking queued call while the caller waits. The
    // text messages (1205-1207) carry a const QString* in lParam.
    qintptr SendMessage(unsigned msg, quintptr wParam = 0, qintptr lParam = 0);
    // The session's RunOnUiThread, for window work of a worker (tree, lists).
    void RunOnUiThread(const std::function<void()>& fn) { m_pSession->RunOnUiThread(fn); }
    // True while an operation runs or a stopped worker has not ended yet.
    bool IsBusy() const { return m_pSession->IsBusy(); }
    bool IsWorkerRunning() const { return m_pSession->IsWorkerRunning(); }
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
    // Stop is enabled only while the session's m_bProcessRunning is not 0.
    void UpdateStopButton();

    // Where the preview browser was sent last (the blank page or a message).
    QString LastPreviewUrl() const { return m_lastPreviewUrl; }
    // The browser shows the blank page of its own scheme.
    void ShowBlankPreview();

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
    qintptr OnSetStatusText(const QString& text);
    qintptr OnNavigatePreview(const QString& url);
    qintptr OnAddOutputLine(const QString& line);

    // The session's and the views' signals, connected once.
    void ConnectSignals();

    void CreateDockingPanes();
    void ClearForNewScan();
    void PrepareAndStartScan(MailboxSession::BusyGuard busy);
    void FreeMailboxes();

    CRibbonBar* m_pRibbon = nullptr;
    CRibbonStatusBarCls* m_pStatusBar = nullptr;
    CMyCaptionBar* m_pCaptionBar = nullptr;
    QDockWidget* m_pFileDock = nullptr;
    QDockWidget* m_pOutputDock = nullptr;
    MailboxSession* m_pSession = nullptr;
    QString m_lastPreviewUrl;
    ScanOperation* m_pScanOperation = nullptr;
    SnapshotOperation* m_pSnapshotOperation = nullptr;
    ListOperation* m_pListOperation = nullptr;
    PreviewOperation* m_pPreviewOperation = nullptr;
    // The progress range of the last reset, before scaling onto the bar.
    static constexpr int kProgressBarLimit = 65535;
    qint64 m_progressLow = 0;
    qint64 m_progressHigh = 0;
};
