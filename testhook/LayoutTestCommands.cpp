// Test-hook command that reports how the window shares its room, so that a
// script can check the layout on small displays.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include "app/MainFrame.h"
#include "testhook/TestHook.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/WebBrowser.h"

namespace {

// layout -> ok {"window":[w,h],"listRows":N,"listVisible":b,"browser":[w,h],"browserVisible":b}
QString Layout(CMainFrame& frame, const tallow::testhook::Request&) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    CTallowmereWebBrowser* browser = frame.m_pHeaderViewer->Browser();
    QJsonObject out;
    out[QStringLiteral("window")] = QJsonArray{frame.width(), frame.height()};
    out[QStringLiteral("listRows")] = list->viewport()->height() / list->RowHeight();
    out[QStringLiteral("listVisible")] = list->isVisible() && list->viewport()->height() > 0;
    out[QStringLiteral("browser")] = QJsonArray{browser->width(), browser->height()};
    out[QStringLiteral("browserVisible")] = browser->isVisible() && browser->height() > 0;
    return QStringLiteral("ok ") + QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

const bool registered = tallow::testhook::RegisterTestCommand(QStringLiteral("layout"), Layout);

}  // namespace
