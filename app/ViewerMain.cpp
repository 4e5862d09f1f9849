// The viewer's start: its own options are answered first (no window, no
// display needed), then the single-instance guard is taken, then the
// application object starts.
#include "app/ViewerMain.h"

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/StartupClock.h"
#include "app/ViewerCommandLine.h"
#include "host/PathNames.h"
#include "views/PreviewScheme.h"

#include <QApplication>
#include <QFile>

#include <unistd.h>
#include <cstdio>

int RunViewer(int argc, char** argv, const std::function<void(CTallowFenwickProjApp&)>& extend) {
    tallow::StartupClock::Start();
    const tallow::ViewerCommandLine commandLine = tallow::ParseViewerCommandLine(argc, argv);
    switch (commandLine.action) {
    case tallow::ViewerCommandLine::Action::Help: std::fputs(tallow::kViewerUsage, stdout); return 0;
    case tallow::ViewerCommandLine::Action::Version: std::fputs(tallow::kViewerVersionLine, stdout); return 0;
    case tallow::ViewerCommandLine::Action::UsageError:
        std::fprintf(stderr, "tallow-viewer: unknown option '%s'\n%s", commandLine.unknownOption.c_str(),
                     tallow::kViewerUsage);
        return 2;
    case tallow::ViewerCommandLine::Action::Run: break;
    }

    tallow::SingleInstance instance(tallow::SingleInstance::DefaultLockPath());

    // The preview browser's sandbox cannot start as root; normal users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterPreviewScheme();  // the engine learns its schemes before the application exists
    int qtArgc = commandLine.qtArgumentCount;
    QApplication qapp(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("tallow-viewer"));
    QApplication::setDesktopFileName(QStringLiteral("example.tallowmere_mail.tallowviewer"));

    QStringList mailboxPaths, refusedNames;
    for (const std::string& path : commandLine.mailboxPaths)
        (tallow::IsUtf8Name(path.c_str()) ? mailboxPaths : refusedNames)
            << QFile::decodeName(QByteArray::fromStdString(path));

    CTallowFenwickProjApp& app = TheApp();
    if (extend) extend(app);
    app.m_bAnotherInstanceRunning = instance.AnotherInstanceRunning();
    // A name that is not valid UTF-8 would read as a look-alike: it is
    // refused, never opened.
    if (!app.InitInstance(mailboxPaths, refusedNames)) return 1;
    return qapp.exec();
}
