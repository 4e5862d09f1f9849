// The browser host: shows local pages and rendered messages, runs no script,
// and lets no request leave the machine.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "presentation/BrowserDocument.h"
#include "tests/views/WidgetTestMain.h"
#include "views/PreviewScheme.h"
#include "views/WebBrowser.h"

namespace {

// Writes the bytes into the shared temporary directory and returns the file's path, or an empty
// string when the file cannot be opened for writing.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

// The page's text once it has loaded (empty on timeout).
QString PageText(CTallowmereWebBrowser& browser, const QString& path) {
    // The spy is made before Navigate so that a navigated signal sent during the call itself is
    // still counted.
    QSignalSpy loaded(&browser, &CTallowmereWebBrowser::navigated);
    browser.Navigate(path);
    // Waits up to 15 seconds; on timeout it returns a marker text, which fails the callers'
    // comparisons instead of passing as an empty page.
    if (!loaded.wait(15000)) return QStringLiteral("<timeout>");
    QString text;
    bool done = false;
    // toPlainText answers asynchronously through this callback, which fills text and sets done
    // once the page's text arrives.
    browser.page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    // Polls at most 250 times 20 ms, about 5 seconds, and processes events meanwhile so the
    // callback gets a chance to run.
    for (int i = 0; i < 250 && !done; ++i) QTest::qWait(20);
    return done ? text : QStringLiteral("<no text>");
}

// The address of a message's document, handed over as the preview worker does.
QString Publish(const QByteArray& message) {
    // Builds the browser document from the raw message bytes, splits it and publishes it under the
    // slot "test". Every call uses that same slot, so each new Publish replaces the document
    // handed over before it.
    const std::string doc = tallow::BuildBrowserDocument(std::string_view(message.constData(), size_t(message.size())));
    return PublishPreviewDocument(QStringLiteral("test"), tallow::SplitBrowserDocument(doc)).toString();
}

}  // namespace

class WebBrowserTest : public QObject {
    Q_OBJECT
  private:
    // One temporary directory shared by every test function of the object; files written by
    // earlier tests stay there, so each test writes under its own names.
    QTemporaryDir m_dir;

  private slots:
    // If the script ran, the body text would be "script ran" instead of "Hello page".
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

