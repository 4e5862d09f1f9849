// The listing and preview workers and the snapshot commands, driven through
// a real main frame with scripted prompts.

#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>

#include "app/WindowMessages.h"
#include "dialogs/UiPrompts.h"
#include "snapshot/SnapshotFormat.h"
#include "tests/app/ShellTestMain.h"
#include "tests/presentation/HostileInputs.h"
#include "tests/views/ViewsFixture.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/OutputList.h"
#include "views/OutputWnd.h"
#include "views/PreviewScheme.h"
#include "views/WebBrowser.h"

using namespace tallow::msg;

namespace {

// The last status line and the message box text after a listing ends, whether it ran to the end or
// was stopped.
const QString kDone = QStringLiteral("Click on emails items to see preview.");
// The text shown each time a preview or listing request is refused because a worker is still
// running.
const QString kBusy = QStringLiteral("Please stop the running process to continue the process.");

// QTRY spins the event loop while it polls, so queued row batches and the worker's completion are
// delivered; the test fails if the frame is still busy after 30 s.
void WaitIdle(CMainFrame& frame) { QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 30000); }

// Sends what a click on the node's label would send, with the node handle as the lparam; the
// handler returns 1 when it accepts the request and 0 when it refuses it because a worker is busy.
qintptr ClickNode(CMainFrame& frame, HTREEITEM node) {
    return frame.SendMessage(WM_SHOW_MAILBOX_ITEMS, TVHT_ONITEMLABEL, reinterpret_cast<qintptr>(node));
}

// The output pane's lines, which the tests check mostly at the tail.
QStringList Output(CMainFrame& frame) { return frame.m_pOutputList->Lines(); }

}  // namespace

