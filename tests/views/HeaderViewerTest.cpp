// The header viewer: layout of its children, the painted box, texts and bevel.

#include <QListWidget>

#include "tests/views/WidgetTestMain.h"
#include "views/HeaderViewer.h"
#include "views/WebBrowser.h"

namespace {

// The window painted without its children (the browser would cover the box).
QImage PaintOnly(CTallowStaticViewer& viewer) {
    QImage image(viewer.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    viewer.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Pixels in the rectangle that are neither the window colour nor the box frame colours.
int InkPixels(const QImage& image, const QRect& area, const QColor& background) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)) != background) ++ink;
    return ink;
}

}  // namespace

class HeaderViewerTest : public QObject {
    Q_OBJECT
  private slots:
    void layoutBeforeAndAfterReset() {
        CTallowStaticViewer viewer;
        viewer.resize(800, 400);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(viewer.IsFullPane());
        QCOMPARE(viewer.Browser()->geometry(), QRect(10, 10, 780, 380));
        QCOMPARE(viewer.AttachmentList()->geometry().size(), QSize(0, 0));

        viewer.SetHeaderTexts("s", "f", "t", "d");
        viewer.AddAttachment("a.pdf");
        viewer.Reset();
        QVERIFY(!viewer.IsFullPane());
        QCOMPARE(viewer.Subject(), QString());
        QCOMPARE(viewer.Date(), QString());
        QCOMPARE(viewer.AttachmentList()->count(), 0);
        // The header box shows at once; every later resize keeps that layout.
        QCOMPARE(viewer.Browser()->geometry(), QRect(10, 125, 780, 255));
        QCOMPARE(viewer.AttachmentList()->geometry(), QRect(120, 75, 670, 40));
        viewer.resize(600, 300);
        QCOMPARE(viewer.Browser()->geometry(), QRect(10, 125, 580, 155));
        QCOMPARE(viewer.AttachmentList()->geometry(), QRect(120, 75, 470, 40));
        viewer.Reset();
        QCOMPARE(viewer.Browser()->geometry(), QRect(10, 125, 580, 155));
    }

    void attachmentsKeepOrderAndGetIcons() {
        CTallowStaticViewer viewer;
        for (const char* name : {"a.pdf", "b.doc", "", "noext"}) viewer.AddAttachment(name);
        QCOMPARE(viewer.AttachmentNames(), QStringList({"a.pdf", "b.doc", "", "noext"}));
        for (int i = 0; i < 4; ++i) QVERIFY(!viewer.AttachmentList()->item(i)->icon().isNull());
    }

    void bevelAndInnerFrameColours() {
        CTallowStaticViewer viewer;
        viewer.resize(400, 200);
        const QImage img = PaintOnly(viewer);
        const int w = 400, h = 200;
        const struct {
            int x, y;
            QColor colour;
        } cases[] = {
            {0, 0, QColor(138, 146, 166)},        // top and left line 0
            {100, 1, QColor(133, 141, 160)},      // top line 1
            {100, 4, QColor(117, 124, 141)},      // top line 4 (line 5 lies under the inner frame)
            {2, 100, QColor(126, 133, 151)},      // left line 2
            {4, 100, QColor(113, 119, 136)},      // left line 4
            {100, h - 5, QColor(106, 112, 128)},  // bottom line 0
            {100, h - 1, QColor(131, 139, 158)},  // bottom line 4
            {w - 5, 100, QColor(106, 112, 128)},  // right line 0
            {w - 1, 100, QColor(131, 139, 158)},  // right line 4
            {5, 150, Qt::black},                  // the inner frame, left
            {w - 6, 150, Qt::black},              // the inner frame, right
            {100, h - 6, Qt::black},              // the inner frame, bottom
        };
        for (const auto& c : cases)
            QVERIFY2(
                QColor(img.pixel(c.x, c.y)) == c.colour,
                qPrintable(QString("pixel %1,%2 is %3").arg(c.x).arg(c.y).arg(QColor(img.pixel(c.x, c.y)).name())));
        // The raised frame of the header box: light top-left, dark bottom-right.
        QCOMPARE(img.pixel(50, 6), viewer.palette().color(QPalette::Light).rgb());
        QCOMPARE(img.pixel(50, 115), viewer.palette().color(QPalette::Dark).rgb());
    }

    void textsAreClippedShortOfTheRightMargin() {
        CTallowStaticViewer viewer;
        viewer.Reset();
        viewer.resize(600, 200);
        const QColor base = viewer.palette().color(QPalette::Base);
        const int boxRight = 600 - 6;
        viewer.SetHeaderTexts(QString(300, 'W'), "", "", "");
        QImage img = PaintOnly(viewer);
        QVERIFY(InkPixels(img, QRect(20, 10, 200, 15), base) > 50);
        QCOMPARE(InkPixels(img, QRect(boxRight - 120, 8, 110, 100), base), 0);

        // A short date starts at right - 290; nothing passes right - 120.
        viewer.SetHeaderTexts("", "", "", "1 Jan");
        img = PaintOnly(viewer);
        QVERIFY(InkPixels(img, QRect(boxRight - 290, 36, 40, 14), base) > 10);
        QCOMPARE(InkPixels(img, QRect(20, 8, boxRight - 290 - 21, 100), base), 0);
        // A long date is never cut: it starts further left and ends at the margin.
        const QString date = QStringLiteral("Wed, 31 Dec 2025 23:59:59 +0000 (Coordinated Universal Time)");
        viewer.SetHeaderTexts("", "", "", date);
        img = PaintOnly(viewer);
        QFont font = QApplication::font("QMessageBox");
        font.setWeight(QFont::Normal);
        const int width = QFontMetrics(font).horizontalAdvance(date);
        QVERIFY(width > 170);
        QVERIFY(InkPixels(img, QRect(boxRight - 120 - width, 36, 12, 14), base) > 0);  // its first letter
        QCOMPARE(InkPixels(img, QRect(20, 8, boxRight - 120 - width - 22, 100), base), 0);
        QCOMPARE(InkPixels(img, QRect(boxRight - 120, 8, 110, 100), base), 0);
    }

    void narrowBoxPaintsNoText() {
        // Client width 132: the box is 120 pixels wide and gets no text.
        CTallowStaticViewer viewer;
        viewer.Reset();
        viewer.resize(132, 200);
        viewer.SetHeaderTexts("Subject", "From", "To", "Date");
        const QImage img = PaintOnly(viewer);
        QCOMPARE(InkPixels(img, QRect(8, 8, 116, 106), viewer.palette().color(QPalette::Base)), 0);
        viewer.resize(200, 200);
        QVERIFY(InkPixels(PaintOnly(viewer), QRect(8, 8, 60, 106), viewer.palette().color(QPalette::Base)) > 0);
    }
};

TALLOW_WIDGET_TEST_MAIN(HeaderViewerTest)
#include "HeaderViewerTest.moc"
