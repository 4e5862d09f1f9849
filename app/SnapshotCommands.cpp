#include "app/SnapshotCommands.h"

#include <QApplication>
#include <QFileInfo>

#include <ctime>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/NonUtf8Names.h"
#include "app/UiPrompts.h"
#include "app/WindowMessages.h"
#include "host/Timestamp.h"
#include "scan/PathText.h"
#include "snapshot/SnapshotFile.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/XHtmlTree.h"

namespace {

using namespace tallow::msg;

const QString kFilter = QStringLiteral(".TallowMBOX2PST Files (*MBOX2PSTKVR)");

QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

void AddOutputLine(CMainFrame& frame, const QString& line) {
    frame.m_strOutputLine = line;
    frame.SendMessage(WM_ADD_OUTPUT_LINE, 0, 0);
}

// The save dialog adds the default extension to a name typed without one.
QString WithDefaultExtension(const QString& path) {
    if (QFileInfo(path).fileName().contains(QLatin1Char('.'))) return path;
    return path + QStringLiteral(".") + Q(tallow::snapshot::kSnapshotExtension);
}

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void OnSnapshotSave(CMainFrame& frame) {
    CTallowFenwickProjApp& app = TheApp();
    if (frame.RefuseIfBusy()) return;
    if (!frame.m_pMailboxTree || frame.m_pMailboxTree->GetCount() == 0) {
        frame.InfoBox(QStringLiteral("Please select file to recover data."));
        app.m_bProcessRunning = 0;
        return;
    }

    const QString chosen = tallow::ui::FileDialogs().SaveFile(&frame, QStringLiteral("Save As"), QString(), kFilter);
    if (chosen.isEmpty()) {
        app.m_bProcessRunning = 0;
        return;
    }
    const QString path = WithDefaultExtension(chosen);
    // The wait cursor covers the writing, not the dialog the user works in.
    WaitCursor wait;

    app.m_bProcessRunning = 1;
    frame.SendMessage(WM_SELECT_OUTPUT_TAB, 0, 0);
    AddOutputLine(frame, QStringLiteral(" file is saving for Snapshot.    ") + Q(tallow::FormatTimestamp(std::time(nullptr))));

    const tallow::snapshot::SnapshotSaveResult result =
        tallow::snapshot::SaveSnapshot(path.toStdU16String(), frame.m_mailboxes);
    app.m_bProcessRunning = 0;
    // A snapshot that was not written must not look saved.
    if (!result.bSaved) {
        AddOutputLine(frame, Q(result.strError));
        frame.InfoBox(Q(result.strError));
    }
}

void OnSnapshotLoad(CMainFrame& frame) {
    CTallowFenwickProjApp& app = TheApp();
    if (frame.RefuseIfBusy()) return;
    const QString path = tallow::ui::FileDialogs().OpenFile(&frame, QStringLiteral("Open"), QString(), kFilter);
    if (path.isEmpty()) return;
    QStringList refused;
    if (tallow::WithoutNonUtf8Names({path}, refused).isEmpty()) {
        tallow::ReportNonUtf8Names(frame, refused);  // never loads a look-alike snapshot
        return;
    }

    app.m_bProcessRunning = 1;
    frame.m_nMailboxCount = 0;
    if (frame.m_pMailboxTree) frame.m_pMailboxTree->DeleteAllItems();
    if (frame.m_pMessageList) frame.m_pMessageList->DeleteAllItems();
    if (frame.m_pHeaderViewer) frame.m_pHeaderViewer->Reset();
    frame.m_strPreviewUrl = app.CreateBlankPreviewPage();
    frame.SendMessage(WM_NAVIGATE_PREVIEW, 0, 0);
    frame.SendMessage(WM_SELECT_OUTPUT_TAB, 0, 0);

    frame.m_pCurrentMailbox = nullptr;
    if (frame.m_pMessageList) frame.m_pMessageList->Model()->ForgetKeptRows();
    frame.m_mailboxes.clear();

    tallow::snapshot::SnapshotLoadResult loaded = tallow::snapshot::LoadSnapshot(path.toStdU16String());
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::NotOpened) {
        app.m_bProcessRunning = 0;
        frame.InfoBox(Q(loaded.strError));
        return;
    }

    AddOutputLine(frame, QStringLiteral("Loading Snapshot. "));
    CXHtmlTree* tree = frame.m_pMailboxTree;
    frame.m_mailboxes.reserve(loaded.entries.size());
    for (tallow::MailboxEntry& entry : loaded.entries) {
        ++frame.m_nMailboxCount;
        const QString mailboxPath = Q(entry.strPath);
        app.m_strCurrentFile = mailboxPath;
        if (tree) {
            HTREEITEM fileNode = tree->InsertItem(mailboxPath, 0, 0, nullptr, TVI_LAST);
            tree->SetItemData(fileNode, static_cast<quintptr>(frame.m_nMailboxCount));
            tree->SetCheck(fileNode, true);
            if (entry.pFile && entry.pFile->IsOpen()) {
                const QString countText =
                    Q(tallow::CountNodeText(entry.strPath, tallow::MessageCount(entry.pFile->m_offsets)));
                HTREEITEM countNode = tree->InsertItem(countText, 0, 0, fileNode, TVI_FIRST);
                tree->SetItemData(countNode, static_cast<quintptr>(frame.m_nMailboxCount));
                tree->SetCheck(countNode, true);
                tree->Expand(fileNode);
            }
        }
        frame.m_bCurrentIsImm = entry.bIsImm;
        frame.m_bCurrentHasAttachmentsDir = entry.bHasAttachmentsDir;
        frame.m_currentEntry.strPath = entry.strPath;
        frame.m_currentEntry.bIsImm = entry.bIsImm;
        frame.m_currentEntry.bHasAttachmentsDir = entry.bHasAttachmentsDir;
        frame.m_mailboxes.push_back(std::move(entry));
        frame.m_pCurrentMailbox = frame.m_mailboxes.back().pFile.get();
    }

    frame.ShowProgress(false);
    app.m_bProcessRunning = 0;
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::Damaged) {
        // The mailboxes before the damage are kept; the rest of the file is not trusted.
        AddOutputLine(frame, Q(loaded.strError));
        frame.InfoBox(Q(loaded.strError));
    }
    AddOutputLine(frame, QStringLiteral("Loading snapshot process completed."));
    frame.InfoBox(QStringLiteral("Loading snapshot process completed."));
}
