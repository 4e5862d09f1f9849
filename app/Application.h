#pragma once
// The application object: the state every window and worker shares, the
// start-up sequence, the per-run log file and the temporary work folder.
// There is one, reached through TheApp().
#include <QString>
#include <QStringList>

#include <atomic>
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
    // Busy flag: 1 while an operation runs. Workers test it to stop early;
    // the Stop command clears it. Guarded commands must use
    // CMainFrame::IsBusy(), which also covers a stopped worker that has not
    // ended yet.
    std::atomic<int> m_bProcessRunning{0};
    // Mailbox processed last by a scan or snapshot load. Workers write it
    // only through CMainFrame::RunOnUiThread.
    QString m_strCurrentFile;
    // Temporary folder chosen in the Select File dialog ("" = system temp).
    QString m_strTempFolder;
    QString m_strLogPath;
    // Mailbox paths chosen in the Select File dialog, consumed by the scan.
    QStringList m_selectedFiles;

    // Start-up after the QApplication exists: refuses a second copy, creates
    // and shows the main frame, starts the test hook, and scans the mailbox
    // paths given on the command line. False ends the process.
    // refusedNames: command-line names that are not valid UTF-8, reported
    // once the window is up.
    bool InitInstance(const QStringList& mailboxPaths = {}, const QStringList& refusedNames = {});
    // Set at program load from the single-instance guard.
    bool m_bAnotherInstanceRunning = false;

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    void SetMainFrame(CMainFrame* frame) { m_pMainFrame = frame; }

    // The log file on the Desktop: one per run, named after the local time;
    // appended to (no second byte-order mark) when that name already exists.
    // UI thread only.
    void OpenLogFile();
    void WriteLogLine(const QString& line);
    void WriteLogBytes(const char* bytes, size_t count);  // then CR LF
    void FlushLog();

    // Work folder helpers over m_strTempFolder.
    QString GetTempWorkFolder() const;  // ends in "/"; empty when unusable
    void DeleteFolderContents(const QString& folder) const;
    void RemoveTempWorkFolder() const;
    QString CreateBlankPreviewPage() const;  // the browser's blank page

private:
    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<tallow::LogFile> m_logFile;
};

CTallowFenwickProjApp& TheApp();
