/*
 * Creates the frame's keyboard commands as QActions owned by this object and added to the frame.
 * Each action is connected to the frame's command handler or to a local handler. The primary
 * shortcut is appended to the matching ribbon tooltips. The application menu adds these same
 * action objects.
 */
#include "app/FrameActions.h"

#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/WindowMessages.h"
#include "views/XHtmlTree.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

using namespace tallow;

namespace {
// The object name a filter field of the message list goes by.
const QString kFilterFieldName = QStringLiteral("MessageFilter");
}  // namespace

CFrameActions::CFrameActions(CMainFrame& frame) : QObject(&frame), m_frame(frame) {
    setObjectName(QStringLiteral("FrameActions"));
    open = Make(QStringLiteral("&Open..."), {QKeySequence(Qt::CTRL | Qt::Key_O)});
    saveSnapshot = Make(QStringLiteral("&Save Snapshot..."), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    loadSnapshot = Make(QStringLiteral("&Load Snapshot..."), {QKeySequence(Qt::CTRL | Qt::Key_L)});
    filter = Make(QStringLiteral("&Filter Messages"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    rescan = Make(QStringLiteral("&Rescan Selected Mailbox"), {QKeySequence(Qt::Key_F5)});
    help = Make(QStringLiteral("&Help"), {QKeySequence(Qt::Key_F1)});
    close = Make(QStringLiteral("&Close"), {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});

    connect(open, &QAction::triggered, &frame, [&frame] { frame.OnCommand(cmd::ID_OPEN); });
    connect(saveSnapshot, &QAction::triggered, &frame, [&frame] { frame.OnCommand(cmd::ID_SNAPSHOT_SAVE); });
    connect(loadSnapshot, &QAction::triggered, &frame, [&frame] { frame.OnCommand(cmd::ID_SNAPSHOT_LOAD); });
    connect(help, &QAction::triggered, &frame, [&frame] { frame.OnCommand(cmd::ID_HELP); });
    connect(close, &QAction::triggered, &frame, [&frame] { frame.CloseSequence(); });
    connect(rescan, &QAction::triggered, this, &CFrameActions::RescanSelectedMailbox);
    connect(filter, &QAction::triggered, &frame, [&frame] {
        // The field is looked up by object name on each press; when the view has none, Ctrl+F does
        // nothing.
        if (auto* field = frame.findChild<QLineEdit*>(kFilterFieldName)) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
    });
    ShowShortcutsInTooltips();
}

QAction* CFrameActions::Make(const QString& text, const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    // WindowShortcut, together with adding the action to the frame, makes the key work wherever
    // focus is inside the frame's window.
    action->setShortcutContext(Qt::WindowShortcut);
    m_frame.addAction(action);
    return action;
}

void CFrameActions::ShowShortcutsInTooltips() {
    const struct {
        int id;
        QAction* action;
    } buttons[] = {{cmd::ID_OPEN, open},
                   {cmd::ID_SNAPSHOT_SAVE, saveSnapshot},
                   {cmd::ID_SNAPSHOT_LOAD, loadSnapshot},
                   {cmd::ID_HELP, help}};
    for (const auto& b : buttons) {
        QToolButton* button = m_frame.RibbonBar()->Button(b.id);
        // Buttons the ribbon does not have are skipped.
        if (!button) continue;
        // The text is appended to the current tooltip, so this relies on running once, from the
        // constructor. Only the action's first shortcut is shown; for Open the tooltip gains "
        // (Ctrl+O)" in the platform's key names.
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(button->toolTip(), b.action->shortcut().toString(QKeySequence::NativeText)));
    }
}

void CFrameActions::RescanSelectedMailbox() {
    // A busy frame refuses before the selection is read.
    if (m_frame.RefuseIfBusy()) return;
    CXHtmlTree* tree = m_frame.m_pMailboxTree;
    HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
    // Both nodes of a mailbox carry its 1-based index into m_mailboxes.
    const quintptr number = item ? tree->GetItemData(item) : 0;
    // Example: with two mailboxes open, data 2 picks m_mailboxes[1]. Data 0 (no selection or no
    // data) or 3 gets the prompt line instead.
    if (number == 0 || number > m_frame.Session().m_mailboxes.size()) {
        m_frame.Session().AddOutputLine(QStringLiteral("Select a mailbox in the tree to scan it again."));
        return;
    }
    const QString path = QString::fromStdU16String(m_frame.Session().m_mailboxes[number - 1].strPath);
    // The rescan goes through the same path as an opening from the command line.
    m_frame.OpenMailboxesFromCommandLine({path});
}
