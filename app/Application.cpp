#include "app/Application.h"
#include "app/NonUtf8Report.h"
#include "dialogs/NonUtf8Names.h"

#include "app/MainFrame.h"
#include "app/StartupClock.h"
#include "app/WindowLayout.h"
#include "dialogs/UiPrompts.h"
#include "host/DesktopFolder.h"
#include "host/LogFile.h"
#include "host/Timestamp.h"
#include "host/WorkFolder.h"
#include "resources/ProductInfo.h"

#include <QTimer>

#include <ctime>

CTallowFenwickProjApp::CTallowFenwickProjApp() : m_logFile(std::make_unique<tallow::LogFile>()) {}

CTallowFenwickProjApp::~CTallowFenwickProjApp() = default;

CTallowFenwickProjApp& TheApp() {
    static CTallowFenwickProjApp app;
    return app;
}

bool CTallowFenwickProjApp::InitInstance(const QStringList& mailboxPaths, const QStringList& refusedNames) {
    if (m_beforeStart) m_beforeStart();
    if (m_bAnotherInstanceRunning) {
        tallow::ui::MessageBoxes().Show(nullptr, QStringLiteral("Another instance of application is already running"),
                                        tallow::product::kCaption, tallow::ui::Buttons::Ok,
                                        tallow::ui::Icon::Information);
        return false;
    }
    auto* frame = new CMainFrame();
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->winId();  // creates the native window so its first exposure can be seen
    tallow::WatchFirstExposure(frame->windowHandle());
    // Maximized unless the user left the window otherwise last time.
    tallow::layout::RestoreAndShow(*frame);
    if (m_frameShown) m_frameShown(*frame);
    if (!mailboxPaths.isEmpty() || !refusedNames.isEmpty()) {
        // Scan once the window is up, as if the files had been chosen in Open.
        // The refusals follow, so that the scan's fresh output pane keeps them.
        QTimer::singleShot(0, frame, [frame, mailboxPaths, refusedNames] {
            frame->OpenMailboxesFromCommandLine(mailboxPaths);
            tallow::ReportNonUtf8Names(*frame, refusedNames);
        });
    }
    return true;
}

void CTallowFenwickProjApp::OpenLogFile() {
    const std::u16string path = tallow::DesktopFolder() + tallow::LogFileName(std::time(nullptr));
    m_strLogPath = QString::fromStdU16String(path);
    m_logFile->Open(path);  // a log that cannot be opened just stays silent
}

void CTallowFenwickProjApp::WriteLogLine(const QString& line) { m_logFile->WriteLine(line.toStdU16String()); }

void CTallowFenwickProjApp::WriteLogBytes(const char* bytes, size_t count) {
    // The bytes are the line's UTF-16 code units; an odd last byte has no unit.
    std::u16string units(count / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    m_logFile->WriteLine(units);
}

void CTallowFenwickProjApp::FlushLog() {
    // Every line already went straight to the file; nothing is buffered here.
}
