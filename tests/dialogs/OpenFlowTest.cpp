// Open end to end inside one process: the Select File dialog, the scan
// worker over the real frame, the tree, the output lines and the log.
#include "app/Application.h"
#include "app/MainFrame.h"
#include "dialogs/SelectFilesDlg.h"
#include "scan/ScanWorker.h"
#include "tests/app/FrameFixture.h"
#include "tests/app/ShellTestMain.h"
#include "views/XHtmlTree.h"

#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// This is the exact text the frame shows and logs when a scan ends normally. It is used both to
// wait for the end and to close the expected log tail.
const QString kCompleted =
    QStringLiteral("Scanning process completed for selected file, click on folder to see recovered email items.");

// Writes `messages` mbox messages, each opened by a "From " line. Zero gives an empty file. A
// failed open goes unnoticed and leaves the file missing.
QString WriteMailbox(const QString& path, int messages) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < messages; ++i)
        file.write(QStringLiteral("From someone@example.com Tue Feb  6 10:00:00 2024\nSubject: %1\n\nbody\n\n")
                       .arg(i)
                       .toUtf8());
    return path;
}

// Drives the modal dialog from inside its event loop: Add Files, then OK
// once the rows are in (or Cancel).
void AnswerDialogLater(const QString& tempFolder, bool ok) {
    // OnOpen runs the dialog modally and does not return until it closes. So the answers have to
    // come from a timer that fires inside the dialog's own event loop. The timer has no parent and
    // deletes itself once it has answered.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda is copied into the connection, so the step counter is shared through a pointer so
    // that each tick sees the last one's progress.
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tempFolder, ok] {
        CSelectFilesDlg* dlg = g_selectFilesDlg;
        // Ticks before the dialog is shown, or after it has closed, do nothing.
        if (!dlg || !dlg->isVisible()) return;
        if (*step == 0) {
            // The first tick starts Add Files, which consumes the scripted file selection and
            // starts a worker. Later ticks wait until that worker is gone, meaning the rows are
            // in.
            dlg->OnAddFiles();
            *step = 1;
        } else if (!dlg->HasWorker()) {
            // The temporary folder has to be valid before OK, or OK refuses and the dialog stays
            // open.
            dlg->SetTempFolderText(tempFolder);
            timer->deleteLater();
            if (ok) dlg->OnOK();
            else dlg->OnCancel();
        }
    });
    timer->start();
}

}  // namespace

class OpenFlowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

  private slots:
    void openTwoMailboxes() {
        FrameFixture f;
        const QString first = WriteMailbox(dir.filePath("first.mbox"), 3);
        const QString second = WriteMailbox(dir.filePath("second.mbox"), 0);
        f.prompts.fileSelections.push_back({first, second});
        AnswerDialogLater(dir.path(), true);
        // Returns once the dialog closes, but the scan continues on the worker, hence the waits
        // below.
        f.frame->OnOpen();

        QTRY_VERIFY_WITH_TIMEOUT(f.Messages().contains(kCompleted), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.frame->IsBusy(), 20000);

        CXHtmlTree* tree = f.frame->m_pMailboxTree;
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 2);
        const QStringList expectedChildren{QStringLiteral("first.mbox(3)"), QStringLiteral("second.mbox(0)")};
        const QStringList paths{first, second};
        for (int i = 0; i < 2; ++i) {
            HTREEITEM root = tree->topLevelItem(i);
            QCOMPARE(tree->GetItemText(root), paths[i]);
            QCOMPARE(tree->GetItemText(tree->GetChildItem(root)), expectedChildren[i]);
            // Item data is the 1-based position of the mailbox, the same on the root and on its
            // child.
            QCOMPARE(tree->GetItemData(root), quintptr(i + 1));
            QCOMPARE(tree->GetItemData(tree->GetChildItem(root)), quintptr(i + 1));
            QCOMPARE(tree->GetStateImage(root), 2);
            QVERIFY(root->isExpanded());
        }
        // No progress update outlives the scan: the bar ends hidden at 0.
        QVERIFY(f.frame->ProgressBar()->isHidden());
        QCOMPARE(f.frame->ProgressBar()->value(), 0);
        QCOMPARE(f.frame->Session().m_mailboxes.size(), size_t(2));
        // Three messages give four offsets: the start, one per later message, and the end.
        QCOMPARE(f.frame->Session().m_mailboxes[0].pFile->m_offsets.size(), size_t(4));
        QCOMPARE(f.frame->Session().m_nMailboxCount, 2);
        // The selection is consumed by the scan, the current file is the last one scanned, and the
        // temporary folder is the one set in the dialog.
        QVERIFY(f.Session().m_selectedFiles.isEmpty());
        QCOMPARE(f.Session().m_strCurrentFile, second);
        QCOMPARE(f.Session().m_strTempFolder, dir.path());

        const QStringList log = LogLines(TheApp().m_strLogPath);
        // The log may already hold lines from earlier runs, so only the part from this run's first
        // "selected" line onward is compared.
        const QStringList tail = log.mid(log.indexOf(first + " File is selected for conversion...."));
        const QStringList expected{first + " File is selected for conversion....",
                                   second + " File is selected for conversion....",
                                   "Processing File: " + first,
                                   "Total number of emails found: (3)",
                                   "Processing File: " + second,
                                   "Total number of emails found: (0)",
                                   kCompleted};
        QCOMPARE(tail, expected);
    }

    // Stop while the second of three files starts: it keeps a partial count,
    // the third is never added, and the last box says the scan was stopped.
    void stopDuringTheSecondOfThreeFiles() {
        FrameFixture f;
        // The middle mailbox holds 300 messages, so it is still being scanned when the stop
        // arrives.
        const QStringList paths{WriteMailbox(dir.filePath("s1.mbox"), 2), WriteMailbox(dir.filePath("s2.mbox"), 300),
                                WriteMailbox(dir.filePath("s3.mbox"), 2)};
        f.prompts.fileSelections.push_back(paths);
        // This answers Yes to the frame's "Are you sure to stop" question.
        f.prompts.answers.push_back(tallow::ui::Answer::Yes);
        CXHtmlTree* tree = f.frame->m_pMailboxTree;
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(tree->model(), &QAbstractItemModel::rowsInserted, this, [&f, tree, once] {
            if (tree->topLevelItemCount() < 2) return;
            QObject::disconnect(*once);
            f.frame->OnStop();
        });
        AnswerDialogLater(dir.path(), true);
        f.frame->OnOpen();

        const QString stopped = QString::fromStdU16String(tallow::kScanStoppedText);
        QTRY_VERIFY_WITH_TIMEOUT(f.Messages().contains(stopped), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.frame->IsBusy(), 20000);
        QVERIFY(!f.Messages().contains(kCompleted));
        QVERIFY(f.Messages().contains(QStringLiteral("Are you sure to stop the running process?")));
        QCOMPARE(tree->topLevelItemCount(), 2);
        const QString partial = tree->GetItemText(tree->GetChildItem(tree->topLevelItem(1)));
        // The second mailbox keeps whatever count it reached, which must be short of the full 300.
        QVERIFY2(partial.startsWith("s2.mbox(") && partial != "s2.mbox(300)", qPrintable(partial));
        QVERIFY(f.Session().m_selectedFiles.isEmpty());
    }

    // Cancel returns from OnOpen with no scan started, no rows and no selection left behind.
    void cancelLeavesEverythingAsItWas() {
        FrameFixture f;
        const QString path = WriteMailbox(dir.filePath("kept.mbox"), 1);
        f.prompts.fileSelections.push_back({path});
        AnswerDialogLater(dir.path(), false);
        f.frame->OnOpen();
        QCOMPARE(f.Session().m_bProcessRunning.load(), 0);
        QVERIFY(!f.frame->IsBusy());
        QCOMPARE(f.frame->m_pMailboxTree->topLevelItemCount(), 0);
        QVERIFY(f.Session().m_selectedFiles.isEmpty());
    }
};

TALLOW_SHELL_TEST_MAIN(OpenFlowTest)
#include "OpenFlowTest.moc"
