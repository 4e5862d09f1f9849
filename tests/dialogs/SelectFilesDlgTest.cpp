// The Select File dialog on its own: rows, duplicate check, the messages,
// Remove / Remove All, OK and Cancel, and the two workers.
#include "app/Application.h"
#include "dialogs/SelectFilesDlg.h"
#include "dialogs/UiPrompts.h"
#include "tests/app/ShellTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tallow::ui::Answer;
using tallow::ui::ScriptedPrompts;

namespace {

// Creates any missing parent folders, then writes a one-message mbox at the path and returns the
// path.
QString Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("From a@b Mon Jan  1 00:00:00 2024\n\nx\n");
    return path;
}

}  // namespace

// Each test function gets a fresh dialog and fresh scripted prompts. The temporary folder lives as
// long as the test object, so it is shared by every function.
class SelectFilesDlgTest : public QObject {
    Q_OBJECT

    ScriptedPrompts prompts;
    std::unique_ptr<CSelectFilesDlg> dlg;
    // Where OK writes the chosen files and the temporary folder.
    QStringList selectedFiles;
    QString tempFolder;
    QTemporaryDir dir;

    // Waits up to 20 s for the dialog's worker to finish. On timeout the QTRY macro fails the test
    // and returns from this helper only, not from the caller.
    void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!dlg->HasWorker(), 20000); }

    // Queues the paths as the next file-picker answer, runs Add Files, and returns once its worker
    // is done.
    void AddFiles(const QStringList& paths) {
        prompts.fileSelections.push_back(paths);
        dlg->OnAddFiles();
        WaitIdle();
    }

  private slots:
    void init() {
        // Prompts are replaced and reinstalled before the dialog is built, so nothing queued by an
        // earlier test leaks in.
        prompts = ScriptedPrompts();
        prompts.InstallAll();
        selectedFiles.clear();
        tempFolder.clear();
        dlg = std::make_unique<CSelectFilesDlg>();
        // The targets must be set before OK can run, since OK writes into them.
        dlg->SetSelectionTarget(selectedFiles, tempFolder);
        dlg->ResetForShowing();
        dlg->show();
    }
    void cleanup() {
        // A worker still running from a test is awaited before the dialog is destroyed.
        if (dlg) WaitIdle();
        dlg.reset();
        ScriptedPrompts::UninstallAll();
    }

    void startsIdleWithTheSystemTempFolder() {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Select File"));
        QCOMPARE(dlg->StatusText(), QStringLiteral("Add files to continue the process."));
        // The default temporary folder ends in a slash and is an existing folder.
        QVERIFY(dlg->TempFolderText().endsWith('/'));
        QVERIFY(QFileInfo(dlg->TempFolderText()).isDir());
        QCOMPARE(dlg->FileList()->headerItem()->text(0), QStringLiteral("File Name"));
        QCOMPARE(dlg->FileList()->columnWidth(0), 500);
    }

    // One row per file: the same path twice is one row; another letter case
    // is another file on Linux and gets its own row.
    void duplicateCheckIsExact() {
        const QString lower = Touch(dir.filePath("dup/a.mbox"));
        const QString upper = Touch(dir.filePath("dup/A.mbox"));
        // Adding the same path twice yields one row, and no message is shown for the duplicate.
        AddFiles({lower, lower});
        AddFiles({lower, upper});
        QCOMPARE(dlg->ListedPaths(), (QStringList{lower, upper}));
        QCOMPARE(dlg->StatusText(), QStringLiteral("Total number of files: [2]"));
        QVERIFY(prompts.Texts().isEmpty());
        QVERIFY(!dlg->IsRunning());
    }

    // A file that no longer exists is refused with a message, while the other file in the same
    // pick is still added.
    void deletedFileIsNotValid() {
        const QString kept = Touch(dir.filePath("del/kept.mbox"));
        const QString gone = Touch(dir.filePath("del/gone.mbox"));
        QFile::remove(gone);
        AddFiles({gone, kept});
        QCOMPARE(dlg->ListedPaths(), QStringList{kept});
        QCOMPARE(prompts.Texts(), QStringList{QStringLiteral("Selected file is not valid.")});
        QCOMPARE(prompts.recorded.back().caption, QStringLiteral("Tallow MBOX File Viewer v18.0"));
    }

    void cancelledFileDialogLeavesTheListAlone() {
        // An empty selection is how the scripted picker reports a cancelled file dialog.
        AddFiles({});
        QCOMPARE(dlg->ListedPaths(), QStringList{});
        QCOMPARE(dlg->StatusText(), QStringLiteral("Add files to continue the process."));
    }

    void removeSelectedRows() {
        QStringList paths;
        for (int i = 0; i < 4; ++i) paths << Touch(dir.filePath(QStringLiteral("rm/%1.mbox").arg(i)));
        AddFiles(paths);
        QTreeWidget* list = dlg->FileList();
        // Rows 0, 1 and 3 are selected, so only the path at row 2 survives.
        for (int row : {0, 1, 3}) list->topLevelItem(row)->setSelected(true);
        dlg->OnRemove();
        QCOMPARE(dlg->ListedPaths(), QStringList{paths[2]});
        QCOMPARE(dlg->StatusText(), QStringLiteral("Total number of files: [1]"));
        // A removed path can be added again.
        AddFiles({paths[0]});
        QCOMPARE(dlg->ListedPaths(), (QStringList{paths[2], paths[0]}));
    }

    // Each row gives the message Remove shows when there is nothing it can remove, and whether the
    // list had a row first.
    void removeRefusals_data() {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << false << "No file(s) is present in the list to remove.";
        QTest::newRow("nothing selected") << true << "No file(s) selected to remove.";
    }
    void removeRefusals() {
        QFETCH(bool, withRows);
        QFETCH(QString, message);
        if (withRows) AddFiles({Touch(dir.filePath("refuse/x.mbox"))});
        dlg->FileList()->clearSelection();
        dlg->OnRemove();
        QCOMPARE(prompts.Texts(), QStringList{message});
        QCOMPARE(dlg->ListedPaths().size(), withRows ? 1 : 0);
    }

    void removeAllEmptiesListAndSelection() {
        dlg->OnRemoveAll();
        // With an empty list, Remove All only shows a message.
        QCOMPARE(prompts.Texts(), QStringList{QStringLiteral("No file is present in the list to remove")});
        AddFiles({Touch(dir.filePath("all/1.mbox")), Touch(dir.filePath("all/2.mbox"))});
        // Remove All also clears the OK target, not just the rows.
        selectedFiles = QStringList{QStringLiteral("/left/over")};
        dlg->OnRemoveAll();
        QVERIFY(dlg->ListedPaths().isEmpty());
        QVERIFY(selectedFiles.isEmpty());
        QCOMPARE(dlg->StatusText(), QStringLiteral("Add files to continue the process."));
    }

    void okChecks_data() {
        QTest::addColumn<bool>("validFolder");
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("storesFolder");
        QTest::newRow("invalid folder")
            << false << true
            << "Please select valid temporary folder path to create temporary files during conversion process."
            << false;
        // A valid folder is stored even when OK is then refused for an empty list; an invalid
        // folder is not stored.
        QTest::newRow("empty list") << true << false << "Please select files to continue the process." << true;
    }
    void okChecks() {
        QFETCH(bool, validFolder);
        QFETCH(bool, withRows);
        QFETCH(QString, message);
        QFETCH(bool, storesFolder);
        if (withRows) AddFiles({Touch(dir.filePath("ok/x.mbox"))});
        const QString folder = validFolder ? dir.path() : dir.filePath("no-such-folder");
        dlg->SetTempFolderText(folder);
        dlg->OnOK();
        QCOMPARE(prompts.Texts(), QStringList{message});
        // A refused OK leaves the dialog open with result 0 and the selection target untouched.
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->result(), 0);
        QCOMPARE(tempFolder, storesFolder ? folder : QString());
        QVERIFY(selectedFiles.isEmpty());
    }

    void okAppendsRowsInOrder() {
        const QStringList paths{Touch(dir.filePath("good/b.mbox")), Touch(dir.filePath("good/a.mbox"))};
        AddFiles(paths);
        // OK appends to whatever is already in the target, and keeps row order (b before a),
        // without sorting.
        selectedFiles = QStringList{QStringLiteral("/earlier")};
        dlg->SetTempFolderText(dir.path());
        dlg->OnOK();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(selectedFiles, QStringList{QStringLiteral("/earlier")} + paths);
        QCOMPARE(tempFolder, dir.path());
    }

    void browseTempFolder() {
        const QString before = dlg->TempFolderText();
        // Cancelled: the folder stays.
        prompts.folders.push_back(QString());
        dlg->OnBrowseTempFolder();
        QCOMPARE(dlg->TempFolderText(), before);
        // A folder, with blanks around it as an edit box may give it.
        prompts.folders.push_back(QStringLiteral("  ") + dir.path() + QStringLiteral(" "));
        dlg->OnBrowseTempFolder();
        QCOMPARE(dlg->TempFolderText(), dir.path());
        QVERIFY(prompts.Texts().isEmpty());
        // A folder edited away is reported.
        dlg->SetTempFolderText(dir.filePath("vanished"));
        prompts.folders.push_back(QString());
        dlg->OnBrowseTempFolder();
        // Cancelling while the current text names a folder that does not exist shows this message.
        QCOMPARE(prompts.Texts(), QStringList{QStringLiteral("Please select valid folder path.")});
    }

    // Every regular file of the tree, depth first; links to folders are not
    // followed (the cycle below would otherwise never end), links to files count.
    void searchWalksTheTreeDepthFirst() {
        const QString root = dir.filePath("search");
        QSet<QString> expected;
        for (const char* name : {"top.mbox", "one/a.txt", "one/deeper/b", "one/deeper/c.mbox", "two/d.imm"})
            expected << Touch(root + '/' + name);
        QDir(root).mkpath("empty");
        QVERIFY(QFile::link(root, root + "/one/loop"));
        QVERIFY(QFile::link(root + "/top.mbox", root + "/two/link.mbox"));
        expected << root + "/two/link.mbox";
        QVERIFY(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0600) == 0);

        prompts.folders.push_back(root);
        dlg->OnSearchFile();
        WaitIdle();
        const QStringList rows = dlg->ListedPaths();
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()), expected);
        QCOMPARE(rows.size(), expected.size());
        // Depth first: the files under one/ are contiguous.
        QList<int> underOne;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].startsWith(root + "/one/")) underOne << i;
        QCOMPARE(underOne.size(), 3);
        // Three indices that are contiguous span exactly 2.
        QCOMPARE(underOne.back() - underOne.front(), 2);
        QCOMPARE(dlg->StatusText(), QStringLiteral("Total number of files: [6]"));
        QVERIFY(!dlg->IsRunning());

        // A second search over the same folder adds nothing.
        prompts.folders.push_back(root);
        dlg->OnSearchFile();
        WaitIdle();
        QCOMPARE(dlg->ListedPaths().size(), 6);
    }

    // "\xff.mbox" reads as U+FFFD ".mbox", the text of the real file beside
    // it: neither Add Files nor the folder search may list the look-alike.
    void namesThatAreNotUtf8AreRefused() {
        const QString message = QStringLiteral("The file name \"%1\" is not valid UTF-8; the file was not opened.");
        // Creates an empty file whose name is these exact bytes, without going through QString and
        // its encoding.
        auto makeRaw = [](const QString& folder, const char* name) {
            ::close(::open((QFile::encodeName(folder) + name).constData(), O_WRONLY | O_CREAT, 0600));
        };
        const QString picked = dir.filePath("utf8-picked");
        QDir().mkpath(picked);
        makeRaw(picked, "/\xFF.mbox");
        // A real file whose name is U+FFFD followed by ".mbox". Picking it is refused because the
        // raw 0xFF name beside it reads the same.
        const QString lookAlike = Touch(picked + QStringLiteral("/\uFFFD.mbox"));
        const QString genuine = Touch(picked + QStringLiteral("/ok.mbox"));
        AddFiles({lookAlike, genuine});
        QCOMPARE(dlg->ListedPaths(), QStringList{genuine});
        // The message quotes the picked path, and the genuine file in the same pick is still
        // listed.
        QCOMPARE(prompts.Texts(), QStringList{message.arg(lookAlike)});

        const QString searched = dir.filePath("utf8-searched");
        QDir().mkpath(searched);
        makeRaw(searched, "/\xFE.mbox");
        makeRaw(searched, "/\xFD.mbox");
        const QString found = Touch(searched + QStringLiteral("/found.mbox"));
        prompts.recorded.clear();
        prompts.folders.push_back(searched);
        dlg->OnSearchFile();
        WaitIdle();
        QCOMPARE(dlg->ListedPaths(), (QStringList{genuine, found}));
        QCOMPARE(prompts.Texts().size(), 1);
        // The two bad names in the search are reported together in one message that names both.
        QCOMPARE(prompts.Texts().front().count(QStringLiteral("is not valid UTF-8")), 2);
    }

    void searchOnAFileIsIdleAtOnce() {
        // A file given as the search root starts no worker and lists nothing.
        prompts.folders.push_back(Touch(dir.filePath("plain.mbox")));
        dlg->OnSearchFile();
        QVERIFY(!dlg->IsRunning());
        QVERIFY(!dlg->HasWorker());
        QVERIFY(dlg->ListedPaths().isEmpty());
    }

    // A folder tree large enough that a search is still walking when the
    // first rows arrive (the first hand-over holds at most one batch).
    QString ManyFiles() {
        // 50 folders of 100 empty files each, 5000 in all. They are created once and reused by
        // later tests through the shared temporary folder.
        const QString root = dir.filePath("many");
        if (QFileInfo(root).isDir()) return root;
        for (int d = 0; d < 50; ++d) {
            const QString sub = root + QStringLiteral("/d%1").arg(d);
            QDir().mkpath(sub);
            for (int f = 0; f < 100; ++f) QFile(sub + QStringLiteral("/f%1").arg(f)).open(QIODevice::WriteOnly);
        }
        return root;
    }

    // Runs action once, when the first rows of a search reach the list.
    void OnFirstRows(std::function<void()> action) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(dlg->FileList()->model(), &QAbstractItemModel::rowsInserted, this, [once, action] {
            QObject::disconnect(*once);
            action();
        });
    }

    // Stop during a search: the rows found so far stay.
    void stopDuringSearchKeepsRows() {
        prompts.folders.push_back(ManyFiles());
        // This answers Yes to the stop question.
        prompts.answers.push_back(Answer::Yes);
        OnFirstRows([this] { dlg->OnStop(); });
        dlg->OnSearchFile();
        QVERIFY(dlg->IsRunning());
        // Starting anything else while it runs is refused.
        dlg->OnAddFiles();
        dlg->OnRemove();
        QCOMPARE(prompts.Texts(),
                 (QStringList{QStringLiteral("Please stop the running process to add file(s) in the list."),
                              QStringLiteral("Please stop the running process to remove file(s) from the list.")}));
        WaitIdle();
        const int rows = dlg->FileList()->topLevelItemCount();
        // Fewer than all 5000 files proves the stop cut the walk short, while the rows already
        // found stay.
        QVERIFY2(rows > 0 && rows < 5000, qPrintable(QString::number(rows)));
        QCOMPARE(dlg->StatusText(), QStringLiteral("Total number of files: [%1]").arg(rows));
        // The stop question comes last because OnStop only runs once the first rows are delivered,
        // after the two refusals.
        QCOMPARE(prompts.Texts().last(), QStringLiteral("Do you want to stop the running process."));
    }

    // OK while a search runs ends the dialog only once the worker is done,
    // with the rows it found; the UI thread never waits meanwhile.
    void okDuringSearchWaitsForTheWorker() {
        dlg->SetTempFolderText(dir.path());
        prompts.folders.push_back(ManyFiles());
        QSignalSpy accepted(dlg.get(), &QDialog::accepted);
        bool visibleAfterOk = false;
        OnFirstRows([&] {
            dlg->OnOK();
            // Recorded inside the callback: right after OK, the dialog is still shown and its
            // worker still exists.
            visibleAfterOk = dlg->isVisible() && dlg->HasWorker();
        });
        dlg->OnSearchFile();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 20000);
        QVERIFY(visibleAfterOk);
        QVERIFY(dlg->ListedPaths().size() < 5000);
        // Accepting waits for the worker, and what OK stores is the full final row list.
        QCOMPARE(selectedFiles, dlg->ListedPaths());
    }

    // A search over 100,000 files keeps the dialog responsive: the longest
    // gap between two ticks of a 10 ms timer stays short. Opt-in (slow to
    // set up): TALLOW_SEARCH_100K=1.
    void searchOfManyFilesStaysResponsive() {
        if (qEnvironmentVariableIsEmpty("TALLOW_SEARCH_100K")) QSKIP("set TALLOW_SEARCH_100K=1 to run");
        const QString root = dir.filePath("huge");
        for (int d = 0; d < 100; ++d) {
            // d integer-divided by 10 groups the 100 leaf folders ten per parent. Each leaf gets
            // 1000 files, making 100,000.
            const QString sub = root + QStringLiteral("/d%1/e%2").arg(d / 10).arg(d);
            QDir().mkpath(sub);
            for (int f = 0; f < 1000; ++f) QFile(sub + QStringLiteral("/f%1").arg(f)).open(QIODevice::WriteOnly);
        }
        QElapsedTimer clock;
        qint64 lastTick = 0, longestGap = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            // Records the largest gap between ticks. A long gap means the UI thread was blocked by
            // adding rows.
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        prompts.folders.push_back(root);
        clock.start();
        ticker.start();
        dlg->OnSearchFile();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->HasWorker(), 120000);
        const qint64 total = clock.elapsed();
        QCOMPARE(dlg->FileList()->topLevelItemCount(), 100000);
        qInfo("100,000 files: %lld ms in all, longest UI gap %lld ms", total, longestGap);
        QVERIFY(longestGap < 400);
    }

    // The dialog going away under a running search: the worker finds it
    // gone at its next hand-over and ends without touching it.
    void destroyingTheDialogMidSearchIsSafe() {
        prompts.folders.push_back(ManyFiles());
        bool destroyed = false;
        OnFirstRows([&] {
            // The reset is queued so the dialog is not destroyed while its own list model is still
            // emitting rowsInserted.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    dlg.reset();
                    destroyed = true;
                },
                Qt::QueuedConnection);
        });
        dlg->OnSearchFile();
        QTRY_VERIFY(destroyed);
        // Gives the worker time to deliver its remaining hand-overs while the dialog no longer
        // exists.
        QTest::qWait(300);  // the worker's remaining hand-overs land on nothing
    }

    void cancelDuringAddFilesWaitsForTheWorker() {
        QStringList paths;
        for (int i = 0; i < 2000; ++i) paths << Touch(dir.filePath(QStringLiteral("cancel/%1.mbox").arg(i)));
        QSignalSpy rejected(dlg.get(), &QDialog::rejected);
        prompts.fileSelections.push_back(paths);
        dlg->OnAddFiles();
        // Cancel does not reject right away while the Add Files worker is running. Rejection comes
        // once the worker stops, with fewer than all 2000 rows.
        dlg->OnCancel();
        QCOMPARE(rejected.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rejected.count(), 1, 20000);
        QVERIFY(dlg->ListedPaths().size() < paths.size());
    }

    void enterAndEscapeDoNothing() {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            // Return, Enter and Escape are sent both to the dialog and to its list; none of them
            // closes it.
            QTest::keyClick(dlg.get(), Qt::Key(key));
            QTest::keyClick(dlg->FileList(), Qt::Key(key));
        }
        QVERIFY(dlg->isVisible());
        QSignalSpy rejected(dlg.get(), &QDialog::rejected);
        // Closing the window counts as Cancel and emits rejected exactly once.
        dlg->close();  // the close box cancels
        QCOMPARE(rejected.count(), 1);
    }
};

TALLOW_SHELL_TEST_MAIN(SelectFilesDlgTest)
#include "SelectFilesDlgTest.moc"
