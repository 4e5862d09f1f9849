#pragma once
// The application object: the start-up sequence, the application look and
// the per-run log file. There is one, reached through TheApp(). The open
// mailboxes, the busy state and the work folder are the main frame's session's.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class CMainFrame;
namespace tallow {
class LogFile;
}

class CTallowFenwickProjApp {
  public:
    CTallowFenwickProjApp();
    ~CTallowFenwickProjApp();
    CTallowFenwickProjApp(const CTallowFenwickProjApp&) = delete;
    CTallowFenwickProjApp& operator=(const CTallowFenwickProjApp&) = delete;

    // Command id (210-218) of the application look; read from the profile
    // when the main frame is constructed.
    unsigned m_nApplicationLook = 218;
    QString m_strLogPath;

    // Start-up after the QApplication exists: refuses a second copy, creates
    // and shows the main frame, runs the start-up additions, and scans the mailbox
    // paths given on the command line. False ends the process.
    // refusedNames: command-line names that are not valid UTF-8, reported
    // once the window is up.
    bool InitInstance(const QStringList& mailboxPaths = {}, const QStringList& refusedNames = {});
    // Set at program load from the single-instance guard.
    bool m_bAnotherInstanceRunning = false;

    // What a build adds around start-up (the end-to-end driver does): called
    // first thing in InitInstance, and once the main frame is on screen.
    // Empty in the viewer users run.
    std::function<void()> m_beforeStart;
    std::function<void(CMainFrame&)> m_frameShown;

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }

    // The log file on the Desktop: one per run, named after the local time;
    // appended to (no second byte-order mark) when that name already exists.
    // UI thread only.
    void OpenLogFile();
    void WriteLogLine(const QString& line);
    void WriteLogBytes(const char* bytes, size_t count);  // then CR LF
    void FlushLog();

  private:
    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<tallow::LogFile> m_logFile;
};

CTallowFenwickProjApp& TheApp();
