// Test-hook commands for the export and attachment commands: select rows,
// open a context menu without blocking the hook, read and trigger its items,
// and see what was opened with the desktop.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <memory>

#include "app/KeepCommands.h"
#include "app/MainFrame.h"
#include "testhook/TestHook.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/XHtmlTree.h"

namespace {

using tallow::testhook::Request;

QString Ok(const QString& text = {}) { return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text; }

QStringList& OpenedPaths() {
    static QStringList paths;
    return paths;
}

// select-rows R1 R2 ...: the first row is clicked (previewed), the others added with Ctrl.
QString SelectRows(CMainFrame& frame, const Request& r) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    if (r.args.size() < 2) return QStringLiteral("error select-rows needs rows");
    list->SelectRow(r.args[1].toInt());
    for (int i = 2; i < r.args.size(); ++i) {
        list->EnsureVisible(r.args[i].toInt());
        const QRect cell = list->CellRect(r.args[i].toInt(), 4);
        if (cell.isEmpty()) return QStringLiteral("error row %1 is out of sight").arg(r.args[i]);
        QMouseEvent press(QEvent::MouseButtonPress, cell.center(), list->viewport()->mapToGlobal(cell.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(list->viewport(), &press);
    }
    QJsonArray rows;
    for (int row : list->SelectedRows()) rows.append(row);
    return Ok(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

// popup list | attachment ITEM | mailbox NUMBER: opens that context menu
// once this command has answered (a menu runs its own event loop).
QString Popup(CMainFrame& frame, const Request& r) {
    const QString what = r.args.value(1);
    const int number = r.args.value(2).toInt();
    QPoint at;
    if (what == QLatin1String("list")) {
        const QRect cell = frame.m_pMessageList->CellRect(std::max(frame.m_pMessageList->SelectedRow(), 0), 4);
        at = frame.m_pMessageList->viewport()->mapToGlobal(cell.center());
    } else if (what == QLatin1String("attachment")) {
        QListWidget* strip = frame.m_pHeaderViewer->AttachmentList();
        if (QListWidgetItem* item = strip->item(number))
            at = strip->viewport()->mapToGlobal(strip->visualItemRect(item).center());
    } else if (what == QLatin1String("mailbox")) {
        at = frame.m_pMailboxTree->viewport()->mapToGlobal(QPoint(40, 10));
    } else {
        return QStringLiteral("error popup list|attachment ITEM|mailbox NUMBER");
    }
    QTimer::singleShot(0, &frame, [&frame, what, number, at] {
        if (what == QLatin1String("list")) tallow::keep::ShowMessageListMenu(frame, at);
        else if (what == QLatin1String("attachment")) tallow::keep::ShowAttachmentMenu(frame, number, at);
        else tallow::keep::ShowMailboxMenu(frame, number, at);
    });
    return Ok();
}

// menu-items: the texts of the open menu's items ("Export/As PDF..." for submenus).
QString MenuItems(CMainFrame&, const Request&) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("error no menu is open");
    QJsonArray items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            for (QAction* inner : sub->actions()) items.append(action->text() + QLatin1Char('/') + inner->text());
        } else {
            items.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
    }
    return Ok(QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
}

// menu-trigger TEXT or SUBMENU/TEXT: closes the open menu and runs that item.
QString MenuTrigger(CMainFrame&, const Request& r) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("error no menu is open");
    const QStringList path = r.rest.trimmed().split(QLatin1Char('/'));
    QAction* target = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() != path.first()) continue;
        if (path.size() == 1) target = action;
        else if (action->menu())
            for (QAction* inner : action->menu()->actions())
                if (inner->text() == path.value(1)) target = inner;
    }
    if (!target) return QStringLiteral("error no item ") + r.rest.trimmed();
    // As a click does: the menu closes, and the menus it was opened from (see
    // menu-open), then the item runs (the menus and their items live until
    // their own loops, one of which runs this command, have returned).
    for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open)
        QApplication::activePopupWidget()->close();
    target->trigger();
    return Ok();
}

// menu-open SUBMENU: opens that submenu of the open menu beside its item, as
// hovering does; menu-items and menu-trigger then see the submenu's items.
QString MenuOpen(CMainFrame&, const Request& r) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return QStringLiteral("error no menu is open");
    for (QAction* action : menu->actions()) {
        if (action->text() != r.rest.trimmed() || !action->menu()) continue;
        menu->setActiveAction(action);
        action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
        return Ok();
    }
    return QStringLiteral("error no submenu ") + r.rest.trimmed();
}

const bool kRegistered = [] {
    using tallow::testhook::RegisterTestCommand;
    RegisterTestCommand(QStringLiteral("select-rows"), SelectRows);
    RegisterTestCommand(QStringLiteral("popup"), Popup);
    RegisterTestCommand(QStringLiteral("menu-items"), MenuItems);
    RegisterTestCommand(QStringLiteral("menu-trigger"), MenuTrigger);
    RegisterTestCommand(QStringLiteral("menu-open"), MenuOpen);
    // attachment-activate ITEM: the double click on a strip item; what the
    // desktop was asked to open is recorded instead of opened.
    RegisterTestCommand(QStringLiteral("attachment-activate"), [](CMainFrame& frame, const Request& r) {
        tallow::keep::SetDesktopOpenerForTests([](const QString& path) {
            OpenedPaths() << path;
            return true;
        });
        const int item = r.args.value(1).toInt();
        QTimer::singleShot(0, &frame, [&frame, item] { emit frame.m_pHeaderViewer->attachmentActivated(item); });
        return Ok();
    });
    // list-key Up|Down|Home|End: a key press on the message list, as the user's.
    RegisterTestCommand(QStringLiteral("list-key"), [](CMainFrame& frame, const Request& r) {
        static const QMap<QString, int> kKeys = {
            {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},         {"Home", Qt::Key_Home},    {"End", Qt::Key_End},
            {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}, {"Return", Qt::Key_Return}};
        if (!kKeys.contains(r.args.value(1)))
            return QStringLiteral("error list-key Up|Down|Home|End|PageUp|PageDown|Return");
        frame.m_pMessageList->setFocus();
        QKeyEvent press(QEvent::KeyPress, kKeys.value(r.args.value(1)), Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, kKeys.value(r.args.value(1)), Qt::NoModifier);
        QApplication::sendEvent(frame.m_pMessageList, &press);
        QApplication::sendEvent(frame.m_pMessageList, &release);
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("desktop-opened"), [](CMainFrame&, const Request&) {
        return Ok(
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(OpenedPaths())).toJson(QJsonDocument::Compact)));
    });
    return true;
}();

}  // namespace
