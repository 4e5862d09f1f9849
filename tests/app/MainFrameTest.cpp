// The main frame: what it looks like after creation, the window messages,
// the guard on busy commands, Stop, and the command-line start.
#include "FrameFixture.h"
#include "ShellTestMain.h"

#include "app/CaptionBar.h"
#include "app/RibbonBar.h"
#include "app/StatusBar.h"
#include "app/WindowMessages.h"
#include "views/FileView.h"
#include "views/OutputList.h"
#include "views/OutputWnd.h"
#include "views/XHtmlTree.h"

#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

using namespace tallow;

class MainFrameTest : public QObject {
    Q_OBJECT
  private slots:
    void createdWindowShowsItsParts() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallow MBOX File Viewer v18.0"));
        QCOMPARE(frame.CaptionText(), QStringLiteral("Select Mbox file to continue the conversion process."));
        QVERIFY(!frame.ProgressBar()->isVisible());
        QCOMPARE(frame.FileViewPane()->windowTitle(), QStringLiteral("MBOX File View"));
        QCOMPARE(frame.OutputPane()->windowTitle(), QStringLiteral("Output"));
        QCOMPARE(frame.FileViewPane()->features(), QDockWidget::NoDockWidgetFeatures);
        QCOMPARE(frame.dockWidgetArea(frame.FileViewPane()), Qt::LeftDockWidgetArea);
        QCOMPARE(frame.dockWidgetArea(frame.OutputPane()), Qt::BottomDockWidgetArea);

        // The tab order matters beyond this test: index 0 is the log and 1 the file viewer, which
        // are the indexes WM_SELECT_OUTPUT_TAB takes in statusTabAndNavigateMessages.
        QTabWidget* tabs = frame.m_pOutputWnd->TabControl();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Log Viewer"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("File Viewer"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);

        // Every pointer the other windows rely on is in place.
        QVERIFY(frame.m_pMailboxTree && frame.m_pFileView && frame.m_pHeaderViewer && frame.m_pOutputWnd &&
                frame.m_pOutputList && frame.m_pView && frame.m_pMessageList);
        // The frame's tree pointer is the same object the file view owns, so code reaching the
        // tree through either one sees a single tree.
        QCOMPARE(frame.m_pMailboxTree, frame.m_pFileView->GetTree());
        QCOMPARE(frame.m_pOutputList->GetItemCount(), 0);
        QCOMPARE(frame.StatusBar()->ProductPane()->text(), QStringLiteral("Tallow MBOX File Viewer v18.0"));
        // Zero is the idle value; guardedCommandsRefuseWhileBusy sets it to 1 directly to act busy
        // without a worker.
        QCOMPARE(f.Session().m_bProcessRunning.load(), 0);

