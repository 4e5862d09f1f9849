#include "app/MainFrame.h"

#include "app/Application.h"
#include "app/CaptionBar.h"
#include "app/DesktopIntegration.h"
#include "app/KeepCommands.h"
#include "app/ProductInfo.h"
#include "app/RibbonBar.h"
#include "app/SplashScreen.h"
#include "app/StatusBar.h"
#include "app/ResourceImages.h"
#include "app/WindowMessages.h"
#include "views/CentralView.h"
#include "app/SearchCommands.h"
#include "views/FileView.h"
#include "views/HeaderViewer.h"
#include "views/XHtmlTree.h"
#include "views/MessageList.h"
#include "views/OutputWnd.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFileViewPaneId = 133;
constexpr int kOutputPaneId = 149;
// Displays lower than this get the compact layout.
constexpr int kSmallScreenHeight = 760;
// The output pane never shrinks below the header box and a readable browser.
constexpr int kMinimumPreviewHeight = 260;

QDockWidget* MakePane(const QString& caption, int id, QWidget* content, QWidget* parent) {
    auto* pane = new QDockWidget(caption, parent);
    pane->setObjectName(QStringLiteral("Pane%1").arg(id));
    // Resizable, but neither floated nor closed.
    pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
    pane->setWidget(content);
    return pane;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    CTallowFenwickProjApp& app = TheApp();
    app.m_bProcessRunning = 0;
    app.m_nApplicationLook =
        QSettings(tallow::product::kSettingsKey, QStringLiteral("TallowFenwickProj"))
            .value(QStringLiteral("ApplicationLook"), 218)
            .toUInt();
    app.SetMainFrame(this);
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(tallow::product::kCaption);  // never the document's name
    setWindowIcon(QIcon(tallow::res::ApplicationButtonImage()));

    // The central view (it stores itself in m_pView).
    setCentralWidget(new CTallowFenwickProjView(this, this));

    // The splash covers the rest of the creation and goes away by itself.
    auto* splash = new CSplashScreenEx();
    if (splash->Create(this, QString(), 2000,
                       CSplashScreenEx::CSS_FADEIN | CSplashScreenEx::CSS_FADEOUT |
                           CSplashScreenEx::CSS_SHADOW | CSplashScreenEx::CSS_CENTERSCREEN)) {
        splash->SetBitmap(tallow::res::SplashBitmap(), QColor(255, 0, 255));
        splash->SetText(tallow::product::kVersionText);
        splash->repaint();
        splash->Show();
    } else {
        delete splash;
    }

    // Ribbon with the caption bar under it.
    m_pRibbon = new CRibbonBar(this);
    m_pCaptionBar = new CMyCaptionBar(this);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopArea"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(m_pRibbon);
    topLayout->addWidget(m_pCaptionBar);
    setMenuWidget(top);
    OnApplicationLook(static_cast<int>(app.m_nApplicationLook));

    m_pStatusBar = new CRibbonStatusBarCls(this);
    setStatusBar(m_pStatusBar);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    CreateDockingPanes();

    m_pMailboxTree = m_pFileView->GetTree();
    m_pHeaderViewer = m_pOutputWnd->GetHeaderViewer();
    m_pOutputList = m_pOutputWnd->GetOutputList();

    m_strStatusText = QStringLiteral("Select Mbox file to continue the conversion process.");
    SendMessage(tallow::msg::WM_SET_STATUS_TEXT);
    ShowProgress(false);
    m_pMessageList = m_pView->GetListCtrl();

    // Signals and slots of the frame, all in one place.
    connect(m_pRibbon, &CRibbonBar::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_pStatusBar, &CRibbonStatusBarCls::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_pMessageList, &CTallowmereTopListCtrl::previewRequested, this, [this](int row) {
        tallow::find::MakeResultMailboxCurrent(*this, row);
        SendMessage(tallow::msg::WM_SHOW_MESSAGE_PREVIEW, static_cast<quintptr>(row), 0);
    });
    // The filter field's full-text search over every open mailbox.
    connect(m_pView, &CTallowFenwickProjView::searchRequested, this,
            [this](const QString& query) { tallow::find::SearchOpenMailboxes(*this, query); });
    connect(m_pView, &CTallowFenwickProjView::filterEmptied, this, [this] { tallow::find::EndSearch(*this); });
    // Moving through the list with the keys previews the message the keys
    // stop on once the selection has rested for 150 ms; a run of key presses
    // asks once. A busy viewer skips it quietly.
    auto* keyPreview = new QTimer(this);
    keyPreview->setSingleShot(true);
    keyPreview->setInterval(150);
    connect(m_pMessageList, &CTallowmereTopListCtrl::currentRowMovedByKeys, keyPreview, qOverload<>(&QTimer::start));
    connect(keyPreview, &QTimer::timeout, this, [this] {
        const int row = m_pMessageList->SelectedRow();
        if (row < 0 || IsBusy()) return;
        tallow::find::MakeResultMailboxCurrent(*this, row);
        SendMessage(tallow::msg::WM_SHOW_MESSAGE_PREVIEW, static_cast<quintptr>(row), 0);
    });
    // Context menus and double clicks that get messages and attachments out.
    connect(m_pMessageList, &CTallowmereTopListCtrl::contextMenuRequested, this,
            [this](const QPoint& pos) { tallow::keep::ShowMessageListMenu(*this, pos); });
    connect(m_pHeaderViewer, &CTallowStaticViewer::attachmentActivated, this,
            [this](int item) { tallow::keep::OpenAttachment(*this, item); });
    connect(m_pHeaderViewer, &CTallowStaticViewer::attachmentMenuRequested, this,
            [this](int item, const QPoint& pos) { tallow::keep::ShowAttachmentMenu(*this, item, pos); });
    m_pMailboxTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pMailboxTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = m_pMailboxTree->itemAt(pos))
            tallow::keep::ShowMailboxMenu(*this, static_cast<int>(m_pMailboxTree->GetItemData(item)),
                                          m_pMailboxTree->viewport()->mapToGlobal(pos));
    });
    // Stop follows the busy flag, which workers change too (like an idle-time update).
    auto* stopUpdater = new QTimer(this);
    connect(stopUpdater, &QTimer::timeout, this, &CMainFrame::UpdateStopButton);
    stopUpdater->start(100);
    UpdateStopButton();

    m_terminate = [](int code) {
        TheApp().FlushLog();
        ::_exit(code);
    };

    app.OpenLogFile();
    tallow::InstallDesktopIntegration(*this);
}

