// The viewer's entry point: the single-instance guard is taken before
// anything else, then the application object starts.
#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/StartupClock.h"
#include "app/core/PathNames.h"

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
    // Qt has taken its own options out of argv, so argv and arguments()
    // still match one to one. A name that is not valid UTF-8 reads as a
    // look-alike in arguments(): it is refused, never opened.
    const QStringList arguments = qapp.arguments().mid(1);
    QStringList paths, refused;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const bool utf8 = arguments.size() != argc - 1 || tallow::IsUtf8Name(argv[i + 1]);
        (utf8 ? paths : refused) << arguments[i];
    }
    if (!app.InitInstance(paths, refused)) return 1;
    return qapp.exec();
}