    // Each row gives a message, text the rendered page must contain, and text it must not contain;
    // an empty absent text skips that check.
    void renderedMessagesShowTheirText_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        const QByteArray hdr = "From: a@example.com\nSubject: hi\nMIME-Version: 1.0\n";
        // Starts with a Unix mailbox "From " separator line ahead of the headers; the angle
        // brackets must come out as text, not be taken as a tag.
        QTest::newRow("plain LF, first line From")
            << QByteArray("From a@example.com Mon Jan  1 00:00:00 2024\n" + hdr +
                          "Content-Type: text/plain; charset=us-ascii\n\nJust <plain> words\n")
            << "Just <plain> words"
            << "";
        QTest::newRow("no content type") << QByteArray(hdr + "\nBare body text\n") << "Bare body text"
                                         << "";
        // replace turns every LF into CRLF, in the headers as well as in the body; "<p>" must not
        // be shown as text.
        QTest::newRow("html 8bit CRLF") << QByteArray(
                                               hdr +
                                               "Content-Type: text/html; charset=utf-8\n"
                                               "Content-Transfer-Encoding: 8bit\n\n<p>caf\xc3\xa9 <i>ok</i></p>\n")
                                               .replace("\n", "\r\n")
                                        << QString::fromUtf8("caf\xc3\xa9 ok") << "<p>";
        // Of the two alternatives, the HTML part must be shown and the plain one left out.
        QTest::newRow("alternative LF 8bit")
            << QByteArray(hdr +
                          "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
                          "--b1\nContent-Type: text/plain; charset=utf-8\n\nplain version\n"
                          "--b1\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
                          "<html><body><b>HTML version</b> caf\xc3\xa9</body></html>\n--b1--\n")
            << QString::fromUtf8("HTML version caf\xc3\xa9") << "plain version";
        // =EF is decoded as latin-1 and shown as ï, and the soft line break "=" at the end of a
        // line joins "soft" and "break" into one word.
        QTest::newRow("quoted-printable latin1")
            << QByteArray(hdr +
                          "Content-Type: text/plain; charset=iso-8859-1\n"
                          "Content-Transfer-Encoding: quoted-printable\n\nna=EFve soft=\nbreak\n")
            << QString::fromUtf8("na\xc3\xafve softbreak") << "=EF";
        // The absent text is the first four characters of the base64 body, so the page must show
        // the decoded heading and not the encoded text.
        QTest::newRow("base64 html") << QByteArray(hdr +
                                                   "Content-Type: text/html\nContent-Transfer-Encoding: base64\n\n" +
                                                   QByteArray("<h1>Decoded heading</h1>").toBase64() + "\n")
                                     << "Decoded heading"
                                     << "PGgx";
        // The HTML body sits inside multipart/related inside multipart/mixed; the PDF attachment's
        // base64 body must not appear in the page.
        QTest::newRow("mixed with related inside")
            << QByteArray(hdr +
                          "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
                          "--m\nContent-Type: multipart/related; boundary=\"r\"\n\n"
                          "--r\nContent-Type: text/html\n\n<p>Nested body</p><img src=\"cid:pic@x\">\n"
                          "--r\nContent-Type: image/png\nContent-ID: <pic@x>\nContent-Transfer-Encoding: "
                          "base64\n\niVBORw0KGgo=\n--r--\n"
                          "--m\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Disposition: attachment\n"
                          "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--m--\n")
            << "Nested body"
            << "JVBERi0";
    }

    // On failure QVERIFY2 prints the page text that was actually shown.
    void renderedMessagesShowTheirText() {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        CTallowmereWebBrowser browser;
        browser.resize(600, 400);
        browser.show();
        const QString text = PageText(browser, Publish(message));
        QVERIFY2(text.contains(expected), qPrintable(text));
        if (!absent.isEmpty()) QVERIFY2(!text.contains(absent), qPrintable(text));
    }

    // Makes a 40×40 red PNG in memory and refers to it by cid; it is drawn at 200×200 with no
    // margin, so the pixel at (100, 100) lies inside the image.
    void inlineImageIsDrawn() {
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        const QByteArray message =
            "From: a@example.com\nSubject: pic\nMIME-Version: 1.0\n"
            "Content-Type: multipart/related; boundary=\"r\"\n\n"
            "--r\nContent-Type: text/html\n\n<body style=\"margin:0\"><img src=\"cid:red@x\" width=200 "
            "height=200></body>\n"
            "--r\nContent-Type: image/png\nContent-ID: <red@x>\nContent-Transfer-Encoding: base64\n\n" +
            png.toBase64() + "\n--r--\n";
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // The returned text is not needed; the call only waits until the page has loaded.
        PageText(browser, Publish(message));
        // A page can still be white right after loading: poll the pixels.
        QTRY_VERIFY_WITH_TIMEOUT(browser.grab().toImage().pixel(100, 100) == qRgb(255, 0, 0), 10000);
    }

    // The "message" row goes through Publish and is not expected to reach the interceptor; the
    // "page" row is a plain file whose engine setting lets remote loads through, so the
    // interceptor must block them.
    void remoteContentMakesNoConnection_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("reachesInterceptor");
        // A message's document; then a page file with the engine's own wall against remote
        // loads taken down, so that only the interceptor stands in the way.
        QTest::newRow("message") << ""
                                 << QByteArray(
                                        "From: spam@example.com\r\nSubject: tracking\r\nMIME-Version: 1.0\r\n"
                                        "Content-Type: text/html; charset=us-ascii\r\n\r\n")
                                 << false;
        QTest::newRow("page") << "remote.html" << QByteArray() << true;
    }

    void remoteContentMakesNoConnection() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, header);
        QFETCH(bool, reachesInterceptor);
        // Listens on a free local port; any fetch of the stylesheet, font, background, image or
        // frame below would show up here as a connection.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
        CTallowmereWebBrowser browser;
        browser.resize(600, 400);
        browser.show();
        if (reachesInterceptor)
            browser.page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        // BlockedRequestCount is static and shared by every browser, so only growth past this
        // value counts.
        const int blockedBefore = CTallowmereWebBrowser::BlockedRequestCount();
        const QByteArray html = "<html><head><link rel=stylesheet href=\"" + base +
                                "/s.css\">"
                                "<style>@font-face{font-family:x;src:url(" +
                                base +
                                "/f.woff)} body{font-family:x;"
                                "background:url(" +
                                base +
                                "/bg.png)}</style></head><body>"
                                "<p>Visible text</p><img src=\"" +
                                base +
                                "/pixel.gif\">"
                                "<iframe src=\"" +
                                base +
                                "/frame.html\"></iframe>"
                                "<img src=\"file:///etc/hostname\"></body></html>\r\n";
        // For the message row the header lines and the HTML together form a message; for the page
        // row the header is empty and the file is plain HTML.
        const QString text =
            PageText(browser, fileName.isEmpty() ? Publish(header + html) : WriteFile(m_dir, fileName, header + html));
        QVERIFY2(text.contains("Visible text"), qPrintable(text));
        // Give any late request time to arrive.
        QTest::qWait(1000);
        // A connection must neither be pending already nor arrive within a further 200 ms.
        QVERIFY(!listener.hasPendingConnections());
        QVERIFY(!listener.waitForNewConnection(200));
        if (reachesInterceptor) QVERIFY(CTallowmereWebBrowser::BlockedRequestCount() > blockedBefore);
    }

    // Two pages are loaded so that history holds a page to go back to.
    void noContextMenuAndNoSystemKeys() {
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        PageText(browser, WriteFile(m_dir, "first.html", "<html><body>first</body></html>"));
        const QString second = WriteFile(m_dir, "second.html", "<html><body>second</body></html>");
        QCOMPARE(PageText(browser, second).trimmed(), QString("second"));
        QWidget* surface = browser.focusProxy();
        QVERIFY(surface);

        // The menu is asked for twice, once by a direct context menu event and once by a real
        // right click; neither may open a popup.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50), surface->mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(surface, &menu);
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(50, 50));
        QTest::qWait(300);
        QVERIFY(!QApplication::activePopupWidget());

        // Alt+Left would go back to the first page; F10 and Alt keys never reach the page.
        surface->setFocus();
        QTest::keyClick(surface, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(surface, Qt::Key_F10);
        QTest::qWait(1000);
        // The engine's URL still equals the shown one, so Alt+Left did not go back to the first
        // page.
        QCOMPARE(browser.url(), QUrl(browser.ShownUrl()));
        QVERIFY(browser.ShowsDocument());
    }

    // A message file is never read on the UI thread: the browser shows the
    // blank page for it and writes nothing (a link planted where a copy
    // could go stays untouched).
    void messageFileShowsBlankAndWritesNothing() {
        // The symbolic link is named where a viewing copy of planted.mht could be written; the
        // directory listing taken before is compared again at the end.
        const QString victim = WriteFile(m_dir, "victim.txt", "precious");
        const QString mht = WriteFile(m_dir, "planted.mht", "Subject: s\r\n\r\nbody text\r\n");
        const QString link = m_dir.filePath("planted-view.mht");
        QVERIFY(QFile::link(victim, link));
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::System);
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        // The .mht file gives the blank page, whose text is empty.
        QCOMPARE(PageText(browser, mht).trimmed(), QString());
        QCOMPARE(browser.ShownUrl(), PreviewBlankUrl().toString());
        QVERIFY(!browser.ShowsDocument());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::System), before);
        QFile in(victim);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("precious"));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A document's address serves it while it is its slot's current one;
    // after the next one is handed over it serves the blank page.
    void replacedDocumentServesTheBlankPage() {
        // Both messages are published into the same "test" slot, so handing over the second one
        // turns the first address into the blank page.
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        const QString first = Publish("Subject: a\r\n\r\nfirst message\r\n");
        QCOMPARE(PageText(browser, first).trimmed(), QString("first message"));
        const QString second = Publish("Subject: b\r\n\r\nsecond message\r\n");
        QCOMPARE(PageText(browser, first).trimmed(), QString());
        QCOMPARE(PageText(browser, second).trimmed(), QString("second message"));
    }

    void failedNavigationIsSilentAndTheNextOneWorks() {
        CTallowmereWebBrowser browser;
        browser.resize(400, 300);
        browser.show();
        // No wait here: the next navigation must load even while this failed one is still being
        // retried.
        browser.Navigate(m_dir.filePath("missing.html"));  // absorbed after its retry
        const QString page = WriteFile(m_dir, "after.html", "<html><body>after</body></html>");
        QCOMPARE(PageText(browser, page).trimmed(), QString("after"));
    }
};

// Makes the program's main function, which runs this test class.
TALLOW_WIDGET_TEST_MAIN(WebBrowserTest)
#include "WebBrowserTest.moc"
