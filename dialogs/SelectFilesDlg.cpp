/*
 * Builds and runs the Select File dialog. The user fills a one-column list of paths through Add
 * Files (a multi-select file dialog) or Search File (a folder walk), prunes it with Remove and
 * Remove All, picks a temporary folder and confirms with OK. Each gathering job runs on a detached
 * worker thread that reaches the dialog only through a DialogLink, whose blocking queued calls
 * change the list on the UI thread and are skipped once the dialog is gone. The shared m_bRunning
 * flag starts and stops a job, and m_listed mirrors the rows for duplicate checks. m_nWorkersAlive
 * and m_pending let OK and Cancel wait for the workers to report back.
 */
#include "dialogs/SelectFilesDlg.h"

#include "dialogs/FolderSearch.h"
#include "dialogs/NonUtf8Names.h"
#include "dialogs/UiPrompts.h"
#include "host/PathNames.h"
#include "host/WorkFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

#include <chrono>
#include <thread>

// Set by SelectFilesDlg on each call; the destructor clears it when it still points at the dialog
// being destroyed.
CSelectFilesDlg* g_selectFilesDlg = nullptr;

namespace {

const QString kIdleHint = QStringLiteral("Add files to continue the process.");
const QString kPleaseWait = QStringLiteral("Please wait while process is running.");

// Dialog units of the 8-point dialog font to pixels (base units 6 x 13).
QRect Du(int x, int y, int w, int h) {
    // One horizontal unit is 6/4 pixels and one vertical unit 13/8, rounded half up. For example,
    // the fixed size 359 by 285 gives (1077 + 1) / 2 = 539 by (3705 + 4) / 8 = 463 pixels.
    auto px = [](int v) { return (v * 3 + 1) / 2; };
    auto py = [](int v) { return (v * 13 + 4) / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

QString TotalFilesText(int rows) { return QStringLiteral("Total number of files: [%1]").arg(rows); }

// Any kind of existing entry counts, not only a folder; stat follows links, and an empty path is
// refused before stat is called.
bool PathExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// A link to a folder counts as a folder, because stat follows links.
bool IsFolder(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A chosen file is valid when it exists and is not a folder.
bool IsChosenFileValid(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// How a worker reaches the dialog: a blocking queued call into the UI
// thread that runs only while the dialog still exists. The context object
// lives on the UI thread and goes when the worker is done.
class DialogLink {
  public:
    // The context object is created on the thread that builds the link. Both Start...Worker
    // methods build it on the UI thread, so queued calls through it run there.
    explicit DialogLink(CSelectFilesDlg* dlg) : m_dlg(dlg), m_context(new QObject) {}

    // Worker thread. Runs fn on the UI thread and waits for it.
    void Run(const std::function<void(CSelectFilesDlg&)>& fn) {
        // Call only from the worker: a blocking queued call into the context's own thread would
        // deadlock. Because the worker waits, fn and whatever it captures by reference stay alive
        // while the lambda runs.
        QMetaObject::invokeMethod(
            m_context,
            [this, &fn] {
                // A destroyed dialog turns the QPointer null, so the call is skipped and the
                // worker carries on without it.
                if (m_dlg) fn(*m_dlg);
            },
            Qt::BlockingQueuedConnection);
    }
    // Worker thread, last call: tells the dialog and lets the context go.
    void Finish() {
        // workerDone is emitted on the UI thread, where OnWorkerDone lowers the worker count; with
        // the dialog gone nothing is emitted.
        Run([](CSelectFilesDlg& dlg) { emit dlg.workerDone(); });
        // Called from the worker after its last blocking call has returned; the deletion is queued
        // to the UI thread, where the context lives.
        m_context->deleteLater();
    }

  private:
    QPointer<CSelectFilesDlg> m_dlg;  // read on the UI thread only
    QObject* m_context;
};

constexpr int kAddChunk = 256;      // paths checked per hand-over
constexpr int kSearchBatch = 1000;  // rows per hand-over at most
// A batch this old goes over even when it holds fewer than kSearchBatch rows.
constexpr auto kSearchBatchAge = std::chrono::milliseconds(60);

}  // namespace

// Creates the dialog when none exists or the last one was destroyed, in which case the QPointer
// reads null. parent is used only for that creation.
CSelectFilesDlg& SelectFilesDlg(QWidget* parent) {
    static QPointer<CSelectFilesDlg> s_dlg;
    if (!s_dlg) s_dlg = new CSelectFilesDlg(parent);
    g_selectFilesDlg = s_dlg;
    return *s_dlg;
}

CSelectFilesDlg::CSelectFilesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select File"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // BuildControls must come first, because ResetForShowing fills the widgets it creates.
    BuildControls();
    connect(this, &CSelectFilesDlg::workerDone, this, &CSelectFilesDlg::OnWorkerDone);
    ResetForShowing();
}

CSelectFilesDlg::~CSelectFilesDlg() {
    // A worker still running sees the flag, ends its walk and finds the
    // dialog gone at its next hand-over.
    m_bRunning->store(0);
    // Cleared only when it still names this object.
    if (g_selectFilesDlg == this) g_selectFilesDlg = nullptr;
}

void CSelectFilesDlg::BuildControls() {
    setFixedSize(Du(0, 0, 359, 285).size());

    auto* groupTemp = new QGroupBox(QStringLiteral("Select temporary path:"), this);
    groupTemp->setGeometry(Du(5, 5, 351, 30));
    auto* groupFiles = new QGroupBox(QStringLiteral("Add Files:"), this);
    groupFiles->setGeometry(Du(4, 37, 352, 225));

    m_editTempFolder = new QLineEdit(this);
    m_editTempFolder->setGeometry(Du(11, 16, 313, 14));
    m_editTempFolder->setReadOnly(true);

    m_btnBrowse = new QPushButton(QStringLiteral("..."), this);
    m_btnBrowse->setGeometry(Du(329, 15, 21, 16));

    // A button given no tip gets neither a tooltip nor an icon, as with Remove All.
    // setAutoDefault(false) keeps a focused button from taking the default role, which stays with
    // OK.
    auto makeButton = [this](const QString& text, QRect where, const QString& tip, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(text, this);
        button->setGeometry(where);
        button->setAutoDefault(false);
        if (!tip.isEmpty()) {
            button->setToolTip(tip);
            button->setIcon(style()->standardIcon(icon));
        }
        return button;
    };
    m_btnAddFiles =
        makeButton(QStringLiteral("Add Files"), Du(13, 51, 55, 18), QStringLiteral("Add"), QStyle::SP_FileIcon);
    m_btnSearch = makeButton(QStringLiteral("Search File"), Du(74, 51, 65, 18), QStringLiteral("Search File(s)"),
                             QStyle::SP_FileDialogContentsView);
    m_btnRemove =
        makeButton(QStringLiteral("Remove "), Du(144, 51, 55, 18), QStringLiteral("Remove"), QStyle::SP_TrashIcon);
    m_btnRemoveAll = makeButton(QStringLiteral("Remove All"), Du(203, 51, 65, 18), {}, {});
    m_btnBrowse->setAutoDefault(false);

    m_pFileList = new QTreeWidget(this);
    m_pFileList->setGeometry(Du(10, 72, 340, 143));
    m_pFileList->setColumnCount(1);
    m_pFileList->setHeaderLabels({QStringLiteral("File Name")});
    m_pFileList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pFileList->header()->setStretchLastSection(false);
    m_pFileList->setColumnWidth(0, 500);
    m_pFileList->setRootIsDecorated(false);
    // Uniform heights let the view skip measuring each row, which matters once a search has added
    // thousands.
    m_pFileList->setUniformRowHeights(true);
    m_pFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pFileList->setAllColumnsShowFocus(true);
    m_pFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_editStatus = new QLineEdit(this);
    m_editStatus->setGeometry(Du(11, 219, 330, 17));
    m_editStatus->setReadOnly(true);
    m_editStatus->setFrame(false);

    m_progress = new QProgressBar(this);
    m_progress->setGeometry(Du(10, 244, 298, 10));
    m_progress->setTextVisible(false);

    m_btnStop = makeButton(QStringLiteral("Stop"), Du(311, 238, 39, 17), QStringLiteral("Stop the process"),
                           QStyle::SP_BrowserStop);
    m_btnOK = makeButton(QStringLiteral("OK"), Du(129, 265, 50, 16), QStringLiteral("Ok"), QStyle::SP_DialogOkButton);
    m_btnOK->setDefault(true);
    m_btnCancel = makeButton(QStringLiteral("Cancel"), Du(184, 265, 50, 16), QStringLiteral("Cancel"),
                             QStyle::SP_DialogCancelButton);

    m_searchTimer = new QTimer(this);
    // Runs only during a search, moving the bar one step of 1000 every 100 ms.
    m_searchTimer->setInterval(100);
    connect(m_searchTimer, &QTimer::timeout, this, &CSelectFilesDlg::OnSearchTimer);

    connect(m_btnAddFiles, &QPushButton::clicked, this, &CSelectFilesDlg::OnAddFiles);
    connect(m_btnSearch, &QPushButton::clicked, this, &CSelectFilesDlg::OnSearchFile);
    connect(m_btnRemove, &QPushButton::clicked, this, &CSelectFilesDlg::OnRemove);
    connect(m_btnRemoveAll, &QPushButton::clicked, this, &CSelectFilesDlg::OnRemoveAll);
    connect(m_btnStop, &QPushButton::clicked, this, &CSelectFilesDlg::OnStop);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CSelectFilesDlg::OnBrowseTempFolder);
    connect(m_btnOK, &QPushButton::clicked, this, &CSelectFilesDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSelectFilesDlg::OnCancel);

    // Enter and Esc end nothing: the keys are swallowed wherever focus is.
    installEventFilter(this);
    // Only children that exist now are filtered; widgets created later, such as message boxes
    // owned by the dialog, are not.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Leaves m_bRunning and m_nWorkersAlive alone, because a worker from an earlier showing may still
// report back. The list and m_listed are cleared together so the duplicate check matches the rows.
void CSelectFilesDlg::ResetForShowing() {
    m_pFileList->clear();
    m_listed.clear();
    // Each showing starts at the system temporary folder, dropping any folder picked earlier.
    m_editTempFolder->setText(QString::fromStdU16String(tallow::SystemTempFolder()));
    m_progress->setVisible(false);
    m_btnStop->setVisible(false);
    m_pending = Pending::None;
    m_btnOK->setEnabled(true);
    m_btnCancel->setEnabled(true);
    SetStatus(kIdleHint);
}

int CSelectFilesDlg::DoModal() {
    ResetForShowing();
    return exec();
}

// Rows come back in list order, which is also the order in which OK appends them to the selection
// target.
QStringList CSelectFilesDlg::ListedPaths() const {
    QStringList paths;
    paths.reserve(m_pFileList->topLevelItemCount());
    for (int i = 0; i < m_pFileList->topLevelItemCount(); ++i) paths << m_pFileList->topLevelItem(i)->text(0);
    return paths;
}

QString CSelectFilesDlg::StatusText() const { return m_editStatus->text(); }
QString CSelectFilesDlg::TempFolderText() const { return m_editTempFolder->text(); }
void CSelectFilesDlg::SetTempFolderText(const QString& text) { m_editTempFolder->setText(text); }

// Paths are compared exactly: on Linux "A.mbox" and "a.mbox" are two files.
bool CSelectFilesDlg::IsNotInList(const QString& path) const { return !m_listed.contains(path); }

void CSelectFilesDlg::SetStatus(const QString& text) { m_editStatus->setText(text); }

// With rows present it shows the total, so 3 rows give "Total number of files: [3]". An empty list
// shows the idle hint or, with false, an empty status.
void CSelectFilesDlg::ShowTotalOrHint(bool bEmptyGivesHint) {
    const int rows = m_pFileList->topLevelItemCount();
    if (rows > 0) SetStatus(TotalFilesText(rows));
    else SetStatus(bEmptyGivesHint ? kIdleHint : QString());
}

// Goes through tallow::ui::InfoBox, so an installed scripted prompt replaces the real box.
void CSelectFilesDlg::ShowInfo(const QString& text) { tallow::ui::InfoBox(this, text); }

// All refused names share one box, one sentence per line; an empty list shows nothing.
void CSelectFilesDlg::ShowNonUtf8Names(const QStringList& refused) {
    if (refused.isEmpty()) return;
    QStringList lines;
    for (const QString& name : refused) lines << tallow::NonUtf8NameMessage(name);
    ShowInfo(lines.join(QLatin1Char('\n')));
}

void CSelectFilesDlg::SetRunningLook(bool bRunning) {
    m_btnStop->setVisible(bRunning);
    m_progress->setVisible(bRunning);
}

// Every row is also entered in m_listed, which keeps the duplicate check in step with the tree.
void CSelectFilesDlg::AppendRow(const QString& path, bool bWithImage) {
    auto* item = new QTreeWidgetItem(QStringList{path});
    if (bWithImage) item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    m_pFileList->addTopLevelItem(item);
    m_listed.insert(path);
}

// ---- Add Files ----

void CSelectFilesDlg::OnAddFiles() {
    // Only one job runs at a time, because both kinds share m_bRunning.
    if (IsRunning()) {
        ShowInfo(QStringLiteral("Please stop the running process to add file(s) in the list."));
        return;
    }
    QStringList refused;
    // No start folder is passed, so the file dialog opens where it was last left. Refused names
    // are reported before any checking starts.
    const QStringList paths = tallow::WithoutNonUtf8Names(
        tallow::ui::FileDialogs().OpenFiles(this, QStringLiteral("Open"), QString(), QString()), refused);
    ShowNonUtf8Names(refused);
    if (paths.isEmpty()) {
        // Used when the dialog was cancelled or every name was refused: -1 tells EndAddFiles that
        // no worker ran.
        EndAddFiles(-1);
        return;
    }
    SetStatus(kPleaseWait);
    // Raised on the UI thread before the thread starts, so the worker's first load already sees 1.
    m_bRunning->store(1);
    BeginAddFiles(paths.size());
    StartAddFilesWorker(paths);
}

void CSelectFilesDlg::BeginAddFiles(int count) {
    SetRunningLook(true);
    // The range is the number of chosen paths.
    m_progress->setRange(0, count);
    m_progress->setValue(0);
}

void CSelectFilesDlg::AppendAddedFile(const QString& path, int progressPos) {
    AppendRow(path, true);
    m_progress->setValue(progressPos);
    // The status shows the latest path until EndAddFiles replaces it with the total or the hint.
    SetStatus(path);
}

// count < 0: the file dialog was cancelled and no worker ran.
void CSelectFilesDlg::EndAddFiles(int count) {
    // The worker passes the full count even after Stop, so the bar ends full.
    if (count >= 0) m_progress->setValue(count);
    SetRunningLook(false);
    m_bRunning->store(0);
    ShowTotalOrHint(true);
}

void CSelectFilesDlg::StartAddFilesWorker(const QStringList& paths) {
    // Counted before the thread exists, so an OK or Cancel pressed at once already waits for this
    // worker.
    ++m_nWorkersAlive;
    auto link = std::make_shared<DialogLink>(this);
    // The worker holds its own shares of the flag and the link, so both outlive the dialog if the
    // dialog goes first; paths is copied into the thread.
    auto running = m_bRunning;
    std::thread([link, running, paths] {
        // The existence checks run here; the list is only touched on the UI thread.
        for (qsizetype start = 0; start < paths.size() && running->load(); start += kAddChunk) {
            const qsizetype end = std::min<qsizetype>(start + kAddChunk, paths.size());
            std::vector<bool> valid;
            for (qsizetype i = start; i < end; ++i) valid.push_back(IsChosenFileValid(paths[i]));
            // The reference captures stay valid because Run blocks. An already listed path is
            // skipped before the stop check, and a path repeated in the same selection is skipped
            // because AppendRow has just entered it in m_listed.
            link->Run([&](CSelectFilesDlg& dlg) {
                for (qsizetype i = start; i < end; ++i) {
                    if (!dlg.IsNotInList(paths[i])) continue;
                    if (!running->load()) return;
                    // Each invalid path opens its own box, and the worker waits until that box is
                    // closed.
                    if (!valid[i - start]) dlg.ShowInfo(QStringLiteral("Selected file is not valid."));
                    else dlg.AppendAddedFile(paths[i], dlg.FileList()->topLevelItemCount());
                }
            });
        }
        // Runs after a Stop as well, so the running look always ends and the total or hint shows.
        link->Run([&](CSelectFilesDlg& dlg) { dlg.EndAddFiles(static_cast<int>(paths.size())); });
        link->Finish();
    }).detach();
}

// ---- Search File ----

void CSelectFilesDlg::OnSearchFile() {
    if (IsRunning()) {
        ShowInfo(QStringLiteral("Please stop the running process to search mbox files"));
        return;
    }
    QString folder =
        tallow::ui::Folders().BrowseFolder(this, QStringLiteral("Select folder to search file(s)"), QString());
    // A cancelled folder dialog changes nothing.
    if (folder.isEmpty()) return;
    // The bar and timer start before the folder is checked. Both EndSearch(false) paths below undo
    // them and leave the status as it was.
    m_bRunning->store(1);
    m_progress->setVisible(true);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_searchTimer->start();
    folder = folder.trimmed();
    QStringList refused;
    // The root itself is refused when it may be a name that is not valid UTF-8, so no walk starts.
    if (tallow::WithoutNonUtf8Names({folder}, refused).isEmpty()) {
        ShowNonUtf8Names(refused);
        EndSearch(false);
        return;
    }
    // Anything stat does not report as a folder ends the search quietly, without a message.
    if (!IsFolder(folder)) {
        EndSearch(false);
        return;
    }
    BeginSearch();
    StartSearchFilesWorker(folder);
}

void CSelectFilesDlg::BeginSearch() { SetRunningLook(true); }

// Paths already listed are skipped, including repeats within the same batch, since each accepted
// path enters m_listed at once. The rest are added in one call, and the view scrolls to the last
// new row.
void CSelectFilesDlg::AppendFoundFiles(const QStringList& paths) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths) {
        if (!IsNotInList(path)) continue;
        m_listed.insert(path);
        rows << new QTreeWidgetItem(QStringList{path});
    }
    if (rows.isEmpty()) return;
    m_pFileList->addTopLevelItems(rows);
    m_pFileList->scrollToItem(rows.back());
}

// With false the status is left untouched. With true an empty list clears the status instead of
// showing the idle hint.
void CSelectFilesDlg::EndSearch(bool bWasFolder) {
    m_searchTimer->stop();
    m_bRunning->store(0);
    SetRunningLook(false);
    if (bWasFolder) ShowTotalOrHint(false);
}

// Each tick adds one step, and the bar wraps to 0 after 1000, so at 100 ms a full sweep takes
// about 100 seconds.
void CSelectFilesDlg::OnSearchTimer() {
    if (m_progress->value() >= 1000) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(0);
    } else {
        m_progress->setValue(m_progress->value() + 1);
    }
}

