#include "app/SnapshotCommands.h"

#include <QApplication>
#include <QFileInfo>

#include <ctime>
#include <optional>

#include "app/MainFrame.h"
#include "app/NonUtf8Report.h"
#include "dialogs/NonUtf8Names.h"
#include "dialogs/UiPrompts.h"
#include "host/Timestamp.h"
#include "scan/PathText.h"
#include "snapshot/SnapshotFile.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/XHtmlTree.h"

namespace {

const QString kFilter = QStringLiteral(".TallowMBOX2PST Files (*MBOX2PSTKVR)");

QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

void AddOutputLine(CMainFrame& frame, const QString& line) { frame.Session().AddOutputLine(line); }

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
    MailboxSession& session = frame.Session();
    if (frame.RefuseIfBusy()) return;
    if (!frame.m_pMailboxTree || frame.m_pMailboxTree->GetCount() == 0) {
        frame.InfoBox(QStringLiteral("Please select file to recover data."));
        return;
    }

    const QString chosen = tallow::ui::FileDialogs().SaveFile(&frame, QStringLiteral("Save As"), QString(), kFilter);
    if (chosen.isEmpty()) return;
    const QString path = WithDefaultExtension(chosen);
    // The wait cursor covers the writing, not the dialog the user works in.
    WaitCursor wait;

    const MailboxSession::BusyGuard busy = session.Begin();
    session.SelectOutputTab(0);
    AddOutputLine(frame, QStringLiteral(" file is saving for Snapshot.    ") + Q(tallow::FormatTimestamp(std::time(nullptr))));

    const tallow::snapshot::SnapshotSaveResult result =
        tallow::snapshot::SaveSnapshot(path.toStdU16String(), session.m_mailboxes);
    // A snapshot that was not written must not look saved.
    if (!result.bSaved) {
        AddOutputLine(frame, Q(result.strError));
        frame.InfoBox(Q(result.strError));
    }
}

void OnSnapshotLoad(CMainFrame& frame) {
    MailboxSession& session = frame.Session();
    if (frame.RefuseIfBusy()) return;
    const QString path = tallow::ui::FileDialogs().OpenFile(&frame, QStringLiteral("Open"), QString(), kFilter);
    if (path.isEmpty()) return;
    QStringList refused;
    if (tallow::WithoutNonUtf8Names({path}, refused).isEmpty()) {
        tallow::ReportNonUtf8Names(frame, refused);  // never loads a look-alike snapshot
        return;
    }

    std::optional<MailboxSession::BusyGuard> busy(session.Begin());
    session.m_nMailboxCount = 0;
    if (frame.m_pMailboxTree) frame.m_pMailboxTree->DeleteAllItems();
    if (frame.m_pMessageList) frame.m_pMessageList->DeleteAllItems();
    if (frame.m_pHeaderViewer) frame.m_pHeaderViewer->Reset();
    session.NavigatePreview(session.CreateBlankPreviewPage());
    session.SelectOutputTab(0);

    session.m_pCurrentMailbox = nullptr;
    if (frame.m_pMessageList) frame.m_pMessageList->Model()->ForgetKeptRows();
    session.m_mailboxes.clear();

    tallow::snapshot::SnapshotLoadResult loaded = tallow::snapshot::LoadSnapshot(path.toStdU16String());
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::NotOpened) {
        busy.reset();
        frame.InfoBox(Q(loaded.strError));
        return;
    }

    AddOutputLine(frame, QStringLiteral("Loading Snapshot. "));
    CXHtmlTree* tree = frame.m_pMailboxTree;
    session.m_mailboxes.reserve(loaded.entries.size());
    for (tallow::MailboxEntry& entry : loaded.entries) {
        ++session.m_nMailboxCount;
        const QString mailboxPath = Q(entry.strPath);
        session.m_strCurrentFile = mailboxPath;
        if (tree) {
            HTREEITEM fileNode = tree->InsertItem(mailboxPath, 0, 0, nullptr, TVI_LAST);
            tree->SetItemData(fileNode, static_cast<quintptr>(session.m_nMailboxCount));
            tree->SetCheck(fileNode, true);
            if (entry.pFile && entry.pFile->IsOpen()) {
                const QString countText =
                    Q(tallow::CountNodeText(entry.strPath, tallow::MessageCount(entry.pFile->m_offsets)));
                HTREEITEM countNode = tree->InsertItem(countText, 0, 0, fileNode, TVI_FIRST);
                tree->SetItemData(countNode, static_cast<quintptr>(session.m_nMailboxCount));
                tree->SetCheck(countNode, true);
                tree->Expand(fileNode);
            }
        }
        session.m_bCurrentIsImm = entry.bIsImm;
        session.m_bCurrentHasAttachmentsDir = entry.bHasAttachmentsDir;
        session.m_currentEntry.strPath = entry.strPath;
        session.m_currentEntry.bIsImm = entry.bIsImm;
        session.m_currentEntry.bHasAttachmentsDir = entry.bHasAttachmentsDir;
        session.m_mailboxes.push_back(std::move(entry));
        session.m_pCurrentMailbox = session.m_mailboxes.back().pFile.get();
    }

    frame.ShowProgress(false);
    busy.reset();
    if (loaded.status == tallow::snapshot::SnapshotLoadStatus::Damaged) {
        // The mailboxes before the damage are kept; the rest of the file is not trusted.
        AddOutputLine(frame, Q(loaded.strError));
        frame.InfoBox(Q(loaded.strError));
    }
    AddOutputLine(frame, QStringLiteral("Loading snapshot process completed."));
    frame.InfoBox(QStringLiteral("Loading snapshot process completed."));
}
