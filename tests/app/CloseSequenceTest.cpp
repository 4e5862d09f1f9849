// Closing the main window: refused while busy, asked, and on Yes the page,
// the work folder, the last log line, the log-path box and exit code 255.
#include "FrameFixture.h"
#include "ShellTestMain.h"

#include "views/OutputList.h"

#include <QDir>
#include <QFileInfo>

// Each test builds its own FrameFixture, so the prompts, the frame and the recorded exit code
// start fresh, and the queued answers decide how the close question is answered.
class CloseSequenceTest : public QObject {
    Q_OBJECT
  private slots:
    void closingWhileBusyIsRefused() {
        FrameFixture f;
        // The session is marked busy by hand, and the flag is cleared again at the end of the
        // test.
        f.Session().m_bProcessRunning = 1;
        f.frame->close();
        QCOMPARE(f.Messages(),
                 QStringList{QStringLiteral("Please stop the running process to close the application.")});
        QVERIFY(!f.exitCode);
        QVERIFY(f.frame->isVisible());
        f.Session().m_bProcessRunning = 0;
    }

    void answeringNoKeepsTheWindow() {
        FrameFixture f;
        f.prompts.answers = {tallow::ui::Answer::No};
        f.frame->close();
        QCOMPARE(f.Messages(), QStringList{QStringLiteral("Do you want to close the application?")});
        QCOMPARE(f.prompts.recorded.back().icon, tallow::ui::Icon::Question);
        QVERIFY(!f.exitCode);
        QVERIFY(f.frame->isVisible());
        // No URL prompt shows that the sequence stopped before it opened any page.
        QVERIFY(f.prompts.Texts(QStringLiteral("url")).isEmpty());
    }

    void answeringYesEndsTheRun() {
        FrameFixture f;
        CTallowFenwickProjApp& app = TheApp();
        const QString work = f.Session().GetTempWorkFolder();
        QVERIFY(!work.isEmpty());
        // A file inside a nested folder checks that the whole work tree is removed, not just an
        // empty folder.
        QDir(work).mkpath(QStringLiteral("nested"));
        QFile leftover(work + QStringLiteral("nested/Tmp1.mht"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        f.prompts.answers = {tallow::ui::Answer::Yes};
        f.frame->close();

        QCOMPARE(f.Messages(), QStringList({QStringLiteral("Do you want to close the application?"),
                                            QStringLiteral("Log file path is : ") + app.m_strLogPath}));
        // Answering Yes opens exactly one page.
        QCOMPARE(f.prompts.Texts(QStringLiteral("url")).size(), 1);
        QVERIFY(!QFileInfo::exists(work));
        QVERIFY(f.frame->Session().m_mailboxes.empty());
        // The closing line must be both the last line of the log and the last line of the output
        // list.
        QCOMPARE(LogLines(app.m_strLogPath).last(), QStringLiteral("Application has been closed."));
        QCOMPARE(f.frame->m_pOutputList->Lines().last(), QStringLiteral("Application has been closed."));
        // The exit code arrives through m_terminate, which the fixture redirects, so the test
        // process keeps running.
        QCOMPARE(f.exitCode, std::optional<int>(255));
    }
};

TALLOW_SHELL_TEST_MAIN(CloseSequenceTest)
#include "CloseSequenceTest.moc"
