// Test-hook commands for the Select File dialog and the mailbox tree, so an
// end-to-end script can drive them in the real viewer:
//   select-dialog                  -> ok {"visible":..,"running":..,"status":..,"temp":..,"rows":[..]}
//   select-dialog-click <button>   add|search|remove|remove-all|stop|browse|ok|cancel
//   select-dialog-temp <folder>    puts a folder into the temporary-folder field
//   select-dialog-screenshot <png> grabs the dialog
//   tree-nodes                     -> ok [{"text":..,"depth":..,"data":..,"state":..,"expanded":..}, ...]
//   tree-click <text>              a left click on the label of the first node with that text
#include "app/MainFrame.h"
#include "dialogs/SelectFilesDlg.h"
#include "testhook/TestHook.h"
#include "views/XHtmlTree.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

namespace {

using tallow::testhook::Request;

// Serializes an array as a JSON array and any other value through toObject, so a value that is
// neither array nor object comes out as the empty object "{}".
QString Json(const QJsonValue& value) {
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Reads the dialog through g_selectFilesDlg and answers an error while it is still null instead of
// touching it. Unlike select-dialog-click it also answers while the dialog is hidden, so "visible"
// can be false. "rows" keeps the order in which ListedPaths gives the paths.
QString DialogState(CMainFrame&, const Request&) {
    CSelectFilesDlg* dlg = g_selectFilesDlg;
    if (!dlg) return QStringLiteral("error no dialog yet");
    QJsonObject state;
    state[QStringLiteral("visible")] = dlg->isVisible();
    state[QStringLiteral("running")] = dlg->IsRunning();
    state[QStringLiteral("status")] = dlg->StatusText();
    state[QStringLiteral("temp")] = dlg->TempFolderText();
    state[QStringLiteral("rows")] = QJsonArray::fromStringList(dlg->ListedPaths());
    return QStringLiteral("ok ") + Json(state);
}

// Takes the button word from args[1] and needs the dialog on screen. A missing word becomes an
// empty string, which no key matches, so the reply is "error unknown button " with nothing after
// it. Words are matched case-sensitively.
QString DialogClick(CMainFrame&, const Request& request) {
    CSelectFilesDlg* dlg = g_selectFilesDlg;
    if (!dlg || !dlg->isVisible()) return QStringLiteral("error the dialog is not shown");
    const QString button = request.args.value(1);
    // Built once, on the first call; every handler takes no arguments and returns nothing, so one
    // call form serves them all.
    static const QHash<QString, void (CSelectFilesDlg::*)()> handlers = {
        {QStringLiteral("add"), &CSelectFilesDlg::OnAddFiles},
        {QStringLiteral("search"), &CSelectFilesDlg::OnSearchFile},
        {QStringLiteral("remove"), &CSelectFilesDlg::OnRemove},
        {QStringLiteral("remove-all"), &CSelectFilesDlg::OnRemoveAll},
        {QStringLiteral("stop"), &CSelectFilesDlg::OnStop},
        {QStringLiteral("browse"), &CSelectFilesDlg::OnBrowseTempFolder},
        {QStringLiteral("ok"), &CSelectFilesDlg::OnOK},
        {QStringLiteral("cancel"), &CSelectFilesDlg::OnCancel},
    };
    // For a word not in the table, value returns a default-constructed member pointer, which is
    // null and caught below.
    const auto handler = handlers.value(button);
    if (!handler) return QStringLiteral("error unknown button ") + button;
    // Later, so the reply goes out before a handler that ends the dialog.
    QMetaObject::invokeMethod(
        dlg, [dlg, handler] { (dlg->*handler)(); }, Qt::QueuedConnection);
    // "ok" only says the click was queued; a script polls select-dialog to see what the handler
    // did.
    return QStringLiteral("ok");
}

// Uses the unsplit rest, so a folder with blanks arrives whole, and works on a hidden dialog. An
// empty rest clears the field.
QString DialogTemp(CMainFrame&, const Request& request) {
    CSelectFilesDlg* dlg = g_selectFilesDlg;
    if (!dlg) return QStringLiteral("error no dialog yet");
    dlg->SetTempFolderText(request.rest.trimmed());
    return QStringLiteral("ok");
}

// The grab renders the dialog into a pixmap, and "PNG" fixes the format whatever the file
// extension. An empty path makes save fail and gives "error cannot write ".
QString DialogScreenshot(CMainFrame&, const Request& request) {
    CSelectFilesDlg* dlg = g_selectFilesDlg;
    if (!dlg || !dlg->isVisible()) return QStringLiteral("error the dialog is not shown");
    const QString path = request.rest.trimmed();
    return dlg->grab().save(path, "PNG") ? QStringLiteral("ok") : QStringLiteral("error cannot write ") + path;
}

// Counts ancestors: a top-level node has depth 0, its child 1, a grandchild 2.
int Depth(QTreeWidgetItem* item) {
    int depth = 0;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) ++depth;
    return depth;
}

// The iterator walks the tree in pre-order, parent before children, including children of
// collapsed nodes. "data" is cast to qint64 so JSON holds it as a number, which is stored as a
// double; values beyond 2^53 lose precision.
QString TreeNodes(CMainFrame& frame, const Request&) {
    CXHtmlTree* tree = frame.m_pMailboxTree;
    if (!tree) return QStringLiteral("error no tree");
    QJsonArray nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QJsonObject node;
        node[QStringLiteral("text")] = tree->GetItemText(*it);
        node[QStringLiteral("depth")] = Depth(*it);
        node[QStringLiteral("data")] = static_cast<qint64>(tree->GetItemData(*it));
        node[QStringLiteral("state")] = tree->GetStateImage(*it);
        node[QStringLiteral("expanded")] = (*it)->isExpanded();
        nodes.append(node);
    }
    return QStringLiteral("ok ") + Json(nodes);
}