void CSelectFilesDlg::StartSearchFilesWorker(const QString& folder) {
    ++m_nWorkersAlive;
    auto link = std::make_shared<DialogLink>(this);
    auto running = m_bRunning;
    // The root goes over as local 8-bit bytes, the form the walk and IsUtf8Name work on; found
    // paths come back through decodeName.
    const std::string root = QFile::encodeName(folder).toStdString();
    std::thread([link, running, root] {
        // Rows go over in batches: by count, or by age so that a slow disk
        // still shows its finds.
        QStringList batch, refused;  // refused: names that are not valid UTF-8
        // Age is measured from the last flush, not from a batch's first row, so after a quiet
        // spell the next find goes over at once.
        auto batchStarted = std::chrono::steady_clock::now();
        // flush blocks the walk until the UI thread has added the rows, and only then clears
        // batch, so the reference capture stays valid.
        auto flush = [&] {
            if (batch.isEmpty()) return;
            link->Run([&](CSelectFilesDlg& dlg) { dlg.AppendFoundFiles(batch); });
            batch.clear();
            batchStarted = std::chrono::steady_clock::now();
        };
        // The flag is read before each folder entry, so Stop ends the walk at the next entry.
        tallow::SearchFolder(
            root, [&] { return running->load() != 0; },
            [&](std::string&& path) {
                // A name that is not UTF-8 would be opened as its look-alike later.
                if (!tallow::IsUtf8Name(path)) {
                    // Refused names are collected and shown together once the walk is over.
                    refused << QFile::decodeName(QByteArray::fromStdString(path));
                    return;
                }
                batch << QFile::decodeName(QByteArray::fromStdString(path));
                // For example, 2500 finds made within 60 ms leave as batches of 1000, 1000 and
                // 500, the last one from the closing flush.
                if (batch.size() >= kSearchBatch || std::chrono::steady_clock::now() - batchStarted >= kSearchBatchAge)
                    flush();
            });
        flush();  // rows found before a Stop stay
        // EndSearch runs before the refusal box, so the total already shows behind the message.
        link->Run([&](CSelectFilesDlg& dlg) {
            dlg.EndSearch(true);
            dlg.ShowNonUtf8Names(refused);
        });
        link->Finish();
    }).detach();
}

