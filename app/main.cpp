// The viewer's entry point: the single-instance guard is taken before
// anything else, then the application object starts.
#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/StartupClock.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char** argv) {
    tallow::StartupClock::Start();
    tallow::SingleInstance instance(tallow::SingleInstance::DefaultLockPath());

    // The preview browser's sandbox cannot start as root; normal users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallow-viewer"));

    CTallowFenwickProjApp& app = TheApp();
    app.m_bAnotherInstanceRunning = instance.AnotherInstanceRunning();
    if (!app.InitInstance(qapp.arguments().mid(1))) return 1;
    return qapp.exec();
}
