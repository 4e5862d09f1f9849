// One viewer per user: the lock, its release, links, and the refusal.
#include "ShellTestMain.h"

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "dialogs/UiPrompts.h"
#include "host/DesktopFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using tallow::SingleInstance;

class SingleInstanceTest : public QObject {
    Q_OBJECT
  private slots:
    void secondGuardSeesTheFirstUntilItEnds() {
        QTemporaryDir dir;
        // Each guard takes the lock through the file at this path.
        const std::string path = (dir.path() + "/TALLOWMEREMBOXVIewer_EXE.lock").toStdString();
        auto first = std::make_unique<SingleInstance>(path);
        QVERIFY(!first->AnotherInstanceRunning());
        {
            // The second guard is scoped, so it is destroyed before the first releases the lock.
            SingleInstance second(path);
            QVERIFY(second.AnotherInstanceRunning());
        }
        first.reset();  // the process ending releases it the same way
        SingleInstance third(path);
        // Once the first guard is gone, a new one finds no other instance.
        QVERIFY(!third.AnotherInstanceRunning());
    }

    void aLinkAtTheLockPathIsNotFollowed() {
        QTemporaryDir dir;
        const QString target = dir.path() + "/victim";
        const QString link = dir.path() + "/TALLOWMEREMBOXVIewer_EXE.lock";
        // The link points at a target that does not exist.
        QVERIFY(QFile::link(target, link));
        SingleInstance guard(link.toStdString());
        QVERIFY(!guard.AnotherInstanceRunning());
        QVERIFY(!QFile::exists(target));  // nothing was created through the link
    }

    void defaultLockLivesInThePrivateRuntimeFolder() {
        // XDG_RUNTIME_DIR is the owner-only run folder that main created for this run.
        const QString expected = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/TALLOWMEREMBOXVIewer_EXE.lock";
        QCOMPARE(QString::fromStdString(SingleInstance::DefaultLockPath()), expected);
    }

    void secondCopyIsRefusedWithoutWindowOrLog() {
        tallow::ui::ScriptedPrompts prompts;
        prompts.InstallAll();
        const QDir desktop(QString::fromStdU16String(tallow::DesktopFolder()));
        const QStringList logsBefore = desktop.entryList({"TallowMboxFileViewer_log_*"});
        CTallowFenwickProjApp& app = TheApp();
        // Forces the state a second copy would see. The flag is cleared again at the end because
        // the application object is shared by the whole run.
        app.m_bAnotherInstanceRunning = true;
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(prompts.Texts(), QStringList{"Another instance of application is already running"});
        QCOMPARE(prompts.recorded.front().caption, QStringLiteral("Tallow MBOX File Viewer v18.0"));
        // The refusal prompt has no owner window because no main frame exists.
        QVERIFY(!prompts.recorded.front().hadOwner);
        QVERIFY(app.MainFrame() == nullptr);
        // No log file is created on the desktop, because the entry list is unchanged.
        QCOMPARE(desktop.entryList({"TallowMboxFileViewer_log_*"}), logsBefore);
        app.m_bAnotherInstanceRunning = false;
        tallow::ui::ScriptedPrompts::UninstallAll();
    }
};

TALLOW_SHELL_TEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
