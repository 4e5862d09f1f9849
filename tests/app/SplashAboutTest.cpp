// The splash window's shape and life, and the About box.
#include "ShellTestMain.h"

#include "app/AboutDlg.h"
#include "app/SplashScreen.h"
#include "dialogs/UiPrompts.h"
#include "resources/ResourceImages.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Builds an image from rows of '#' (picture) and 'M' (magenta).
QImage Picture(const QStringList& rows) {
    // The width comes from the first row, so all rows must be the same length. Every '#' pixel is
    // the same dark colour, qRgb(10, 20, 30).
    QImage image(rows.first().size(), rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, rows[y][x] == QLatin1Char('M') ? qRgb(255, 0, 255) : qRgb(10, 20, 30));
    return image;
}
}  // namespace

class SplashAboutTest : public QObject {
    Q_OBJECT
  private slots:
    void shapeLeavesOutTheTransparentPixels_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("holes") << QStringList{"####", "#MM#", "####"};
        QTest::newRow("run to the right edge") << QStringList{"MM##", "M###", "####"};
        QTest::newRow("all transparent") << QStringList{"MMM", "MMM"};
        QTest::newRow("nothing transparent") << QStringList{"###", "###"};
        QTest::newRow("near magenta is opaque") << QStringList{"#M#"};
    }
    void shapeLeavesOutTheTransparentPixels() {
        QFETCH(QStringList, rows);
        QImage image = Picture(rows);
        // In this row the pixel at 0, 0 is already '#'. Setting it to 254, 0, 255 shows that only
        // the exact key colour is left out, so the pixel must stay in the region.
        if (QByteArray(QTest::currentDataTag()) == "near magenta is opaque") image.setPixel(0, 0, qRgb(254, 0, 255));
        const QRegion region = CSplashScreenEx::RegionFromBitmap(image, qRgb(255, 0, 255));
        for (int y = 0; y < rows.size(); ++y)
            for (int x = 0; x < rows[y].size(); ++x)
                QCOMPARE(region.contains(QPoint(x, y)), rows[y][x] != QLatin1Char('M'));
    }

    void splashWithoutFadingStillGoesAfterItsTimeout() {
        // Fading is switched off, so the splash must go by its timeout alone.
        CSplashScreenEx::SetAnimationAvailable(false);
        QWidget parent;
        // LiveCount falling back to this value shows that the splash has gone.
        const int before = CSplashScreenEx::LiveCount();
        auto* splash = new CSplashScreenEx();
        QVERIFY(splash->Create(&parent, QString(), 150, 0x0F));
        QVERIFY(splash->SetBitmap(tallow::res::SplashBitmap(), QColor(255, 0, 255)));
        splash->SetText(QStringLiteral("v18.0"));
        splash->Show();
        QCOMPARE(splash->size(), QSize(470, 275));
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        // The drawn picture has magenta corners: they are outside the window.
        QVERIFY(!splash->Shape().contains(QPoint(0, 0)));
        // 235, 137 is the middle of the 470 × 275 window, inside the picture.
        QVERIFY(splash->Shape().contains(QPoint(235, 137)));
        QTRY_COMPARE_WITH_TIMEOUT(CSplashScreenEx::LiveCount(), before, 3000);
    }

    void aboutBoxShowsTheSameTextsEveryTime() {
        tallow::ui::ScriptedPrompts prompts;
        prompts.InstallAll();
        QWidget owner;
        CTallowAboutDlg& about = AboutDlg(&owner);
        QCOMPARE(&AboutDlg(&owner), &about);  // one object for the run
        for (int round = 0; round < 2; ++round) {
            // DoModal blocks, so the click is queued first; it fires inside the dialog's own event
            // loop and ends it with Accepted.
            QTimer::singleShot(0, &about, [&about] { about.OkButton()->click(); });
            // A second round checks that reopening the same dialog shows the same texts again.
            QCOMPARE(about.DoModal(), int(QDialog::Accepted));
            QCOMPARE(about.windowTitle(), QStringLiteral("Tallow MBOX File Viewer v18.0"));
            QCOMPARE(about.Control(CTallowAboutDlg::IDC_PRODUCT)->text(),
                     QStringLiteral("Tallow MBOX File Viewer v18.0"));
            QVERIFY(!about.Control(CTallowAboutDlg::IDC_NOTICE)->text().isEmpty());
        }
        struct Link {
            int id;
            const char* prefix;
            const char* tip;
        };
        const Link links[] = {{CTallowAboutDlg::IDC_WEBSITE, "https://", "Company website"},
                              {CTallowAboutDlg::IDC_SUPPORT, "mailto:", "Support email address"},
                              {CTallowAboutDlg::IDC_SALES, "mailto:", "Sales email address"}};
        for (const Link& link : links) {
            QVERIFY(about.LinkTarget(link.id).startsWith(QLatin1String(link.prefix)));
            QCOMPARE(about.Control(link.id)->toolTip(), QString::fromUtf8(link.tip));
            // With the scripted prompts installed, opening a link records a "url" prompt, in the
            // order the links were opened.
            about.OpenLink(link.id);
        }
        QCOMPARE(prompts.Texts(QStringLiteral("url")), QStringList({about.LinkTarget(CTallowAboutDlg::IDC_WEBSITE),
                                                                    about.LinkTarget(CTallowAboutDlg::IDC_SUPPORT),
                                                                    about.LinkTarget(CTallowAboutDlg::IDC_SALES)}));
        // The prompts are uninstalled so later tests in the run do not see them.
        tallow::ui::ScriptedPrompts::UninstallAll();
    }
};

TALLOW_SHELL_TEST_MAIN(SplashAboutTest)
#include "SplashAboutTest.moc"
