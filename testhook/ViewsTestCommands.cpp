// Test-hook commands for the message list, the header viewer and the preview
// browser, so that an end-to-end script can click rows and read what shows.

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>

#include "app/MainFrame.h"
#include "testhook/TestHook.h"
#include "testhook/UserInput.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/WebBrowser.h"

namespace {

using tallow::testhook::Request;

QString Ok(const QString& text = {}) { return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text; }

QString Json(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// list-rows [max]: the row count and the first max rows (default 50).
QString ListRows(CMainFrame& frame, const Request& r) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    const int count = list->GetItemCount();
    const int max = r.args.size() > 1 ? r.args[1].toInt() : 50;
    QJsonArray rows;
    for (int i = 0; i < count && i < max; ++i) {
        QJsonObject row;
        row[QStringLiteral("item")] = static_cast<qint64>(list->GetItemData(i));
        row[QStringLiteral("to")] = list->GetItemText(i, 2);
        row[QStringLiteral("from")] = list->GetItemText(i, 3);
        row[QStringLiteral("subject")] = list->GetItemText(i, 4);
        row[QStringLiteral("date")] = list->GetItemText(i, 5);
        row[QStringLiteral("attachments")] = list->Model()->HasAttachments(i);
        rows.append(row);
    }
    QJsonObject out;
    out[QStringLiteral("count")] = count;
    out[QStringLiteral("rows")] = rows;
    return Ok(Json(out));
}

// click-row N: a real left click on row N (after the reply, like a user's).
QString ClickRow(CMainFrame& frame, const Request& r) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    bool ok = false;
    const int row = r.args.value(1).toInt(&ok);
    if (!ok || row < 0 || row >= list->GetItemCount()) return QStringLiteral("error no row");
    QPointer<CTallowmereTopListCtrl> target(list);
    QMetaObject::invokeMethod(
        list,
        [target, row] {
            if (!target) return;
            target->EnsureVisible(row);
            ClickListRow(*target, row);
        },
        Qt::QueuedConnection);
    return Ok();
}

QString Header(CMainFrame& frame, const Request&) {
    CTallowStaticViewer* viewer = frame.m_pHeaderViewer;
    QJsonObject out;
    out[QStringLiteral("subject")] = viewer->Subject();
    out[QStringLiteral("from")] = viewer->From();
    out[QStringLiteral("to")] = viewer->To();
    out[QStringLiteral("date")] = viewer->Date();
    out[QStringLiteral("attachments")] = QJsonArray::fromStringList(viewer->AttachmentNames());
    out[QStringLiteral("fullPane")] = viewer->IsFullPane();
    out[QStringLiteral("previewUrl")] = frame.LastPreviewUrl();
    out[QStringLiteral("shownUrl")] = viewer->Browser()->ShownUrl();
    return Ok(Json(out));
}

// grab-widget PATH list|preview: a PNG of the message list or the whole "File Viewer" tab.
QString GrabWidget(CMainFrame& frame, const Request& r) {
    const QString path = r.args.value(1);
    QWidget* w = r.args.value(2) == QLatin1String("list") ? static_cast<QWidget*>(frame.m_pMessageList)
                                                          : static_cast<QWidget*>(frame.m_pHeaderViewer);
    if (path.isEmpty()) return QStringLiteral("error grab-widget needs a path");
    return w->grab().save(path) ? Ok(path) : QStringLiteral("error cannot save ") + path;
}

// preview-text: once the browser shows a rendered message, its text as a JSON string.
void PreviewText(CMainFrame& frame, const Request&, std::function<void(const QString&)> reply) {
    CTallowmereWebBrowser* browser = frame.m_pHeaderViewer->Browser();
    QPointer<CTallowmereWebBrowser> guard(browser);
    auto loaded = std::make_shared<bool>(false);
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(browser, &QWebEngineView::loadFinished, browser, [loaded](bool) { *loaded = true; });
    // A page already loaded counts too: the engine is idle and shows the document.
    auto seen = std::make_shared<int>(0);
    tallow::testhook::WaitUntil(
        [guard, seen] {
            if (!guard || !guard->ShowsDocument()) return false;
            return ++*seen > 10;  // let the load settle for a moment
        },
        20000,
        [guard, reply, conn](bool ready) {
            QObject::disconnect(*conn);
            if (!ready || !guard) {
                reply(QStringLiteral("error no rendered message shown"));
                return;
            }
            guard->page()->toPlainText([reply](const QString& text) {
                reply(Ok(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))));
            });
        });
}

// A watchdog on the UI thread: the longest gap between ticks of a 10 ms timer.
struct StallMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QJsonArray gaps;  // [ms since reset, gap] of every gap over 50 ms
    StallMeter() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            if (now - last > 50 && gaps.size() < 1000) gaps.append(QJsonArray{last, now - last});
            last = now;
        });
    }
    void Reset() {
        clock.restart();
        last = 0;
        worst = 0;
        gaps = QJsonArray();
        timer.start();
    }
};

StallMeter& Meter() {
    static StallMeter* meter = new StallMeter;
    return *meter;
}

const bool registered = [] {
    using tallow::testhook::RegisterAsyncTestCommand;
    using tallow::testhook::RegisterTestCommand;
    RegisterTestCommand(QStringLiteral("list-rows"), ListRows);
    RegisterTestCommand(QStringLiteral("click-row"), ClickRow);
    RegisterTestCommand(QStringLiteral("header"), Header);
    RegisterTestCommand(QStringLiteral("grab-widget"), GrabWidget);
    RegisterAsyncTestCommand(QStringLiteral("preview-text"), PreviewText);
    RegisterTestCommand(QStringLiteral("ui-stall-reset"), [](CMainFrame&, const Request&) {
        Meter().Reset();
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("ui-stall-max"), [](CMainFrame&, const Request&) {
        // Includes the gap up to now, so a stall that is still going on counts.
        StallMeter& m = Meter();
        return Ok(QString::number(std::max(m.worst, m.clock.elapsed() - m.last)));
    });
    RegisterTestCommand(QStringLiteral("ui-stalls"), [](CMainFrame&, const Request&) {
        return Ok(QString::fromUtf8(QJsonDocument(Meter().gaps).toJson(QJsonDocument::Compact)));
    });
    return true;
}();

}  // namespace
