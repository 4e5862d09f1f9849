// Test-hook commands for the filter field and the search results, so that an
// end-to-end script can type as a user does and read what the list and the
// preview show.

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEnginePage>

#include "app/MainFrame.h"
#include "testhook/TestHook.h"
#include "views/CentralView.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/WebBrowser.h"

namespace {

using tallow::testhook::Request;

QString Ok(const QString& text = {}) { return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text; }

void SendKey(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// filter-type TEXT: focuses the field and types the text a key at a time.
QString FilterType(CMainFrame& frame, const Request& r) {
    QLineEdit* field = frame.m_pView->FilterField();
    field->setFocus(Qt::OtherFocusReason);
    for (QChar c : r.rest) SendKey(field, 0, QString(c));
    return Ok();
}

// filter-key return|escape: Enter (a full-text search) or Esc (clears the field).
QString FilterKey(CMainFrame& frame, const Request& r) {
    QLineEdit* field = frame.m_pView->FilterField();
    const QString key = r.args.value(1);
    if (key == QLatin1String("return")) {
        // After the reply: the search may ask something of the user.
        QPointer<QLineEdit> target(field);
        QMetaObject::invokeMethod(
            field,
            [target] {
                if (target) SendKey(target, Qt::Key_Return, QStringLiteral("\r"));
            },
            Qt::QueuedConnection);
    } else if (key == QLatin1String("escape")) {
        SendKey(field, Qt::Key_Escape);
    } else {
        return QStringLiteral("error filter-key return|escape");
    }
    return Ok();
}

// filter-state: the field's text, the "N of M" text and the result column's names.
QString FilterState(CMainFrame& frame, const Request&) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    QJsonObject out;
    out[QStringLiteral("text")] = frame.m_pView->FilterField()->text();
    out[QStringLiteral("count")] = frame.m_pView->CountText();
    out[QStringLiteral("results")] = list->Model()->ShowsResults();
    QJsonArray mailboxes;
    for (int i = 0; i < list->GetItemCount() && i < 50; ++i) mailboxes.append(list->GetItemText(i, 0));
    out[QStringLiteral("mailboxes")] = mailboxes;
    return Ok(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
}

// preview-marks: the texts the shown document marks, as a JSON array (read
// from its HTML: the preview runs no scripts).
void PreviewMarks(CMainFrame& frame, const Request&, std::function<void(const QString&)> reply) {
    CTallowmereWebBrowser* browser = frame.m_pHeaderViewer->Browser();
    browser->page()->toHtml([reply](const QString& html) {
        static const QRegularExpression kMark(QStringLiteral("<mark>(.*?)</mark>"));
        QStringList marks;
        for (auto it = kMark.globalMatch(html); it.hasNext();) marks << it.next().captured(1);
        reply(Ok(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(marks)).toJson(QJsonDocument::Compact))));
    });
}

const bool registered = [] {
    using tallow::testhook::RegisterAsyncTestCommand;
    using tallow::testhook::RegisterTestCommand;
    RegisterTestCommand(QStringLiteral("filter-type"), FilterType);
    RegisterTestCommand(QStringLiteral("filter-key"), FilterKey);
    RegisterTestCommand(QStringLiteral("filter-state"), FilterState);
    RegisterAsyncTestCommand(QStringLiteral("preview-marks"), PreviewMarks);
    return true;
}();

}  // namespace