// ---- the other buttons ----

void CSelectFilesDlg::OnStop() {
    // A No answer leaves the job running. Yes only clears the flag, and the worker winds down at
    // its next check, calling EndAddFiles or EndSearch itself.
    if (tallow::ui::AskYesNo(this, QStringLiteral("Do you want to stop the running process."))) m_bRunning->store(0);
}

void CSelectFilesDlg::OnRemove() {
    if (IsRunning()) {
        ShowInfo(QStringLiteral("Please stop the running process to remove file(s) from the list."));
        return;
    }
    if (m_pFileList->topLevelItemCount() == 0) {
        ShowInfo(QStringLiteral("No file(s) is present in the list to remove."));
        return;
    }
    const QList<QTreeWidgetItem*> selected = m_pFileList->selectedItems();
    if (selected.isEmpty()) {
        ShowInfo(QStringLiteral("No file(s) selected to remove."));
        return;
    }
    // m_listed drops the path so it can be added again; deleting the item also removes it from the
    // tree.
    for (QTreeWidgetItem* item : selected) {
        m_listed.remove(item->text(0));
        delete item;
    }
    ShowTotalOrHint(true);
}

// Only pointers are kept, so both objects must stay alive while the dialog can write to them, or
// be swapped back with ResetSelectionTarget.
void CSelectFilesDlg::SetSelectionTarget(QStringList& files, QString& tempFolder) {
    m_pSelectedFiles = &files;
    m_pTempFolder = &tempFolder;
}