// Matches the trimmed rest exactly against each node's text and acts on the first match in
// pre-order. The click is queued so the reply leaves first, and "ok" only means it was queued.
QString TreeClick(CMainFrame& frame, const Request& request) {
    CXHtmlTree* tree = frame.m_pMailboxTree;
    if (!tree) return QStringLiteral("error no tree");
    const QString text = request.rest.trimmed();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (tree->GetItemText(*it) != text) continue;
        QTreeWidgetItem* item = *it;
        QMetaObject::invokeMethod(
            tree,
            [tree, item] {
                tree->scrollToItem(item);
                // The rectangle is in viewport coordinates, the same ones the mouse events below
                // use.
                QRect label = tree->visualItemRect(item);
                // The middle of the text, well right of the icon and check box.
                QPoint at(label.left(), label.center().y());
                unsigned flags = 0;
                // Steps right two pixels at a time along the row's middle until HitTest reports
                // the label, then clicks four pixels further in. For example, if the icon and box
                // cover x 0 to 37, the first hit is at 38 and the click lands at 42. If no x hits
                // the label, the click stays at the rectangle's left edge.
                for (int x = label.left(); x < label.right(); x += 2) {
                    tree->HitTest(QPoint(x, at.y()), &flags);
                    if (flags == CXHtmlTree::kHitLabel) {
                        at.setX(x + 4);
                        break;
                    }
                }
                // A press, then a release, each sent synchronously to the viewport as a real click
                // arrives. The release carries NoButton because no button is held after it.
                QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(tree->viewport(), &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(tree->viewport(), &release);
            },
            Qt::QueuedConnection);
        return QStringLiteral("ok");
    }
    return QStringLiteral("error no node ") + text;
}

// Registry builds its map on first use, so registering from this static initializer does not
// depend on which file is initialised first. The lambda returns true so its result can initialise
// the constant.
const bool registered = [] {
    tallow::testhook::RegisterTestCommand(QStringLiteral("select-dialog"), DialogState);
    tallow::testhook::RegisterTestCommand(QStringLiteral("select-dialog-click"), DialogClick);
    tallow::testhook::RegisterTestCommand(QStringLiteral("select-dialog-temp"), DialogTemp);
    tallow::testhook::RegisterTestCommand(QStringLiteral("select-dialog-screenshot"), DialogScreenshot);
    tallow::testhook::RegisterTestCommand(QStringLiteral("tree-nodes"), TreeNodes);
    tallow::testhook::RegisterTestCommand(QStringLiteral("tree-click"), TreeClick);
    return true;
}();

}  // namespace
