/*
 * The snapshot save and load commands of the frame. Both refuse to start while work is busy and
 * ask for a path through the file dialogs. Save writes the snapshot under a wait cursor. Load
 * first refuses names that are not UTF-8, then empties the tree, list, header view and preview,
 * and reports the result.
 */
#include "app/SnapshotCommands.h"

#include <QApplication>
#include <QFileInfo>

#include "app/MainFrame.h"
#include "app/NonUtf8Report.h"
#include "dialogs/NonUtf8Names.h"
#include "dialogs/UiPrompts.h"
#include "session/SnapshotOperation.h"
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
    // Only the file name is checked, so "box.v1/name" still gets the extension and "name.txt"
    // keeps its own.
    if (QFileInfo(path).fileName().contains(QLatin1Char('.'))) return path;
    return path + QStringLiteral(".") + Q(tallow::snapshot::kSnapshotExtension);
}

// Holds the wait cursor for its scope and restores it on every return path.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void OnSnapshotSave(CMainFrame& frame) {
    if (frame.RefuseIfBusy()) return;
    if (!frame.m_pMailboxTree || frame.m_pMailboxTree->GetCount() == 0) {
        frame.InfoBox(QStringLiteral("Please select file to recover data."));
        return;
    }

    const QString chosen = tallow::ui::FileDialogs().SaveFile(&frame, QStringLiteral("Save As"), QString(), kFilter);
    if (chosen.isEmpty()) return;
    // The wait cursor covers the writing, not the dialog the user works in.
    WaitCursor wait;
    QString error;
    if (!frame.Snapshots().Save(WithDefaultExtension(chosen), error)) frame.InfoBox(error);
}

void OnSnapshotLoad(CMainFrame& frame) {
    if (frame.RefuseIfBusy()) return;
    const QString path = tallow::ui::FileDialogs().OpenFile(&frame, QStringLiteral("Open"), QString(), kFilter);
    if (path.isEmpty()) return;
    QStringList refused;
    // The returned list holds the accepted paths; empty means the one chosen path was refused.
    if (tallow::WithoutNonUtf8Names({path}, refused).isEmpty()) {
        tallow::ReportNonUtf8Names(frame, refused);  // never loads a look-alike snapshot
        return;
    }

    // The views let go of the open mailboxes before they close.
    if (frame.m_pMailboxTree) frame.m_pMailboxTree->DeleteAllItems();
    if (frame.m_pMessageList) {
        frame.m_pMessageList->DeleteAllItems();
        frame.m_pMessageList->Model()->ForgetKeptRows();
    }
    if (frame.m_pHeaderViewer) frame.m_pHeaderViewer->Reset();
    frame.ShowBlankPreview();

    QString error;
    const SnapshotOperation::LoadEnd end = frame.Snapshots().Load(path, error);
    // When the snapshot cannot be opened, the views stay emptied and only the error is shown.
    if (end == SnapshotOperation::LoadEnd::NotOpened) {
        frame.InfoBox(error);
        return;
    }
    frame.ShowProgress(false);
    // A damaged snapshot is reported to the output and in a box, and the completion message still
    // follows.
    if (end == SnapshotOperation::LoadEnd::Damaged) {
        AddOutputLine(frame, error);
        frame.InfoBox(error);
    }
    AddOutputLine(frame, QStringLiteral("Loading snapshot process completed."));
    frame.InfoBox(QStringLiteral("Loading snapshot process completed."));
}