// Runs without checking for a job. It also empties the selection target, dropping any files an
// earlier OK appended there.
void CSelectFilesDlg::OnRemoveAll() {
    if (m_pFileList->topLevelItemCount() == 0) {
        ShowInfo(QStringLiteral("No file is present in the list to remove"));
        return;
    }
    m_pFileList->clear();
    m_listed.clear();
    m_pSelectedFiles->clear();
    SetStatus(kIdleHint);
}

void CSelectFilesDlg::OnBrowseTempFolder() {
    const QString chosen = tallow::ui::Folders().BrowseFolder(this, QStringLiteral("Select temporary folder path."),
                                                              m_editTempFolder->text());
    if (!chosen.isEmpty()) {
        const QString folder = chosen.trimmed();
        // A choice that is not a folder leaves the text unchanged.
        if (IsFolder(folder)) m_editTempFolder->setText(folder);
    }
    // Checked even after a cancelled picker, so an invalid current text is reported every time.
    if (!PathExists(m_editTempFolder->text())) ShowInfo(QStringLiteral("Please select valid folder path."));
}

void CSelectFilesDlg::OnOK() {
    if (m_nWorkersAlive > 0) {
        // Ends once the worker has reported back; the event loop keeps running.
        m_pending = Pending::Ok;
        m_bRunning->store(0);
        return;
    }
    const QString folder = m_editTempFolder->text();
    // Any existing entry passes, not only a folder.
    if (!PathExists(folder)) {
        ShowInfo(QStringLiteral(
            "Please select valid temporary folder path to create temporary files during conversion process."));
        return;
    }
    *m_pTempFolder = folder;
    // The temporary folder has already been stored here, even when an empty list keeps the dialog
    // open.
    if (m_pFileList->topLevelItemCount() == 0) {
        ShowInfo(QStringLiteral("Please select files to continue the process."));
        return;
    }
    *m_pSelectedFiles << ListedPaths();
    // The paths were appended to the target, not assigned, so earlier entries stay.
    accept();
}

