// The frame's commands: Open, Stop, Help, About, Upgrade, the snapshot
// commands, the application look, and the close sequence.
#include "app/AboutDlg.h"
#include "app/Application.h"
#include "app/CaptionBar.h"
#include "app/KeepCommands.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "app/RibbonBar.h"
#include "app/SnapshotCommands.h"
#include "app/WindowLayout.h"
#include "app/WindowMessages.h"
#include "dialogs/SelectFilesDlg.h"
#include "host/MailboxFileCheck.h"
#include "host/Timestamp.h"
#include "host/WorkFolder.h"
#include "resources/ProductInfo.h"
#include "session/ScanOperation.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/OutputList.h"
#include "views/XHtmlTree.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>

#include <ctime>

using namespace tallow;

// Maps a command id to its handler; ids from ID_LOOK_FIRST to ID_LOOK_LAST switch the application
// look, and any other unlisted id does nothing. Export and Print run without the busy test the
// other commands make here.
void CMainFrame::OnCommand(int id) {
    switch (id) {
    case cmd::ID_OPEN: OnOpen(); break;
    case cmd::ID_STOP: OnStop(); break;
    case cmd::ID_HELP: OnHelp(); break;
    case cmd::ID_ABOUT: OnAbout(); break;
    case cmd::ID_UPGRADE: OnUpgrade(); break;
    case cmd::ID_SNAPSHOT_LOAD: OnSnapshotLoadCommand(); break;
    case cmd::ID_SNAPSHOT_SAVE: OnSnapshotSaveCommand(); break;
    case cmd::ID_EXPORT: ShowExportMenu(); break;
    case cmd::ID_PRINT: tallow::keep::PrintShownMessage(*this); break;
    case cmd::ID_VIEW_CAPTION_BAR: m_pCaptionBar->show(); break;
    case cmd::ID_STATUSBAR_LINK: ui::WebPages().OpenUrl(product::kWebSiteUrl); break;
    case cmd::ID_NOTHING:
    case cmd::ID_CUSTOMIZE:  // no toolbars to customise here
        break;
    default:
        if (id >= cmd::ID_LOOK_FIRST && id <= cmd::ID_LOOK_LAST) OnApplicationLook(id);
        break;
    }
}

void CMainFrame::OnOpen() {
    // The busy test comes before Begin, so a running operation is reported instead of being joined
    // by a second one.
    if (RefuseIfBusy()) return;
    // Busy from the dialog on: no other command starts while it is up.
    MailboxSession::BusyGuard busy = m_pSession->Begin();
    // OK fills the session's chosen files and temporary folder.
    CSelectFilesDlg& dialog = SelectFilesDlg(this);
    // On OK the dialog writes the chosen files and the temporary folder straight into the session.
    dialog.SetSelectionTarget(m_pSession->m_selectedFiles, m_pSession->m_strTempFolder);
    const bool accepted = dialog.DoModal() == QDialog::Accepted;
    dialog.ResetSelectionTarget();  // the dialog outlives the frame
    // On Cancel the guard goes out of scope here, which ends the busy state without a scan.
    if (!accepted) return;
    // The guard moves on, so the session stays busy until the scan operation lets it go.
    PrepareAndStartScan(std::move(busy));
}

void CMainFrame::OpenMailboxesFromCommandLine(const QStringList& paths) {
    // An empty list does nothing; when busy, every path is dropped, refused ones too, after the
    // busy box.
    if (paths.isEmpty() || RefuseIfBusy()) return;
    // A path that is missing, unreadable or not a file is named with its
    // reason; only the others are scanned.
    QStringList readable, refusals;
    for (const QString& path : paths) {
        // The path is passed in its local 8-bit encoded form; an empty reason means the file can
        // be read.
        const std::string reason = UnreadableMailboxReason(QFile::encodeName(path).toStdString());
        // The absolute path is stored, so the scan does not depend on the current directory.
        if (reason.empty()) readable << QFileInfo(path).absoluteFilePath();
        else
            refusals
                << QStringLiteral("The mailbox \"%1\" cannot be opened: %2.").arg(path, QString::fromStdString(reason));
    }
    // When every path is refused, no scan starts and the session's previous selection stays.
    if (!readable.isEmpty()) {
        MailboxSession& session = *m_pSession;
        MailboxSession::BusyGuard busy = session.Begin();
        session.m_selectedFiles = readable;
        // A command-line scan takes the system temporary folder in place of the dialog's choice.
        session.m_strTempFolder = QString::fromStdU16String(SystemTempFolder());
        PrepareAndStartScan(std::move(busy));  // empties the output pane: the refusals come after
    }
    if (refusals.isEmpty()) return;
    // Each refusal goes to the output pane and the log, then one box shows them all; two bad paths
    // give a box of two lines.
    for (const QString& line : refusals) OnAddOutputLine(line);
    InfoBox(refusals.join(QLatin1Char('\n')));
}