// Each slot builds its own FrameFixture, but m_dir is shared by all slots, so a later test that
// writes a file with the same name (box.mbox) overwrites the earlier one.
class WorkersTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

  private slots:
    void listsThreeMessages() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString path = WriteMailbox(m_dir, "box.mbox", ThreeMessages());
        HTREEITEM node = AddMailbox(frame, path);
        QCOMPARE(frame.Session().m_mailboxes[0].pFile->m_offsets.size(), size_t(4));

        // The listing runs on a worker, so the click only starts it and WaitIdle lets it finish.
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);

        CTallowmereTopListCtrl* list = frame.m_pMessageList;
        QCOMPARE(list->GetItemCount(), 3);
        // Columns 0 and 2 to 5 are checked; column 1 is not. The second row has a non-ASCII
        // subject given as UTF-8 bytes and is the one row with attachments.
        const struct {
            QString to, from, subject, date;
            bool clip;
        } rows[] = {
            {"Bob <b@example.com>", "Alice <a@example.com>", "First", "Mon, 1 Jan 2024 10:00:00 +0000", false},
            {"Dan <d@example.com>", "Carol <c@example.com>", QString::fromUtf8("Caf\xc3\xa9 files"),
             "Tue, 2 Jan 2024 11:00:00 +0000", true},
            {"Fay <f@example.com>", "Eve <e@example.com>", "Third", "Wed, 3 Jan 2024 12:00:00 +0000", false},
        };
        for (int r = 0; r < 3; ++r) {
            // The item data is the message's index into the offset table, 0 to 2.
            QCOMPARE(list->GetItemData(r), uint64_t(r));
            QCOMPARE(list->GetItemText(r, 0), QString("box.mbox"));
            QCOMPARE(list->GetItemText(r, 2), rows[r].to);
            QCOMPARE(list->GetItemText(r, 3), rows[r].from);
            QCOMPARE(list->GetItemText(r, 4), rows[r].subject);
            QCOMPARE(list->GetItemText(r, 5), rows[r].date);
            QCOMPARE(list->Model()->HasAttachments(r), rows[r].clip);
        }
        const QStringList out = Output(frame);
        QCOMPARE(out.mid(out.size() - 3),
                 QStringList({"Please wait while box.mbox folder is scanning....", "Displaying email items.", kDone}));
        // The caption is the file name followed by the row count in brackets.
        QCOMPARE(frame.CaptionText(), QString("box.mbox [3]"));
        // Exactly one message box, and it is the done text.
        QCOMPARE(f.Messages(), QStringList({kDone}));
        QVERIFY(!frame.ProgressBar()->isVisible());
        QCOMPARE(frame.Session().m_pCurrentMailbox, frame.Session().m_mailboxes[0].pFile.get());
        QCOMPARE(f.Session().m_strCurrentFile, path);
        QCOMPARE(frame.m_pOutputWnd->ActiveTab(), 0);

        // The root node (the full path) is not a count node: the rows stay,
        // nothing is written, and the preview is cleared to a blank page.
        frame.m_pHeaderViewer->SetHeaderTexts("old", "old", "old", "old");
        // The parent of the count node is the file node, labelled with the full path.
        QCOMPARE(ClickNode(frame, frame.m_pMailboxTree->GetParentItem(node)), 1);
        WaitIdle(frame);
        QCOMPARE(list->GetItemCount(), 3);
        QCOMPARE(Output(frame), out);
        QCOMPARE(frame.m_pHeaderViewer->Subject(), QString());
        QCOMPARE(frame.LastPreviewUrl(), PreviewBlankUrl().toString());
        // Still only the box from the first listing: the root click shows none.
        QCOMPARE(f.Messages().size(), 1);
    }

    void secondClickShowsTheKeptRowsUntilTheMailboxesGo() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        QByteArray bytes = ThreeMessages();
        const QString path = WriteMailbox(m_dir, "kept.mbox", bytes);
        HTREEITEM node = AddMailbox(frame, path);
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        CTallowmereTopListCtrl* list = frame.m_pMessageList;
        QCOMPARE(list->GetItemText(0, 4), QString("First"));

        // The file changes under the open mailbox (same size, so the table
        // still fits): the second click shows the rows of the first listing,
        // which proves they were not read again, with the same lines and box.
        bytes.replace("Subject: First", "Subject: Fixed");
        // The length is unchanged, so the offsets from the first scan still describe the file.
        WriteMailbox(m_dir, "kept.mbox", bytes);
        // Only lines written after this point are compared below.
        const int linesBefore = Output(frame).size();
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        QCOMPARE(list->GetItemCount(), 3);
        // Still "First": the rows come from the first listing, not from the changed file.
        QCOMPARE(list->GetItemText(0, 4), QString("First"));
        for (int r = 0; r < 3; ++r) QCOMPARE(list->GetItemData(r), uint64_t(r));
        // The attachment flag of the kept second row survives as well.
        QVERIFY(list->Model()->HasAttachments(1));
        QCOMPARE(Output(frame).mid(linesBefore),
                 QStringList({"Please wait while kept.mbox folder is scanning....", "Displaying email items.", kDone}));
        QCOMPARE(frame.CaptionText(), QString("kept.mbox [3]"));
        // Each listing, kept or not, ends with its own done box.
        QCOMPARE(f.Messages(), QStringList({kDone, kDone}));
        QVERIFY(!frame.ProgressBar()->isVisible());
        QCOMPARE(frame.Session().m_pCurrentMailbox, frame.Session().m_mailboxes[0].pFile.get());

        // Another mailbox in between keeps both listings.
        HTREEITEM other = AddMailbox(frame, WriteMailbox(m_dir, "other.mbox", ThreeMessages()));
        ClickNode(frame, other);
        WaitIdle(frame);
        // Column 0 names the file, which shows which listing is on screen.
        QCOMPARE(list->GetItemText(0, 0), QString("other.mbox"));
        ClickNode(frame, node);
        WaitIdle(frame);
        // Returning to the first mailbox shows its kept rows, not the changed file.
        QCOMPARE(list->GetItemText(0, 4), QString("First"));
        QCOMPARE(list->GetItemText(0, 0), QString("kept.mbox"));

        // A snapshot load replaces the mailboxes: the same file is read anew.
        const QString snapshot = m_dir.filePath("kept.MBOX2PSTKVR");
        // Each entry in fileSelections answers one scripted file dialog, so one entry is queued
        // for the save and one for the load.
        f.prompts.fileSelections.push_back({snapshot});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_SAVE);
        f.prompts.fileSelections.push_back({snapshot});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_LOAD);
        // IsBusy is checked right after OnCommand with no wait, so the snapshot commands are
        // expected to finish inside the call.
        QVERIFY(!frame.IsBusy());
        CXHtmlTree* tree = frame.m_pMailboxTree;
        // After the load the tree is rebuilt; the first child of the root is the count node that
        // lists messages.
        QCOMPARE(ClickNode(frame, tree->GetChildItem(tree->GetRootItem())), 1);
        WaitIdle(frame);
        // "Fixed" shows the file was read again after the load.
        QCOMPARE(list->GetItemText(0, 4), QString("Fixed"));
    }

    void emptyTableListsNothingAndShowsNoBox() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString path = WriteMailbox(m_dir, "empty.mbox", "");
        // A table holding only the offset 0 describes a mailbox with no messages.
        HTREEITEM node = AddMailbox(frame, path, {0});
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        QCOMPARE(frame.m_pMessageList->GetItemCount(), 0);
        // An empty listing writes no done line, shows no box and leaves the count out of the
        // caption.
        QVERIFY(!Output(frame).contains(kDone));
        QVERIFY(f.Messages().isEmpty());
        QCOMPARE(frame.CaptionText(), QString("empty.mbox"));
    }

    void immMailboxFallsBackToRawHeaders() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // The folder the first message refers to is created under the temporary directory.
        QDir(m_dir.path()).mkpath("Attachments");
        // The second message's From line is in its body: the MIME summary finds
        // none, the raw scanner does. The first one refers to an attachment file.
        const QByteArray first =
            "MIME-Version: 1.0\r\nSubject: With file\r\nFrom: a@example.com\r\nTo: b@example.com\r\n\r\n"
            "see [%ImFilePath%]C:\\x\\Attachments\\1.jpg\r\n";
        const QByteArray second = "MIME-Version: 1.0\r\nSubject: Raw\r\n\r\nFrom: raw@example.com\r\n";
        const QString path = WriteMailbox(m_dir, "box.imm", first + second);
        // Offsets are given explicitly from the two byte lengths: start of each message plus the
        // end.
        HTREEITEM node = AddMailbox(frame, path, {0, uint64_t(first.size()), uint64_t(first.size() + second.size())});
        // The mailbox must count as IMM for the fallbacks below to be tested.
        QVERIFY(frame.Session().m_mailboxes[0].bIsImm);
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        CTallowmereTopListCtrl* list = frame.m_pMessageList;
        QCOMPARE(list->GetItemCount(), 2);
        // Only the first row has the attachment reference, so only it gets the clip.
        QVERIFY(list->Model()->HasAttachments(0));
        QVERIFY(!list->Model()->HasAttachments(1));
        // VERIFY2 prints the actual From text if the raw scanner did not find the address.
        QVERIFY2(list->GetItemText(1, 3).contains("raw@example.com"), qPrintable(list->GetItemText(1, 3)));
        // Listing an IMM mailbox leaves the mailbox's attachment path list empty.
        QVERIFY(frame.Session().m_pCurrentMailbox->m_attachmentPaths.empty());

        // The preview lists the referenced file by its name and never forces HTML.
        frame.m_pMessageList->previewRequested(0);
        WaitIdle(frame);
        // Only the last component of the referenced path is shown.
        QCOMPARE(frame.m_pHeaderViewer->AttachmentNames(), QStringList({"1.jpg"}));
        QCOMPARE(frame.m_pHeaderViewer->Subject(), QString("With file"));
    }

    void stopKeepsTheRowsListedSoFar() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // Large enough that the listing cannot end between the first rows and
        // Stop: the worker blocks at its next hand-over of rows until the
        // event loop runs again, so only a few batches can follow.
        constexpr int kMessages = 300000;
        QByteArray bytes;
        // Each message is an mbox separator line, two headers, a blank line and a body, with a
        // distinct subject.
        for (int i = 0; i < kMessages; ++i)
            bytes += "From x@example.com Mon Jan  1 00:00:00 2024\nFrom: x@example.com\nSubject: m" +
                     QByteArray::number(i) + "\n\nbody\n\n";
        const QString path = WriteMailbox(m_dir, "many.mbox", bytes);
        HTREEITEM node = AddMailbox(frame, path);
        QCOMPARE(ClickNode(frame, node), 1);
        // Waits only for the first rows, so the worker is still running when the checks below are
        // made.
        QTRY_VERIFY_WITH_TIMEOUT(frame.m_pMessageList->GetItemCount() > 0, 20000);

        // A preview request or another listing while the worker runs is refused.
        QCOMPARE(frame.SendMessage(WM_SHOW_MESSAGE_PREVIEW, 0, 0), 0);
        QCOMPARE(ClickNode(frame, node), 0);
        QCOMPARE(f.Messages(), QStringList({kBusy, kBusy}));

        // Stop asks for confirmation; the scripted Yes must be queued before OnStop reads it.
        f.prompts.answers.push_back(tallow::ui::Answer::Yes);
        frame.OnStop();
        WaitIdle(frame);
        const int rows = frame.m_pMessageList->GetItemCount();
        // Some rows but not all: Stop cut the listing short. VERIFY2 prints the count on failure.
        QVERIFY2(rows > 0 && rows < kMessages, qPrintable(QString::number(rows)));
        // The first and last rows keep their indexes, so the kept rows are a prefix of the mailbox
        // in order.
        for (int r : {0, rows - 1}) QCOMPARE(frame.m_pMessageList->GetItemData(r), uint64_t(r));
        // A stopped listing ends like a complete one: done line, count in the caption, done box.
        QCOMPARE(Output(frame).last(), kDone);
        QCOMPARE(frame.CaptionText(), QString("many.mbox [%1]").arg(rows));
        QCOMPARE(f.Messages().last(), kDone);
    }

    // One message whose parse alone takes long: Stop reaches the parser, the
    // worker ends within a moment, and the next listing runs in full.
    void stopEndsTheParseOfOneLargeMessage() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // The separator line makes the helper's output one mbox message.
        const std::string message = "From x@example.com Mon Jan  1 00:00:00 2024\n" +
                                    tallow::testing::NestedPartsAroundDashLines(1000, 32u << 20);
        const QString path = WriteMailbox(m_dir, "dashes.mbox", QByteArray::fromStdString(message));
        HTREEITEM node = AddMailbox(frame, path);
        QCOMPARE(ClickNode(frame, node), 1);
        // A short wait so the worker is inside the parse when Stop arrives.
        QTest::qWait(30);
        f.prompts.answers.push_back(tallow::ui::Answer::Yes);
        QElapsedTimer sinceStop;
        sinceStop.start();
        frame.OnStop();
        WaitIdle(frame);
        // The elapsed time is logged so a slow run can be read from the output.
        qInfo("the listing ended %lld ms after Stop", static_cast<long long>(sinceStop.elapsed()));
        QVERIFY(sinceStop.elapsed() < 2000);  // generous: the machine may be busy

        // The run flag reads 1 again once the stopped worker ended, and the next click lists the
        // one message in full.
        QCOMPARE(frame.Session().m_mailboxes[0].pFile->m_bRun.load(), 1);
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        QCOMPARE(frame.m_pMessageList->GetItemCount(), 1);
    }

    // Stop during the preview of a message whose parse takes long: the
    // worker ends within a moment, the browser keeps the blank page and the
    // header box stays empty.
    void stopEndsThePreviewOfOneLargeMessage() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const std::string message = "From x@example.com Mon Jan  1 00:00:00 2024\nSubject: big\n" +
                                    tallow::testing::NestedPartsAroundDashLines(1000, 32u << 20);
        HTREEITEM node = AddMailbox(frame, WriteMailbox(m_dir, "big.mbox", QByteArray::fromStdString(message)));
        QCOMPARE(ClickNode(frame, node), 1);
        WaitIdle(frame);
        // The listing itself is let to finish; only the preview below is stopped.
        QCOMPARE(frame.m_pMessageList->GetItemCount(), 1);

        // Returns 1: the frame is idle, so the preview is accepted and starts its worker.
        QCOMPARE(frame.SendMessage(WM_SHOW_MESSAGE_PREVIEW, 0, 0), 1);
        QTest::qWait(30);
        f.prompts.answers.push_back(tallow::ui::Answer::Yes);
        QElapsedTimer sinceStop;
        sinceStop.start();
        frame.OnStop();
        WaitIdle(frame);
        QVERIFY(sinceStop.elapsed() < 2000);  // generous: the machine may be busy
        CTallowStaticViewer* viewer = frame.m_pHeaderViewer;
        // A stopped preview fills neither the header box nor the attachment list and leaves the
        // browser on the blank page.
        QCOMPARE(viewer->Subject(), QString());
        QCOMPARE(viewer->AttachmentNames(), QStringList());
        QCOMPARE(viewer->Browser()->ShownUrl(), PreviewBlankUrl().toString());
    }

    void previewShowsHeaderAttachmentsAndBody() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        HTREEITEM node = AddMailbox(frame, WriteMailbox(m_dir, "box.mbox", ThreeMessages()));
        ClickNode(frame, node);
        WaitIdle(frame);

        CTallowmereTopListCtrl* list = frame.m_pMessageList;
        // The widget is resized so that the cell of row 1, column 4 is on screen and its center
        // can be clicked.
        list->resize(1000, 300);
        const QRect row1 = list->CellRect(1, 4);
        // The spy is made before the click so that no navigation is missed.
        QSignalSpy loaded(frame.m_pHeaderViewer->Browser(), &CTallowmereWebBrowser::navigated);
        // A real mouse click on the cell, so the preview goes through the list's own click
        // handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
        WaitIdle(frame);

        CTallowStaticViewer* viewer = frame.m_pHeaderViewer;
        QCOMPARE(viewer->Subject(), QString::fromUtf8("Caf\xc3\xa9 files"));
        QCOMPARE(viewer->From(), QString("Carol <c@example.com>"));
        QCOMPARE(viewer->To(), QString("Dan <d@example.com>"));
        QCOMPARE(viewer->Date(), QString("Tue, 2 Jan 2024 11:00:00 +0000"));
        QCOMPARE(viewer->AttachmentNames(), QStringList({"a.pdf", "b.doc"}));  // the text part is not listed
        // The header box is shown above the body, not in full-pane mode.
        QVERIFY(!viewer->IsFullPane());
        QCOMPARE(frame.m_pOutputWnd->ActiveTab(), 1);
        // The ".mht" file is written as before, and it is the only file:
        // the browser's document comes from memory.
        const QDir work(f.Session().GetTempWorkFolder());
        // QDir::System is included so that such entries are counted too.
        const QStringList files = work.entryList(QDir::Files | QDir::System);
        QCOMPARE(files.size(), 1);
        // The name is "Tmp", one to four uppercase hex digits, and ".mht".
        QVERIFY2(QRegularExpression("^Tmp[0-9A-F]{1,4}\\.mht$").match(files[0]).hasMatch(), qPrintable(files[0]));

        QVERIFY(viewer->Browser()->ShowsDocument());
        QCOMPARE(viewer->Browser()->ShownUrl(), frame.LastPreviewUrl());
        // Waits until the most recent navigation reported by the browser is the preview URL.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toString() == frame.LastPreviewUrl(), 20000);
        QString text;
        bool done = false;
        // toPlainText answers through a callback, so a flag is set and polled with QTRY.
        viewer->Browser()->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(text.contains("See the files"), qPrintable(text));
    }

    void snapshotRoundTripThroughTheCommands() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString box = WriteMailbox(m_dir, "box.mbox", ThreeMessages());
        const QString empty = WriteMailbox(m_dir, "none.mbox", "");
        AddMailbox(frame, box);
        // One offset, 0, makes this a mailbox with no messages, which the save must still record.
        AddMailbox(frame, empty, {0});

        // Saved under a name typed without extension: the dialog's default one is added.
        const QString chosen = m_dir.filePath("scan");
        f.prompts.fileSelections.push_back({chosen});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_SAVE);
        QVERIFY(!frame.IsBusy());
        // The extension is appended to the name typed in the dialog.
        QFile saved(chosen + ".MBOX2PSTKVR");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is decoded directly so the saved records can be checked without the load
        // command.
        const auto decoded = tallow::snapshot::DecodeSnapshot(saved.readAll().toStdString());
        QCOMPARE(decoded.records.size(), size_t(2));
        // Four offsets for three messages, and the empty mailbox keeps its single 0.
        QCOMPARE(decoded.records[0].offsets.size(), size_t(4));
        QCOMPARE(decoded.records[1].offsets, std::vector<uint64_t>{0});
        // The last output line starts with this text, with more after it.
        QVERIFY(Output(frame).last().startsWith(" file is saving for Snapshot.    "));
        QVERIFY(f.Messages().isEmpty());  // a save reports nothing when it works

        // The file written by the save is loaded through the same command path.
        f.prompts.fileSelections.push_back({saved.fileName()});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_LOAD);
        QVERIFY(!frame.IsBusy());
        CXHtmlTree* tree = frame.m_pMailboxTree;
        HTREEITEM first = tree->GetRootItem();
        HTREEITEM second = tree->GetNextSiblingItem(first);
        // Each mailbox is a top-level node named by its path, with one child "name(count)".
        QCOMPARE(tree->GetItemText(first), box);
        QCOMPARE(tree->GetItemText(tree->GetChildItem(first)), QString("box.mbox(3)"));
        QCOMPARE(tree->GetItemText(tree->GetChildItem(second)), QString("none.mbox(0)"));
        QCOMPARE(tree->GetItemData(tree->GetChildItem(second)), quintptr(2));
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(2));
        // The session's mailbox counter matches the entries restored.
        QCOMPARE(frame.Session().m_nMailboxCount, 2);
        // The current file is the last mailbox in the snapshot.
        QCOMPARE(f.Session().m_strCurrentFile, empty);
        const QStringList out = Output(frame);
        QCOMPARE(out.mid(out.size() - 2), QStringList({"Loading Snapshot. ", "Loading snapshot process completed."}));
        // A load reports its end in a box, unlike a save.
        QCOMPARE(f.Messages(), QStringList({"Loading snapshot process completed."}));

        // The loaded mailbox lists like a scanned one.
        QCOMPARE(ClickNode(frame, tree->GetChildItem(first)), 1);
        WaitIdle(frame);
        QCOMPARE(frame.m_pMessageList->GetItemCount(), 3);
    }

    void snapshotOfMovedAndDamagedFiles() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // A mailbox that is gone keeps its file node and its entry, without a count node.
        tallow::snapshot::SnapshotRecord gone;
        // The record names a file that is never created in the directory.
        gone.strPath = m_dir.filePath("moved-away.mbox").toStdU16String();
        gone.offsets = {0, 10, 20};
        QFile moved(m_dir.filePath("moved.MBOX2PSTKVR"));
        QVERIFY(moved.open(QIODevice::WriteOnly));
        // The encoded bytes are written as they are, with no save command involved.
        const std::string bytes = tallow::snapshot::EncodeSnapshot({gone});
        moved.write(bytes.data(), qint64(bytes.size()));
        moved.close();
        f.prompts.fileSelections.push_back({moved.fileName()});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_LOAD);
        // The tree holds only the file node; no count node is made for a missing file.
        QCOMPARE(frame.m_pMailboxTree->GetCount(), 1);
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(1));
        // The stored offsets are kept even though the file is gone.
        QCOMPARE(frame.Session().m_mailboxes[0].pFile->m_offsets.size(), size_t(3));
        QCOMPARE(f.Messages().last(), QString("Loading snapshot process completed."));

        // A count larger than the file: the user is told, nothing unbounded happens.
        QFile damaged(m_dir.filePath("damaged.MBOX2PSTKVR"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The explicit length keeps the embedded zero byte that a C-string constructor would stop
        // at.
        damaged.write(QByteArray("\xff\xff\xff\x7f\x01\x00", 6));
        damaged.close();
        f.prompts.fileSelections.push_back({damaged.fileName()});
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_LOAD);
        // The load returns with nothing added, and of the three boxes shown the second names the
        // file.
        QVERIFY(!frame.IsBusy());
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(0));
        const QStringList messages = f.Messages();
        QCOMPARE(messages.size(), 3);
        QVERIFY(messages[1].contains("damaged.MBOX2PSTKVR"));
    }

    void snapshotSaveWithEmptyTreeAndCancelledLoad() {
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // With no mailbox in the tree, the save only shows this box.
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_SAVE);
        QCOMPARE(f.Messages(), QStringList({"Please select file to recover data."}));
        AddMailbox(frame, WriteMailbox(m_dir, "keep.mbox", ThreeMessages()));
        frame.OnCommand(tallow::cmd::ID_SNAPSHOT_LOAD);  // cancelled: nothing changes
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(1));
        // Two nodes remain: the file node and its count node.
        QCOMPARE(frame.m_pMailboxTree->GetCount(), 2);
        QVERIFY(!frame.IsBusy());
    }
};

TALLOW_SHELL_TEST_MAIN(WorkersTest)
#include "WorkersTest.moc"