        // The progress bar keeps 250 pixels on its left and 310 on its right.
        for (int width : {1200, 900}) {
            // QTRY_COMPARE is needed because the status bar's width follows the frame only after
            // layout events run. The bar's width is the status width minus 250 + 310 = 560: 640
            // pixels at 1200 and 340 at 900.
            frame.resize(width, 700);
            QTRY_COMPARE(frame.StatusBar()->width(), width);
            QCOMPARE(frame.ProgressBar()->geometry(), QRect(250, 3, width - 560, 17));
        }
    }

    void ribbonHasTheButtonsInOrder() {
        FrameFixture f;
        CRibbonBar* ribbon = f.frame->RibbonBar();
        QCOMPARE(ribbon->Categories()->tabText(0), QStringLiteral("MBOX File Viewer"));
        QCOMPARE(ribbon->PanelNames(), QStringList({QStringLiteral("MBOX File Viewer"), QStringLiteral("Messages"),
                                                    QStringLiteral("About MBOX File Viewer")}));
        // A null tip means the button's tooltip is not checked for that row.
        struct Row {
            int id;
            const char* panel;
            const char* label;
            const char* tip;
        };
        const Row rows[] = {
            {313, "MBOX File Viewer", "Open", "Open Mbox file (Ctrl+O)"},
            {314, "MBOX File Viewer", "Stop", "Stop running process"},
            {318, "MBOX File Viewer", "Save Snapshot", nullptr},
            {317, "MBOX File Viewer", "Load Snapshot", nullptr},
            {400, "Messages", "Export", nullptr},
            {401, "Messages", "Print", "Print the shown message"},
            {319, "About MBOX File Viewer", "Help", "Help for MBOX File Viewer (F1)"},
            {320, "About MBOX File Viewer", "About", "About MBOX File Viewer"},
            {332, "About MBOX File Viewer", "Upgrade", "Upgrade Software"},
        };
        // Ids are collected in table order, so the final ButtonIds comparison checks the order of
        // the buttons as well as their presence.
        QList<int> ids;
        for (const Row& row : rows) {
            QToolButton* button = ribbon->Button(row.id);
            QVERIFY2(button, qPrintable(QString::number(row.id)));
            QCOMPARE(button->text(), QString::fromUtf8(row.label));
            if (row.tip) QCOMPARE(button->toolTip(), QString::fromUtf8(row.tip));
            QCOMPARE(ribbon->PanelOf(row.id), QString::fromUtf8(row.panel));
            QVERIFY(!button->icon().isNull());
            // Stop is the only button that is off while idle.
            QCOMPARE(button->isEnabled(), row.id != 314);
            ids << row.id;
        }
        QCOMPARE(ribbon->ButtonIds(), ids);
    }

    void progressMessagesScaleLargeRangesAndIgnoreNonPositiveSteps() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        QProgressBar* bar = frame.ProgressBar();
        // Up to 65,535 the bounds are the bar's; above, positions are scaled
        // onto 0..65,535 so the bar fills in proportion.
        struct Case {
            // low and step travel in the unsigned wParam, and high in the signed lParam, matching
            // SendMessage's two argument types.
            quintptr low;
            qintptr high;
            quintptr step;
            int min;
            int max;
            int value;
        };
        // The expected values imply truncation toward zero relative to the low bound. For example,
        // 340000 × 65535 / 1000000 = 22281.9 gives 22281, and (65558 − 65541) / 85 = 0.2 of 65535
        // gives 13107. A range of 0 to 4,000,000,000 needs the signed 64-bit lParam, and its
        // midpoint gives 32767.
        const Case cases[] = {
            {0, 1000, 400, 0, 1000, 400},
            {0, 65535, 65535, 0, 65535, 65535},
            {0, 1000000, 340000, 0, 65535, 22281},  // 34 % of the way: 34 % of the bar
            {0, 1000000, 1000000, 0, 65535, 65535},
            {65536 + 5, 65536 + 90, 65536 + 5 + 17, 0, 65535, 13107},
            {0, 4000000000LL, 2000000000, 0, 65535, 32767},
        };
        for (const Case& c : cases) {
            // The bar is parked at its maximum first, so the check that the reset returns it to
            // the minimum cannot pass by accident.
            bar->setValue(bar->maximum());
            QCOMPARE(frame.SendMessage(msg::WM_PROGRESS_RESET, c.low, c.high), qintptr(1));
            QCOMPARE(bar->minimum(), c.min);
            QCOMPARE(bar->maximum(), c.max);
            QCOMPARE(bar->value(), c.min);  // reset goes back to the start
            frame.SendMessage(msg::WM_PROGRESS_STEP, c.step);
            QCOMPARE(bar->value(), c.value);
        }
        frame.SendMessage(msg::WM_PROGRESS_RESET, 0, 1000);
        frame.SendMessage(msg::WM_PROGRESS_STEP, 400);
        QCOMPARE(bar->value(), 400);
        frame.SendMessage(msg::WM_PROGRESS_STEP, 0);  // ignored: does not go back to 0
        QCOMPARE(bar->value(), 400);
        // The step is read as signed: −3 passed through the unsigned parameter is ignored just as
        // 0 is, and the bar keeps 400.
        frame.SendMessage(msg::WM_PROGRESS_STEP, static_cast<quintptr>(qintptr(-3)));
        QCOMPARE(bar->value(), 400);
        // 5000 on a 0..1000 bar is clamped to 1000.
        frame.SendMessage(msg::WM_PROGRESS_STEP, 5000);  // past the end shows full
        QCOMPARE(bar->value(), 1000);
    }

    // A worker that throws ends its operation with a line in the pane and the
    // log; the frame is idle again and the next operation may start.
    void workerFailuresEndTheOperation() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        struct Case {
            std::function<void()> body;
            QString line;
        };
        const Case cases[] = {
            {[] { throw std::bad_alloc(); }, QStringLiteral("Not enough memory: the operation stopped.")},
            {[] { throw std::runtime_error("disk on fire"); },
             QStringLiteral("The operation stopped after an error: disk on fire")},
            {[] { throw 42; }, QStringLiteral("The operation stopped after an unknown error.")},
        };
        for (const Case& c : cases) {
            // The bar is shown first, so the later check that it is hidden proves the failure path
            // hides it.
            frame.ShowProgress(true);
            f.Session().StartWorker(f.Session().Begin(), c.body);
            // The wait spins the event loop, which lets the worker's failure report reach the UI
            // thread.
            QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 10000);
            QCOMPARE(frame.m_pOutputList->Lines().last(), c.line);
            // The same text must also reach the log file, not just the output list.
            QVERIFY(LogLines(TheApp().m_strLogPath).contains(c.line));
            QVERIFY(!frame.ProgressBar()->isVisible());
        }
    }

    void outputLinesReachListAndLogOnceEach() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString logPath = TheApp().m_strLogPath;
        QVERIFY(logPath.contains(QStringLiteral("/Desktop/TallowMboxFileViewer_log_")));
        QVERIFY(logPath.endsWith(QStringLiteral(".txt")));
        // Lines already written at startup are counted, so only the lines this test appends are
        // compared.
        const int before = LogLines(logPath).size();

        const QString line = QStringLiteral("Processing File: /tmp/ä ünïcode.mbox");
        for (int i = 0; i < 2; ++i)
            QCOMPARE(frame.SendMessage(msg::WM_ADD_OUTPUT_LINE, 0, reinterpret_cast<qintptr>(&line)), qintptr(1));
        QCOMPARE(frame.m_pOutputList->Lines(), QStringList({line, line}));
        bool bom = false;
        const QStringList lines = LogLines(logPath, &bom);
        // The log file begins with a byte order mark.
        QVERIFY(bom);
        QCOMPARE(lines.size(), before + 2);
        QCOMPARE(lines.mid(before), QStringList({line, line}));
        // A separator of 149 asterisks is already in the log before this test adds anything.
        QVERIFY(lines.contains(QString(149, QLatin1Char('*'))));

        // 1181 writes raw UTF-16 bytes and a line end.
        const QString raw = QStringLiteral("raw line");
        // wParam is the address of the UTF-16 data and lParam its length in bytes: 8 characters
        // give 16.
        frame.SendMessage(msg::WM_LOG_APPEND, reinterpret_cast<quintptr>(raw.utf16()), raw.size() * 2);
        QCOMPARE(LogLines(logPath).last(), raw);
        // The count is still 2 from the two lines added above.
        QCOMPARE(frame.m_pOutputList->GetItemCount(), 2);  // the list is untouched
    }

    void outputListNeitherScrollsNorSelectsAndCutsAtItsColumn() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        CTallowListCtrl* list = frame.m_pOutputList;
        for (int i = 0; i < 300; ++i) {
            // Lines go through the session rather than SendMessage. Each line holds more than 400
            // characters, which is far wider than the view.
            frame.Session().AddOutputLine(QStringLiteral("line %1 ").arg(i) + QString(400, QLatin1Char('x')));
        }
        // Queued list updates are applied before the scroll state is read.
        QCoreApplication::processEvents();
        QCOMPARE(list->verticalScrollBar()->value(), 0);  // the newest line stays below
        QVERIFY(list->selectedItems().isEmpty());
        // The column width is fixed at 2000 whatever the length of the lines.
        QCOMPARE(list->columnWidth(0), 2000);
        // The horizontal scroll reaches the column's edge and no further.
        QCOMPARE(list->horizontalScrollBar()->maximum(), qMax(0, 2000 - list->viewport()->width()));
    }

    void statusTabAndNavigateMessages() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString status = QStringLiteral("Listing [3 / 10]");
        // lParam is the address of the QString, and the text lands in the caption bar.
        frame.SendMessage(msg::WM_SET_STATUS_TEXT, 0, reinterpret_cast<qintptr>(&status));
        QCOMPARE(frame.CaptionText(), QStringLiteral("Listing [3 / 10]"));

        frame.SendMessage(msg::WM_SELECT_OUTPUT_TAB, 1);
        QCOMPARE(frame.m_pOutputWnd->ActiveTab(), 1);
        frame.SendMessage(msg::WM_SELECT_OUTPUT_TAB, 7);  // no such tab: unchanged
        QCOMPARE(frame.m_pOutputWnd->ActiveTab(), 1);
        frame.SendMessage(msg::WM_SELECT_OUTPUT_TAB, 0);
        QCOMPARE(frame.m_pOutputWnd->ActiveTab(), 0);
        // An unknown message id returns 0 rather than the 1 that handled messages return.
        QCOMPARE(frame.SendMessage(9999), qintptr(0));  // unknown message
    }

    void workerSendsRunOnTheUiThreadWhileItWaits() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        std::atomic<int> results{0};
        std::atomic<bool> sameThread{true};
        f.Session().StartWorker(f.Session().Begin(), [&] {
            for (int i = 0; i < 50; ++i) {
                // The lambda records any call that ran off the frame's thread; sameThread stays
                // true only if all 50 ran on the UI thread.
                frame.RunOnUiThread([&] {
                    if (QThread::currentThread() != frame.thread()) sameThread = false;
                });
                const QString line = QStringLiteral("line %1").arg(i);
                // SendMessage from the worker waits for the UI thread to handle the message, so
                // its return value is that handler's 1. A total of 50 means every send was
                // handled.
                results +=
                    static_cast<int>(frame.SendMessage(msg::WM_ADD_OUTPUT_LINE, 0, reinterpret_cast<qintptr>(&line)));
            }
        });
        // The QTRY loop runs the UI event loop, which is what serves the worker's waiting sends.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 10000);
        QCOMPARE(results.load(), 50);
        QVERIFY(sameThread.load());
        QCOMPARE(frame.m_pOutputList->GetItemCount(), 50);
        QCOMPARE(frame.m_pOutputList->GetItemText(49), QStringLiteral("line 49"));
        QCOMPARE(f.Session().m_bProcessRunning.load(), 0);  // the worker's end cleared it
    }

    void guardedCommandsRefuseWhileBusy() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        f.Session().m_bProcessRunning = 1;
        // These are every command in the ribbon table except Stop: Open, Help, About, Upgrade,
        // Load Snapshot and Save Snapshot.
        const int ids[] = {313, 319, 320, 332, 317, 318};
        for (int id : ids) frame.OnCommand(id);
        const QString guard = QStringLiteral("Please stop the running process to continue the process.");
        // There is one guard message per refused command, in the order the commands were sent.
        QCOMPARE(f.Messages(), QStringList(std::size(ids), guard));
        QVERIFY(f.prompts.Texts(QStringLiteral("url")).isEmpty());
        QVERIFY(f.prompts.Texts(QStringLiteral("open-file")).isEmpty());
        // Every prompt carries the product caption and is owned by a window.
        for (const auto& p : f.prompts.recorded) {
            QCOMPARE(p.caption, QStringLiteral("Tallow MBOX File Viewer v18.0"));
            QVERIFY(p.hadOwner);
        }
        // Listing and preview requests are refused the same way; the clicked
        // item is still remembered and shown selected.
        CXHtmlTree* tree = frame.m_pMailboxTree;
        // A root item with item data 1 stands in for a listed mailbox.
        HTREEITEM root = tree->InsertItem(QStringLiteral("/tmp/a.mbox"), 1, 1);
        tree->SetItemData(root, 1);
        // wParam is the hit-test code and lParam the item handle; a return of 0 means the listing
        // was refused.
        QCOMPARE(frame.SendMessage(msg::WM_SHOW_MAILBOX_ITEMS, msg::TVHT_ONITEMLABEL, reinterpret_cast<qintptr>(root)),
                 qintptr(0));
        QCOMPARE(frame.m_hSelectedItem, root);
        QCOMPARE(tree->GetSelectedItem(), root);
        QCOMPARE(frame.SendMessage(msg::WM_SHOW_MESSAGE_PREVIEW, 3), qintptr(0));
        // The two extra messages come from the refused listing and the refused preview.
        QCOMPARE(f.Messages().size(), int(std::size(ids)) + 2);
        QCOMPARE(f.Session().m_bProcessRunning.load(), 1);

        // Idle again: Help opens the product page, Stop has nothing to stop.
        f.Session().m_bProcessRunning = 0;
        frame.OnCommand(319);
        frame.OnCommand(332);
        // Help and Upgrade each record one URL prompt.
        QCOMPARE(f.prompts.Texts(QStringLiteral("url")).size(), 2);
        frame.OnCommand(314);
        // Stop while idle shows no message.
        QCOMPARE(f.Messages().size(), int(std::size(ids)) + 2);
    }

    // Stop answers at once, but nothing new starts before the worker has ended.
    void stopKeepsNewOperationsOutUntilTheWorkerEnds() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        std::atomic<bool> release{false};
        std::atomic<bool> sawStop{false};
        frame.ShowProgress(true);
        // The worker spins until Stop clears the flag, records that it saw this, and then waits
        // for release. This keeps the worker alive after Stop has returned.
        f.Session().StartWorker(f.Session().Begin(), [&] {
            while (f.Session().m_bProcessRunning.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            sawStop = true;
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        // The Stop button is refreshed, so it reflects the busy session the worker started.
        frame.UpdateStopButton();
        QVERIFY(frame.RibbonBar()->Button(314)->isEnabled());

        // The queued answer is consumed by the next confirmation prompt.
        f.prompts.answers = {ui::Answer::No};
        frame.OnCommand(314);
        QCOMPARE(f.Session().m_bProcessRunning.load(), 1);  // No changes nothing

        f.prompts.answers = {ui::Answer::Yes};
        frame.OnCommand(314);
        // The last recorded message is the confirmation question itself.
        QCOMPARE(f.Messages().last(), QStringLiteral("Are you sure to stop the running process?"));
        QCOMPARE(f.Session().m_bProcessRunning.load(), 0);
        QVERIFY(!frame.RibbonBar()->Button(314)->isEnabled());
        QVERIFY(!frame.ProgressBar()->isVisible());
        // The worker saw the flag cleared, yet it still runs because it waits for release.
        QTRY_VERIFY(sawStop.load());

        // The stopped worker still runs: Help is refused.
        frame.OnCommand(319);
        QCOMPARE(f.Messages().last(), QStringLiteral("Please stop the running process to continue the process."));
        QVERIFY(f.prompts.Texts(QStringLiteral("url")).isEmpty());

        release = true;
        // Only once the worker has ended does IsBusy turn false and the guarded commands work
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 10000);
        frame.OnCommand(319);
        QCOMPARE(f.prompts.Texts(QStringLiteral("url")).size(), 1);
    }

    void commandLinePathsAreScannedAtOnce() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        QTemporaryDir dir;
        const QString mbox = dir.filePath(QStringLiteral("three.mbox"));
        QFile file(mbox);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There are three messages, each starting with a "From " line, which the scan counts as
        // three emails below.
        for (int i = 0; i < 3; ++i)
            file.write(QByteArray("From a@b Mon Jan  1 00:00:00 2024\nSubject: m") + QByteArray::number(i) +
                       "\n\nbody\n\n");
        file.close();

        // A different folder is set first, so the reset to TMPDIR plus '/' can be observed. TMPDIR
        // is the private tmp folder that main set.
        f.Session().m_strTempFolder = QStringLiteral("/somewhere/else");
        frame.OpenMailboxesFromCommandLine({mbox});
        QCOMPARE(f.Session().m_strTempFolder, qEnvironmentVariable("TMPDIR") + QLatin1Char('/'));
        const QStringList lines = frame.m_pOutputList->Lines();
        // The first two lines are already present when the call returns; the scan itself goes on
        // in the background.
        QVERIFY(lines.value(0).startsWith(QStringLiteral("Tallowmere MBOX to PST Conversion process starts.  ")));
        QCOMPARE(lines.value(1), mbox + QStringLiteral(" File is selected for conversion...."));
        QVERIFY(frame.CaptionText().contains(mbox));

        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        const QStringList done = frame.m_pOutputList->Lines();
        QVERIFY(done.contains(QStringLiteral("Total number of emails found: (3)")));
        // Exactly one mailbox entry is kept in the session, and its path is the tree's root text.
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(1));
        QCOMPARE(frame.m_pMailboxTree->GetItemText(frame.m_pMailboxTree->GetRootItem()), mbox);
    }

    // A missing path and a folder are named with their reasons in the output
    // pane and in one box; only the readable mailbox reaches the tree.
    void commandLinePathsThatCannotBeOpenedAreNamed() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.mbox"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("From a@b Mon Jan  1 00:00:00 2024\nSubject: m\n\nbody\n");
        file.close();
        const QString missing = dir.filePath(QStringLiteral("missing.mbox"));

        // The paths are given as missing, readable, then folder. The two failures are joined with
        // a newline into one message box in that order.
        frame.OpenMailboxesFromCommandLine({missing, good, dir.path()});
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        const QString missingLine = QStringLiteral("The mailbox \"%1\" cannot be opened: no such file.").arg(missing);
        const QString folderLine =
            QStringLiteral("The mailbox \"%1\" cannot be opened: it is a folder, not a file.").arg(dir.path());
        const QStringList lines = frame.m_pOutputList->Lines();
        QVERIFY2(lines.contains(missingLine) && lines.contains(folderLine), qPrintable(lines.join('\n')));
        QVERIFY(f.Messages().contains(missingLine + QLatin1Char('\n') + folderLine));
        // Only the readable mailbox became a tree item.
        QCOMPARE(frame.m_pMailboxTree->topLevelItemCount(), 1);
        QCOMPARE(frame.m_pMailboxTree->GetItemText(frame.m_pMailboxTree->GetRootItem()), good);

        // Nothing readable: no scan starts, the pane keeps what it showed.
        frame.OpenMailboxesFromCommandLine({missing});
        // This is checked without waiting: with no readable path, the call returns without
        // starting a scan.
        QVERIFY(!frame.IsBusy());
        QCOMPARE(frame.m_pMailboxTree->topLevelItemCount(), 1);
        // The only output is the refusal line, which becomes the last line shown.
        QCOMPARE(frame.m_pOutputList->Lines().last(), missingLine);
    }
};

TALLOW_SHELL_TEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
