// The frame's signals and slots, all in one place: commands of the ribbon and
// status bar, the session's reports, the operations' rows and documents, and
// what the views ask for.
#include "app/KeepCommands.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/SearchCommands.h"
#include "app/StatusBar.h"
#include "app/WindowMessages.h"
#include "session/ListOperation.h"
#include "session/PreviewOperation.h"
#include "session/ScanOperation.h"
#include "session/SnapshotOperation.h"
#include "views/CentralView.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/OutputWnd.h"
#include "views/PreviewScheme.h"
#include "views/XHtmlTree.h"

#include <QProgressBar>
#include <QTimer>

void CMainFrame::ConnectSignals() {
    MailboxSession& session = *m_pSession;

    // Commands.
    connect(m_pRibbon, &CRibbonBar::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_pStatusBar, &CRibbonStatusBarCls::commandTriggered, this, &CMainFrame::OnCommand);

    // The session's reports reach the caption bar, the output pane and the
    // log, the status bar's progress bar and the preview browser.
    connect(&session, &MailboxSession::statusTextChanged, this, &CMainFrame::OnSetStatusText);
    connect(&session, &MailboxSession::outputLineAdded, this, &CMainFrame::OnAddOutputLine);
    connect(&session, &MailboxSession::outputTabSelected, this, [this](int tab) { OnSelectOutputTab(tab); });
    connect(&session, &MailboxSession::previewNavigated, this, &CMainFrame::OnNavigatePreview);
    connect(&session, &MailboxSession::progressShown, this, &CMainFrame::ShowProgress);
    connect(&session, &MailboxSession::progressReset, this, [this](qint64 low, qint64 high) {
        OnProgressReset(static_cast<quintptr>(low), static_cast<qintptr>(high));
    });
    connect(&session, &MailboxSession::progressStepped, this,
            [this](qint64 position) { OnProgressStep(static_cast<quintptr>(position)); });
    connect(&session, &MailboxSession::busyChanged, this, &CMainFrame::UpdateStopButton);

    // The scan's mailboxes reach the tree.
    auto* scan = new ScanOperation(session, this);
    m_pScanOperation = scan;
    connect(scan, &ScanOperation::nodeInserted, this,
            [this](ScanOperation::Node parent, const QString& text, int image, ScanOperation::Node* node) {
                auto* hParent = reinterpret_cast<HTREEITEM>(parent);
                *node = reinterpret_cast<ScanOperation::Node>(
                    m_pMailboxTree->InsertItem(text, image, image, hParent, hParent ? TVI_FIRST : TVI_LAST));
            });
    connect(scan, &ScanOperation::nodeDataSet, this, [this](ScanOperation::Node node, quint32 data) {
        m_pMailboxTree->SetItemData(reinterpret_cast<HTREEITEM>(node), data);
    });
    connect(scan, &ScanOperation::nodeChecked, this, [this](ScanOperation::Node node, bool checked) {
        m_pMailboxTree->SetCheck(reinterpret_cast<HTREEITEM>(node), checked);
    });
    connect(scan, &ScanOperation::nodeExpanded, this,
            [this](ScanOperation::Node node) { m_pMailboxTree->Expand(reinterpret_cast<HTREEITEM>(node)); });
    connect(scan, &ScanOperation::progressHidden, this, [this] {
        ShowProgress(false);
        ProgressBar()->setValue(0);
    });
    connect(scan, &ScanOperation::infoBoxRequested, this, [this](const QString& text) { InfoBox(text); });

    // A loaded snapshot's mailboxes reach the tree.
    auto* snapshots = new SnapshotOperation(session, this);
    m_pSnapshotOperation = snapshots;
    connect(snapshots, &SnapshotOperation::mailboxLoaded, this,
            [this](int number, const QString& path, const QString& countText) {
                HTREEITEM fileNode = m_pMailboxTree->InsertItem(path, 0, 0, nullptr, TVI_LAST);
                m_pMailboxTree->SetItemData(fileNode, static_cast<quintptr>(number));
                m_pMailboxTree->SetCheck(fileNode, true);
                if (countText.isEmpty()) return;
                HTREEITEM countNode = m_pMailboxTree->InsertItem(countText, 0, 0, fileNode, TVI_FIRST);
                m_pMailboxTree->SetItemData(countNode, static_cast<quintptr>(number));
                m_pMailboxTree->SetCheck(countNode, true);
                m_pMailboxTree->Expand(fileNode);
            });

    // The listing's rows reach the message list.
    auto* listing = new ListOperation(session, this);
    m_pListOperation = listing;
    connect(listing, &ListOperation::listCleared, this, [this](const QString& name) {
        m_pMessageList->DeleteAllItems();
        m_pMessageList->Model()->SetMailboxName(name);
    });
    connect(listing, &ListOperation::keptRowsAsked, this, [this](const void* mailbox, bool show, qint64* rows) {
        MessageListModel* model = m_pMessageList->Model();
        if (show ? model->ShowKeptRows(mailbox) : model->HasKeptRows(mailbox)) *rows = show ? model->rowCount() : 0;
    });
    connect(listing, &ListOperation::rowsReady, this,
            [this](const std::vector<MessageListRow>& rows) { m_pMessageList->AppendRows(rows); });
    connect(listing, &ListOperation::rowsComplete, this,
            [this](const void* mailbox) { m_pMessageList->Model()->KeepRowsFor(mailbox); });
    connect(listing, &ListOperation::listingShown, this, [this] {
        // Sorting and filtering keys are made on a worker from now on.
        m_pMessageList->Model()->PrepareKeys();
        m_pMessageList->EnsureLastVisible();
        InfoBox(QStringLiteral("Click on emails items to see preview."));
    });

    // The preview's texts reach the header box and its attachment strip.
    auto* preview = new PreviewOperation(session, this);
    m_pPreviewOperation = preview;
    connect(preview, &PreviewOperation::previewCleared, this, [this] {
        ShowBlankPreview();
        OnSelectOutputTab(1);
    });
    connect(preview, &PreviewOperation::previewReady, this,
            [this](const PreviewTexts& t, const std::vector<tallow::BrowserDocumentPart>& document) {
                m_pHeaderViewer->SetHeaderTexts(t.subject, t.from, t.to, t.date);
                // The browser takes the document from memory, through its own scheme.
                OnNavigatePreview(PublishPreviewDocument(kMessagePreviewSlot, document).toString());
                for (const QString& name : t.attachments) m_pHeaderViewer->AddAttachment(name);
                m_pHeaderViewer->update();
            });

    // A click on a row, or Enter, previews its message.
    connect(m_pMessageList, &CTallowmereTopListCtrl::previewRequested, this, [this](int row) {
        tallow::find::MakeResultMailboxCurrent(*this, row);
        SendMessage(tallow::msg::WM_SHOW_MESSAGE_PREVIEW, static_cast<quintptr>(row), 0);
    });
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

    // The filter field's full-text search over every open mailbox.
    connect(m_pView, &CTallowFenwickProjView::searchRequested, this,
            [this](const QString& query) { tallow::find::SearchOpenMailboxes(*this, query); });
    connect(m_pView, &CTallowFenwickProjView::filterEmptied, this, [this] { tallow::find::EndSearch(*this); });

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
}
