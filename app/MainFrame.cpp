#include "app/MainFrame.h"

#include "app/Application.h"
#include "app/CaptionBar.h"
#include "app/DesktopIntegration.h"
#include "app/KeepCommands.h"
#include "app/RibbonBar.h"
#include "app/SearchCommands.h"
#include "app/SplashScreen.h"
#include "app/StatusBar.h"
#include "app/WindowMessages.h"
#include "resources/ProductInfo.h"
#include "resources/ResourceImages.h"
#include "views/CentralView.h"
#include "views/FileView.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/OutputWnd.h"
#include "views/XHtmlTree.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>
#include <algorithm>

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
    m_pSession = new MailboxSession(this);
    app.m_nApplicationLook = QSettings(tallow::product::kSettingsKey, QStringLiteral("TallowFenwickProj"))
                                 .value(QStringLiteral("ApplicationLook"), 218)
                                 .toUInt();
    app.SetMainFrame(this);
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(tallow::product::kCaption);  // never the document's name
    setWindowIcon(QIcon(tallow::res::ApplicationButtonImage()));

    m_pView = new CTallowFenwickProjView(this);
    setCentralWidget(m_pView);

    // The splash covers the rest of the creation and goes away by itself.
    auto* splash = new CSplashScreenEx();
    if (splash->Create(this, QString(), 2000,
                       CSplashScreenEx::CSS_FADEIN | CSplashScreenEx::CSS_FADEOUT | CSplashScreenEx::CSS_SHADOW |
                           CSplashScreenEx::CSS_CENTERSCREEN)) {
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

    OnSetStatusText(QStringLiteral("Select Mbox file to continue the conversion process."));
    ShowProgress(false);
    m_pMessageList = m_pView->GetListCtrl();

    ConnectSignals();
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
    m_pFileView = new CFileView(this);
    m_pOutputWnd = new COutputWnd(this);
    m_pFileDock = MakePane(QStringLiteral("MBOX File View"), kFileViewPaneId, m_pFileView, this);
    m_pOutputDock = MakePane(QStringLiteral("Output"), kOutputPaneId, m_pOutputWnd, this);
    // A click on a tree node reaches the frame as its notification.
    m_pFileView->GetTree()->SetNotificationTarget(
        [this](unsigned msg, quintptr wParam, qintptr lParam) { return SendMessage(msg, wParam, lParam); });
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
        this, [&] { result = DispatchMessage(msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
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
    m_pRibbon->SetCommandEnabled(tallow::cmd::ID_STOP, m_pSession->m_bProcessRunning.load() != 0);
}

tallow::ui::Answer CMainFrame::InfoBox(const QString& text) { return tallow::ui::InfoBox(this, text); }

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The close sequence decides; the window is never closed the usual way.
    event->ignore();
    CloseSequence();
}
