// Test-hook commands that time the preview as a user sees it, for
// bench/preview_latency.py: a click on a row until the browser has loaded
// the message, and a load of the blank page in the same browser.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

#include "app/MainFrame.h"
#include "testhook/TestHook.h"
#include "testhook/UserInput.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/PreviewScheme.h"
#include "views/WebBrowser.h"

namespace {

using tallow::testhook::Request;

constexpr int kTimeoutMs = 30000;

// A load that shows a message, not the blank page.
bool IsMessageLoad(const QUrl& url) {
    const QString text = url.toString();
    return !text.isEmpty() && !text.endsWith(QLatin1String(".html")) && !text.endsWith(QLatin1String("/blank"));
}

// Calls reply once: with the milliseconds from `clock` to the first
// loadFinished that `wanted` accepts, or with an error after the timeout.
void ReplyAtLoad(CTallowmereWebBrowser* browser, std::shared_ptr<QElapsedTimer> clock,
                 std::function<bool(const QUrl&)> wanted, std::function<void(const QString&)> reply) {
    auto done = std::make_shared<bool>(false);
    auto conn = std::make_shared<QMetaObject::Connection>();
    auto timeout = new QTimer(browser);
    timeout->setSingleShot(true);
    *conn = QObject::connect(browser, &QWebEngineView::loadFinished, browser,
                             [browser, clock, wanted, reply, done, conn, timeout](bool ok) {
                                 // A load cut short by the next one (the blank page) is not it.
                                 if (*done || !ok || !wanted(browser->url())) return;
                                 *done = true;
                                 const double ms = clock->nsecsElapsed() / 1e6;
                                 QObject::disconnect(*conn);
                                 timeout->deleteLater();
                                 reply(QStringLiteral("ok %1").arg(ms, 0, 'f', 2));
                             });
    QObject::connect(timeout, &QTimer::timeout, browser, [reply, done, conn, timeout] {
        if (*done) return;
        *done = true;
        QObject::disconnect(*conn);
        timeout->deleteLater();
        reply(QStringLiteral("error no load within the time"));
    });
    timeout->start(kTimeoutMs);
}

// bench-click N: scrolls row N into view, then clicks it as a user does and
// answers "ok <ms>" from the press to the loaded message.
void BenchClick(CMainFrame& frame, const Request& r, std::function<void(const QString&)> reply) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    bool ok = false;
    const int row = r.args.value(1).toInt(&ok);
    if (!ok || row < 0 || row >= list->GetItemCount()) {
        reply(QStringLiteral("error no row"));
        return;
    }
    list->EnsureVisible(row);
    QPointer<CTallowmereTopListCtrl> target(list);
    CTallowmereWebBrowser* browser = frame.m_pHeaderViewer->Browser();
    // The scrolled list paints first; the clock starts at the press.
    QTimer::singleShot(50, list, [target, row, browser, reply] {
        if (!target) return;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        ReplyAtLoad(browser, clock, IsMessageLoad, reply);
        ClickListRow(*target, row);
    });
}

// bench-blank: shows the blank page in the preview browser the way the
// frame does and answers "ok <ms>" once it has loaded.
void BenchBlank(CMainFrame& frame, const Request&, std::function<void(const QString&)> reply) {
    CTallowmereWebBrowser* browser = frame.m_pHeaderViewer->Browser();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    ReplyAtLoad(
        browser, clock, [](const QUrl& url) { return !IsMessageLoad(url); }, reply);
    frame.m_pHeaderViewer->Navigate(PreviewBlankUrl().toString());
}

const bool registered = [] {
    tallow::testhook::RegisterAsyncTestCommand(QStringLiteral("bench-click"), BenchClick);
    tallow::testhook::RegisterAsyncTestCommand(QStringLiteral("bench-blank"), BenchBlank);
    return true;
}();

}  // namespace
