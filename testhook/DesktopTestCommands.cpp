// Test-hook commands for the application menu, the recent files and drops:
//   app-menu show|hide       pops the application menu up under its button (or closes it)
//   recent                   -> ok <json array of the recent files, newest first>
//   recent-open <n>          clicks the n-th recent file (1-based) in the menu
//   drop <path>[\t<path>...] drops local paths (or other addresses with "://") on the window
#include "app/ApplicationMenu.h"
#include "app/DropHandler.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "app/RibbonBar.h"
#include "testhook/TestHook.h"

#include <QAbstractButton>
#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using tallow::testhook::Request;

QString Ok(const QString& text = {}) { return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text; }

CApplicationMenu* Menu(CMainFrame& frame) { return frame.findChild<CApplicationMenu*>(); }

QString AppMenu(CMainFrame& frame, const Request& r) {
    CApplicationMenu* menu = Menu(frame);
    if (!menu) return QStringLiteral("error no application menu");
    if (r.args.value(1) == QLatin1String("hide")) {
        menu->hide();
        return Ok();
    }
    QAbstractButton* button = frame.RibbonBar()->ApplicationButton();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return Ok();
}

QString Recent(CMainFrame&, const Request&) {
    return Ok(QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(tallow::recent::List())).toJson(QJsonDocument::Compact)));
}

QString RecentOpen(CMainFrame& frame, const Request& r) {
    CApplicationMenu* menu = Menu(frame);
    if (!menu) return QStringLiteral("error no application menu");
    menu->Rebuild();
    const int n = r.args.value(1).toInt();
    const QList<QAction*> entries = menu->RecentFileActions();
    if (n < 1 || n > entries.size()) return QStringLiteral("error no recent file %1").arg(n);
    entries[n - 1]->trigger();
    return Ok(entries[n - 1]->data().toString());
}

QString Drop(CMainFrame& frame, const Request& r) {
    auto* handler = frame.findChild<CDropHandler*>();
    if (!handler) return QStringLiteral("error no drop handler");
    QList<QUrl> urls;
    for (const QString& item : r.rest.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        urls << (item.contains(QLatin1String("://")) ? QUrl(item) : QUrl::fromLocalFile(item));
    handler->Drop(urls);
    return Ok();
}

const bool kRegistered = [] {
    using tallow::testhook::RegisterTestCommand;
    RegisterTestCommand(QStringLiteral("app-menu"), AppMenu);
    RegisterTestCommand(QStringLiteral("recent"), Recent);
    RegisterTestCommand(QStringLiteral("recent-open"), RecentOpen);
    RegisterTestCommand(QStringLiteral("drop"), Drop);
    return true;
}();

}  // namespace