// Open after the files are chosen: empty the work folder and the views, report
// the selection, free the previous mailboxes and start the scan.
void CMainFrame::PrepareAndStartScan(MailboxSession::BusyGuard busy) {
    MailboxSession& session = *m_pSession;
    // The work folder is emptied first, so no file of the previous listing or preview survives the
    // new scan.
    session.DeleteFolderContents(session.GetTempWorkFolder());
    ClearForNewScan();
    OnSelectOutputTab(0);

    const QStringList& files = session.m_selectedFiles;
    // The selection is added to the recent files even when it is empty.
    recent::Add(files);
    // The status names the first file only; three files give "Scanning a.mbox and 2 more files".
    if (files.isEmpty()) OnSetStatusText(QStringLiteral("No mailbox file was selected."));
    else if (files.size() == 1) OnSetStatusText(QStringLiteral("Scanning %1").arg(files.first()));
    else OnSetStatusText(QStringLiteral("Scanning %1 and %2 more files").arg(files.first()).arg(files.size() - 1));

    OnAddOutputLine(QStringLiteral("Tallowmere MBOX to PST Conversion process starts.  ") +
                    QString::fromStdU16String(FormatTimestamp(std::time(nullptr))));
    for (const QString& file : files) OnAddOutputLine(file + QStringLiteral(" File is selected for conversion...."));

    ShowProgress(true);
    // A fixed range of 0 to 1000 until the scan's own progress reset replaces it.
    ProgressBar()->setRange(0, 1000);
    ProgressBar()->setValue(0);
    // Freed only after the views are emptied, so no view still shows a row of a freed mailbox.
    FreeMailboxes();
    UpdateStopButton();
    m_pScanOperation->Start(std::move(busy));
}

void CMainFrame::ClearForNewScan() {
    m_pHeaderViewer->Reset();
    m_pOutputList->DeleteAllItems();
    m_pMailboxTree->DeleteAllItems();
    m_pMessageList->DeleteAllItems();
    // The tree's items are gone, so the kept node would no longer be valid.
    m_hSelectedItem = nullptr;
    m_pSession->m_nMailboxCount = 0;
}

void CMainFrame::FreeMailboxes() {
    if (m_pMessageList) m_pMessageList->Model()->ForgetKeptRows();  // their mailboxes go now
    m_pSession->FreeMailboxes();
}

void CMainFrame::ShowExportMenu() {
    QToolButton* button = m_pRibbon->Button(tallow::cmd::ID_EXPORT);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ExportMenu"));
    using tallow::keep::ExportFormat;
    menu.addAction(QStringLiteral("As .eml Files..."),
                   [this] { tallow::keep::ExportSelectedMessages(*this, ExportFormat::Eml); });
    menu.addAction(QStringLiteral("As mbox File..."),
                   [this] { tallow::keep::ExportSelectedMessages(*this, ExportFormat::Mbox); });
    menu.addAction(QStringLiteral("As CSV File..."),
                   [this] { tallow::keep::ExportSelectedMessages(*this, ExportFormat::Csv); });
    menu.addAction(QStringLiteral("As One PDF File..."),
                   [this] { tallow::keep::ExportSelectedMessages(*this, ExportFormat::OnePdf); });
    menu.addAction(QStringLiteral("As PDF File per Message..."),
                   [this] { tallow::keep::ExportSelectedMessages(*this, ExportFormat::Pdf); });
    // The menu opens under the button's lower left corner, or at the cursor when the ribbon has no
    // such button; exec waits for the choice.
    menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void CMainFrame::OnStop() {
    // Acts only while the running flag is exactly 1; any other value returns without asking.
    if (m_pSession->m_bProcessRunning.load() != 1) return;
    if (!ui::AskYesNo(this, QStringLiteral("Are you sure to stop the running process?"))) return;
    // The worker sees the flags at its next test. The session stays busy
    // until the worker has really ended.
    m_pSession->RequestStop();
    // The bar is hidden and Stop refreshed at once, though the worker may still be ending.
    ShowProgress(false);
    UpdateStopButton();
}

void CMainFrame::OnHelp() {
    if (RefuseIfBusy()) return;
    ui::WebPages().OpenUrl(product::kProductPageUrl);
}

void CMainFrame::OnAbout() {
    if (RefuseIfBusy()) return;
    AboutDlg(this).DoModal();
}

void CMainFrame::OnUpgrade() {
    if (RefuseIfBusy()) return;
    ui::WebPages().OpenUrl(product::kPurchasePageUrl);
}

void CMainFrame::OnSnapshotLoadCommand() {
    if (RefuseIfBusy()) return;
    OnSnapshotLoad(*this);
}

void CMainFrame::OnSnapshotSaveCommand() {
    if (RefuseIfBusy()) return;
    OnSnapshotSave(*this);
}

void CMainFrame::OnApplicationLook(int id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TheApp().m_nApplicationLook = static_cast<unsigned>(id);
    m_pRibbon->SetLook(id);
    m_pCaptionBar->SetLook(id);
    update();
    // Stored under the same key and name the constructor reads, where 218 is the default.
    QSettings(product::kSettingsKey, QStringLiteral("TallowFenwickProj"))
        .setValue(QStringLiteral("ApplicationLook"), id);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::CloseSequence() {
    // While busy the window stays open with its own message; nothing is saved or freed.
    if (IsBusy()) {
        InfoBox(QStringLiteral("Please stop the running process to close the application."));
        return;
    }
    if (!ui::AskYesNo(this, QStringLiteral("Do you want to close the application?"), ui::Icon::Question)) return;
    // Order matters: layout saved, product page opened, mailboxes freed, work folder removed, the
    // closing line logged, and the log path shown before the process ends.
    layout::Save(*this);
    ui::WebPages().OpenUrl(product::kProductPageUrl);
    FreeMailboxes();
    m_pSession->RemoveTempWorkFolder();
    OnAddOutputLine(QStringLiteral("Application has been closed."));
    InfoBox(QStringLiteral("Log file path is : ") + TheApp().m_strLogPath);
    // With no terminate function the call returns and the window stays open, since closeEvent has
    // already ignored the event.
    if (m_terminate) m_terminate(255);
}
