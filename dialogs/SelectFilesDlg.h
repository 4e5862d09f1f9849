#pragma once
// The "Select File" dialog: the user gathers mailbox files (a file dialog
// with multiple selection, or a search through a folder tree) and picks the
// temporary folder. One object lives for the whole run (g_selectFilesDlg);
// every showing starts with an empty list.
//
// Add Files and Search File each run on a worker thread that hands its rows
// to the dialog with blocking queued calls. The dialog never waits for a
// worker: OK, Cancel and the close box while a worker runs only clear
// m_bRunning, and the dialog ends once the worker has reported that it is
// done, the event loop running meanwhile.

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

class CSelectFilesDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSelectFilesDlg(QWidget* parent = nullptr);
    ~CSelectFilesDlg() override;

    // Resets the window (empty list, system temporary folder, idle status)
    // and runs it modally; QDialog::Accepted on OK.
    int DoModal();
    // The same reset without running the event loop (tests show the dialog
    // themselves).
    void ResetForShowing();

    // Where OK writes its answer: the chosen paths are appended to files
    // (which Remove All empties) and the temporary folder is stored. Until
    // set, the dialog's own SelectedFiles() and TempFolder() hold them.
    void SetSelectionTarget(QStringList& files, QString& tempFolder);
    void ResetSelectionTarget() { SetSelectionTarget(m_ownSelectedFiles, m_ownTempFolder); }
    const QStringList& SelectedFiles() const { return *m_pSelectedFiles; }
    const QString& TempFolder() const { return *m_pTempFolder; }

    // Button handlers.
    void OnAddFiles();
    void OnSearchFile();
    void OnRemove();
    void OnRemoveAll();
    void OnStop();
    void OnBrowseTempFolder();
    void OnOK();
    void OnCancel();

    // State for the test hook and the tests.
    bool IsRunning() const { return m_bRunning->load() != 0; }
    bool HasWorker() const { return m_nWorkersAlive > 0; }
    QStringList ListedPaths() const;
    QString StatusText() const;
    QString TempFolderText() const;
    void SetTempFolderText(const QString& text);
    QTreeWidget* FileList() const { return m_pFileList; }
    bool IsNotInList(const QString& path) const;

    // Called on the UI thread by the workers' hand-overs.
    void AppendAddedFile(const QString& path, int progressPos);
    void AppendFoundFiles(const QStringList& paths);
    void BeginAddFiles(int count);
    void EndAddFiles(int count);
    void BeginSearch();
    void EndSearch(bool bWasFolder);
    void ShowInfo(const QString& text);
    // One message box for the names that are not valid UTF-8 and were left out.
    void ShowNonUtf8Names(const QStringList& refused);

    // 1 while an Add Files or Search File worker works through its paths.
    // Shared with the worker, which may outlive the dialog window.
    std::shared_ptr<std::atomic<int>> m_bRunning = std::make_shared<std::atomic<int>>(0);

  signals:
    void workerDone();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class Pending { None, Ok, Cancel };

    QStringList m_ownSelectedFiles;
    QString m_ownTempFolder;
    QStringList* m_pSelectedFiles = &m_ownSelectedFiles;
    QString* m_pTempFolder = &m_ownTempFolder;

    void BuildControls();
    void SetStatus(const QString& text);
    void ShowTotalOrHint(bool bEmptyGivesHint);
    void AppendRow(const QString& path, bool bWithImage);
    void OnSearchTimer();
    void OnWorkerDone();
    void SetRunningLook(bool bRunning);
    void StartAddFilesWorker(const QStringList& paths);
    void StartSearchFilesWorker(const QString& folder);

    QLineEdit* m_editTempFolder = nullptr;  // 1004
    QTreeWidget* m_pFileList = nullptr;     // 1003
    QPushButton* m_btnAddFiles = nullptr;   // 1033
    QPushButton* m_btnSearch = nullptr;     // 1039
    QPushButton* m_btnRemove = nullptr;     // 1010
    QPushButton* m_btnRemoveAll = nullptr;  // 1030
    QPushButton* m_btnBrowse = nullptr;     // 1006
    QPushButton* m_btnStop = nullptr;       // 1005
    QProgressBar* m_progress = nullptr;     // 1037
    QLineEdit* m_editStatus = nullptr;      // 1002
    QPushButton* m_btnOK = nullptr;         // 3
    QPushButton* m_btnCancel = nullptr;     // 4
    QTimer* m_searchTimer = nullptr;        // timer 1000
    QSet<QString> m_listed;                 // the paths in the list, for the duplicate check
    int m_nWorkersAlive = 0;                // workers started and not yet reported done
    Pending m_pending = Pending::None;
};

// The one dialog object of the run; created on first use.
CSelectFilesDlg& SelectFilesDlg(QWidget* parent = nullptr);
extern CSelectFilesDlg* g_selectFilesDlg;