CMainFrame::~CMainFrame() {
    if (TheApp().MainFrame() == this) TheApp().SetMainFrame(nullptr);
}

void CMainFrame::CreateDockingPanes() {
    m_pFileDock = MakePane(QStringLiteral("MBOX File View"), kFileViewPaneId,
                           new CFileView(this, this), this);
    m_pOutputDock = MakePane(QStringLiteral("Output"), kOutputPaneId,
                             new COutputWnd(this, this), this);
    // The tree runs the full height; the output pane sits under the list.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, m_pFileDock);
    addDockWidget(Qt::BottomDockWidgetArea, m_pOutputDock);
    resizeDocks({m_pFileDock}, {200}, Qt::Horizontal);
    // The output pane also holds the preview browser under a 125-pixel header
    // box: give it two fifths of the screen so a message is readable at once.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 0;
    if (screenHeight <= 0 || screenHeight >= kSmallScreenHeight) {
        resizeDocks({m_pOutputDock}, {std::max(100, screenHeight * 2 / 5)}, Qt::Vertical);
        return;
    }
    // A small display: a compact ribbon, the pane's title at its side, the
    // list keeps a few rows (8 when there is room) and the preview gets the rest.
    m_pRibbon->SetCompact(true);
    m_pOutputDock->setFeatures(m_pOutputDock->features() | QDockWidget::DockWidgetVerticalTitleBar);
    m_pView->SetMinimumListRows(screenHeight >= 680 ? 8 : 6);
    m_pOutputWnd->setMinimumHeight(kMinimumPreviewHeight);
    resizeDocks({m_pOutputDock}, {screenHeight}, Qt::Vertical);
}

// ---- messages and threads ----

qintptr CMainFrame::SendMessage(unsigned msg, quintptr wParam, qintptr lParam) {
    if (QThread::currentThread() == thread()) return DispatchMessage(msg, wParam, lParam);
    qintptr result = 0;
    QMetaObject::invokeMethod(
        this, [&] { result = DispatchMessage(msg, wParam, lParam); },
        Qt::BlockingQueuedConnection);
    return result;
}

void CMainFrame::RunOnUiThread(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, [&] { fn(); }, Qt::BlockingQueuedConnection);
}

void CMainFrame::StartWorker(std::function<void()> body, std::function<void()> then) {
    m_bWorkerAlive = true;
    std::thread([this, body = std::move(body), then = std::move(then)] {
        // A worker that throws ends its operation, never the program: what it
        // held is freed by now, so say so (output pane and log) and go idle.
        QString failure;
        try {
            body();
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("Not enough memory: the operation stopped.");
        } catch (const std::exception& e) {
            failure = QStringLiteral("The operation stopped after an error: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            failure = QStringLiteral("The operation stopped after an unknown error.");
        }
        if (!failure.isEmpty()) {
            RunOnUiThread([this, &failure] {
                ShowProgress(false);
                m_strOutputLine = failure;
                SendMessage(tallow::msg::WM_ADD_OUTPUT_LINE, 0, 0);
            });
        }
        // The worker has let go of everything: now new operations may start.
        QMetaObject::invokeMethod(
            this,
            [this, then] {
                WorkerFinished();
                if (then) then();
            },
            Qt::QueuedConnection);
    }).detach();
}

void CMainFrame::WorkerFinished() {
    m_bWorkerAlive = false;
    // A Stop that the worker's parser never saw must not stop the next operation.
    for (tallow::MailboxEntry& entry : m_mailboxes)
        if (entry.pFile) entry.pFile->m_bRun = 1;
    TheApp().m_bProcessRunning = 0;
    UpdateStopButton();
}

bool CMainFrame::IsBusy() const {
    return TheApp().m_bProcessRunning.load() != 0 || m_bWorkerAlive.load();
}

bool CMainFrame::RefuseIfBusy() {
    if (!IsBusy()) return false;
    InfoBox(tallow::product::kBusyMessage);
    return true;
}

// ---- window parts ----

QProgressBar* CMainFrame::ProgressBar() const { return m_pStatusBar->ProgressBar(); }

void CMainFrame::ShowProgress(bool show) { ProgressBar()->setVisible(show); }

QString CMainFrame::CaptionText() const { return m_pCaptionBar->Text(); }

void CMainFrame::UpdateStopButton() {
    m_pRibbon->SetCommandEnabled(tallow::cmd::ID_STOP, TheApp().m_bProcessRunning.load() != 0);
}

tallow::ui::Answer CMainFrame::InfoBox(const QString& text) {
    return tallow::ui::InfoBox(this, text);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The close sequence decides; the window is never closed the usual way.
    event->ignore();
    CloseSequence();
}