void CSelectFilesDlg::OnCancel() {
    // Only records the wish and stops the job; OnWorkerDone calls reject once the worker has
    // reported.
    if (m_nWorkersAlive > 0) {
        m_pending = Pending::Cancel;
        m_bRunning->store(0);
        return;
    }
    reject();
}

// A second worker can be alive when a stopped job has not yet reported and a new one has started;
// the pending action waits for the last one. The guard keeps the count from going below zero. OnOK
// reruns its checks, so a failed check keeps the dialog open.
void CSelectFilesDlg::OnWorkerDone() {
    if (m_nWorkersAlive > 0 && --m_nWorkersAlive > 0) return;
    const Pending pending = m_pending;
    m_pending = Pending::None;
    if (pending == Pending::Ok) OnOK();
    else if (pending == Pending::Cancel) reject();
}

bool CSelectFilesDlg::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride is eaten as well as KeyPress, so neither a shortcut nor the focused widget
    // sees Return, Enter or Esc.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers key presses that reach the dialog itself, where QDialog would otherwise accept on Enter
// and reject on Esc.
void CSelectFilesDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box cancels.
void CSelectFilesDlg::closeEvent(QCloseEvent* event) {
    // Ignoring keeps the window open; OnCancel then rejects at once or, while a worker is alive,
    // once it reports back.
    event->ignore();
    OnCancel();
}
