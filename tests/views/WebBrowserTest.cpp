// The browser host: shows local pages and rendered messages, runs no script,
// and lets no request leave the machine.

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include "tests/views/WidgetTestMain.h"
#include "views/WebBrowser.h"

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

// The page's text once it has loaded (empty on timeout).
QString PageText(CTallowmereWebBrowser& browser, const QString& path) {
    QSignalSpy loaded(&browser, &CTallowmereWebBrowser::navigated);
    browser.Navigate(path);
    if (!loaded.wait(15000)) return QStringLiteral("<timeout>");
    QString text;
    bool done = false;
    browser.page()->toPlainText([&](const QString& t) { text = t; done = true; });
    for (int i = 0; i < 250 && !done; ++i) QTest::qWait(20);
    return done ? text : QStringLiteral("<no text>");
}

}  // namespace

class WebBrowserTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void showsLocalPageWithoutRunningScript() {
        CTallowmereWebBrowser browser;
        browser.resize(600, 400);
        browser.show();
        const QString page = WriteFile(m_dir, "page.html",
            "<html><body><p>Hello page</p>"
            "<script>document.body.innerHTML='script ran';</script></body></html>");
        QCOMPARE(PageText(browser, page).trimmed(), QString("Hello page"));
        QVERIFY(browser.IsSilent());
    }

    void renderedMessageShowsItsHtmlBody() {
        CTallowmereWebBrowser browser;
        browser.resize(600, 400);
        browser.show();
        // Bare LF line ends and 8bit text: the engine's own reader shows nothing for these.
        const QByteArray message =
            "From: a@example.com\n"
            "Subject: hi\n"
            "MIME-Version: 1.0\n"
            "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
            "--b1\nContent-Type: text/plain; charset=utf-8\n\nplain version\n"
            "--b1\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
            "<html><body><b>HTML version</b> caf\xc3\xa9</body></html>\n--b1--\n";
        const QString text = PageText(browser, WriteFile(m_dir, "Tmp1.mht", message));
        QVERIFY2(text.contains(QString::fromUtf8("HTML version caf\xc3\xa9")), qPrintable(text));
        QVERIFY(!text.contains("plain version"));
    }

    void remoteContentMakesNoConnection() {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
        CTallowmereWebBrowser browser;
        browser.resize(600, 400);
        browser.show();
        const int blockedBefore = CTallowmereWebBrowser::BlockedRequestCount();
        const QByteArray message =
            "From: spam@example.com\r\nSubject: tracking\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/html; charset=us-ascii\r\n\r\n"
            "<html><head><link rel=stylesheet href=\"" + base + "/s.css\">"
            "<style>@font-face{font-family:x;src:url(" + base + "/f.woff)} body{font-family:x;"
            "background:url(" + base + "/bg.png)}</style></head><body>"
            "<p>Visible text</p><img src=\"" + base + "/pixel.gif\">"
            "<iframe src=\"" + base + "/frame.html\"></iframe>"
            "<img src=\"file:///etc/hostname\"></body></html>\r\n";
        const QString text = PageText(browser, WriteFile(m_dir, "Tmp2.mht", message));
        QVERIFY2(text.contains("Visible text"), qPrintable(text));
        // Give any late request time to arrive.
        QTest::qWait(1000);
        QVERIFY(!listener.hasPendingConnections());
        QVERIFY(!listener.waitForNewConnection(200));
        QVERIFY(CTallowmereWebBrowser::BlockedRequestCount() > blockedBefore);
    }

    void failedNavigationIsSilentAndTheNextOneWorks() {
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        browser.Navigate(m_dir.filePath("missing.mht"));  // absorbed after its retry
        const QString page = WriteFile(m_dir, "after.html", "<html><body>after</body></html>");
        QCOMPARE(PageText(browser, page).trimmed(), QString("after"));
    }
};

TALLOW_WIDGET_TEST_MAIN(WebBrowserTest)
#include "WebBrowserTest.moc"
