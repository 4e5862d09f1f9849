// The viewer on the desktop: what it remembers between runs (in a private
// config folder), the application menu with the recent files, dropping
// files, folders and other things on the window, the keyboard shortcuts,
// and its own command-line options.
#include "FrameFixture.h"
#include "ShellTestMain.h"

#include "app/ApplicationMenu.h"
#include "app/DropHandler.h"
#include "app/FrameActions.h"
#include "app/RecentFiles.h"
#include "app/RibbonBar.h"
#include "app/ViewerCommandLine.h"
#include "app/WindowLayout.h"
#include "dialogs/LastFolders.h"
#include "resources/Profile.h"
#include "views/MessageList.h"
#include "views/OutputList.h"
#include "views/XHtmlTree.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineView>

using namespace tallow;

namespace {

// Writes the given number of mbox entries, each a From separator, a Subject numbered from 0, a
// blank line and a body. It returns the path, or an empty string if the file cannot be opened, so
// a failed write shows up later as a wrong path.
QString WriteMbox(const QString& path, int messages) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (int i = 0; i < messages; ++i)
        file.write(QByteArray("From a@b Mon Jan  1 00:00:00 2024\nSubject: m") + QByteArray::number(i) +
                   "\n\nbody\n\n");
    return path;
}

// Empties the persistent profile and syncs it to disk, so that no key stored by an earlier test is
// left behind.
void ClearProfile() {
    CProfile profile;
    profile.clear();
    profile.sync();
}

// Collects the text of each top-level tree item by walking siblings from the root item until the
// handle is null. The tests compare this list with the mailbox paths they opened.
QStringList RootTexts(CXHtmlTree* tree) {
    QStringList texts;
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
        texts << tree->GetItemText(item);
    return texts;
}

// Drops on any widget of the window (the frame itself, or the preview browser
// that would take drops for itself).
void DropOn(QWidget& target, const QList<QUrl>& urls) {
    // The mime data lives on the stack and outlives both events, because sendEvent delivers them
    // synchronously.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    // QVERIFY in a void helper returns only from this helper on failure. QTest still records the
    // failure, but the calling test goes on.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    QVERIFY(drop.isAccepted());
}

}  // namespace

class DesktopIntegrationTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test slot, so profile state never carries over from one test to the next.
    void init() { ClearProfile(); }

    void profileLivesInThePrivateConfigFolder() {
        // The profile file must sit under the XDG_CONFIG_HOME folder read from the environment,
        // and the failure message prints the actual path.
        CProfile profile;
        QVERIFY2(profile.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/"),
                 qPrintable(profile.fileName()));
    }

    void recentFilesKeepTenNewestFirstWithoutRepeats() {
        QStringList many;
        // The paths are /m/0 to /m/13. Adding them after /old.mbox must leave exactly /m/0 to
        // /m/9, so the old entry is pushed out.
        for (int i = 0; i < 14; ++i) many << QStringLiteral("/m/%1.mbox").arg(i);
        recent::Add({QStringLiteral("/old.mbox")});
        recent::Add(many);  // only the first ten of a big selection count
        QCOMPARE(recent::List(), many.mid(0, 10));
        // Adding /m/5 again moves it to the front, and the list stays at ten entries.
        recent::Add({QStringLiteral("/m/5.mbox")});  // moves up, no second entry
        QCOMPARE(recent::List().first(), QStringLiteral("/m/5.mbox"));
        QCOMPARE(recent::List().count(QStringLiteral("/m/5.mbox")), 1);
        recent::Remove(QStringLiteral("/m/5.mbox"));
        // Ten entries minus the removed one leave nine.
        QCOMPARE(recent::List().size(), 9);

        // A hand-edited profile with too many or empty entries is read safely.
        CProfile().setValue(QStringLiteral("RecentFiles"), many + QStringList{QString()});
        // The stored list holds fourteen paths plus one empty string, and List must cap it at
        // kMaxRecentFiles.
        QCOMPARE(recent::List().size(), recent::kMaxRecentFiles);
    }

    void eachDialogRemembersItsOwnFolder() {
        // Two separate temporary folders let each key's remembered folder be told apart.
        QTemporaryDir a, b;
        // For a file path, the folder that holding file lives in is remembered, so Get returns
        // a.path() even though x.mbox was never created.
        lastfolder::Remember(QStringLiteral("open-files/Open"), a.filePath(QStringLiteral("x.mbox")));
        // With the third argument true, the path given is itself what Get returns.
        lastfolder::Remember(QStringLiteral("folder/Select folder"), b.path(), true);
        lastfolder::Remember(QStringLiteral("save-file/Save As"), QString());  // cancelled: no change
        QCOMPARE(lastfolder::Get(QStringLiteral("open-files/Open")), a.path());
        QCOMPARE(lastfolder::Get(QStringLiteral("folder/Select folder")), b.path());
        QCOMPARE(lastfolder::Get(QStringLiteral("save-file/Save As")), QString());
        // The path is kept before removal so the test can confirm it was not empty, which means
        // the empty Get result below comes from the removal.
        const QString gone = b.path();
        b.remove();
        QCOMPARE(lastfolder::Get(QStringLiteral("folder/Select folder")), QString());  // gone: not offered
        QVERIFY(!gone.isEmpty());
    }

    // The test runs three frames in turn. The first sets a layout and closes with Yes, the second
    // restores that layout, and the third is fed damaged profile values.
    void windowLayoutSurvivesARestart() {
        QByteArray geometry;
        int columnWidth = 0;
        int paneWidth = 0;
        {
            FrameFixture f;
            CMainFrame& frame = *f.frame;
            // showNormal clears any maximised state so that setGeometry takes effect, and
            // QTRY_COMPARE waits for the window system to apply the new size.
            frame.showNormal();
            frame.setGeometry(40, 50, 1000, 700);
            QTRY_COMPARE(frame.width(), 1000);
            // The dock may not get exactly the 333 requested, so the test only requires a width
            // over 300 and keeps the real width for the second run.
            frame.resizeDocks({frame.FileViewPane()}, {333}, Qt::Horizontal);
            QTRY_VERIFY(frame.FileViewPane()->width() > 300);
            paneWidth = frame.FileViewPane()->width();
            frame.m_pMessageList->setColumnWidth(1, 217);
            columnWidth = frame.m_pMessageList->header()->sectionSize(1);
            QCOMPARE(columnWidth, 217);
            // The confirmed close saves it.
            f.prompts.answers = {ui::Answer::Yes};
            frame.CloseSequence();
            // Exit code 255 confirms that the full Yes path ran rather than a refusal.
            QCOMPARE(f.exitCode, 255);
        }
        {
            FrameFixture f;
            CMainFrame& frame = *f.frame;
            // The frame is hidden first so that RestoreAndShow is the call that shows it, and its
            // true result means the saved values were applied.
            frame.hide();
            QVERIFY(layout::RestoreAndShow(frame));
            QTRY_COMPARE(frame.size(), QSize(1000, 700));
            QCOMPARE(frame.m_pMessageList->header()->sectionSize(1), columnWidth);
            // The dock width is compared with what the first run measured, not with 333.
            QTRY_COMPARE(frame.FileViewPane()->width(), paneWidth);
        }
        // Damaged values are ignored: the frame fills the screen as before.
        CProfile().setValue(QStringLiteral("Window/Geometry"), QByteArray("garbage"));
        // The column list holds a negative width and a huge one. Restoring must return false and
        // leave column 0 at the width it had before.
        CProfile().setValue(QStringLiteral("Window/MessageListColumns"), QVariantList{-5, 99999999});
        FrameFixture f;
        f.frame->hide();
        const int before = f.frame->m_pMessageList->header()->sectionSize(0);
        QVERIFY(!layout::RestoreAndShow(*f.frame));
        QCOMPARE(f.frame->m_pMessageList->header()->sectionSize(0), before);
    }

    void recentFileReopensWithOneClickAndAMissingOneIsDropped() {
        QTemporaryDir dir;
        const QString mbox = WriteMbox(dir.filePath(QStringLiteral("kept.mbox")), 2);
        const QString gone = dir.filePath(QStringLiteral("gone.mbox"));
        recent::Add({gone, mbox});

        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // The ribbon's application button holds the application menu, and Rebuild fills its
        // recent-file actions from the profile.
        auto* button = qobject_cast<QToolButton*>(frame.RibbonBar()->ApplicationButton());
        QVERIFY(button && button->menu());
        auto* menu = qobject_cast<CApplicationMenu*>(button->menu());
        QVERIFY(menu);
        menu->Rebuild();
        QCOMPARE(menu->RecentFileActions().size(), 2);
        // Add put its first path first, so gone.mbox is action 0, just as in the ten-entry test.
        QCOMPARE(menu->RecentFileActions()[0]->data().toString(), gone);

        // Triggering a missing file prints a line, drops the file from the list and starts no
        // work.
        menu->RecentFileActions()[0]->trigger();
        QCOMPARE(frame.m_pOutputList->Lines().last(),
                 QStringLiteral("Recent file no longer exists and was removed from the list: ") + gone);
        QCOMPARE(recent::List(), QStringList{mbox});
        QVERIFY(!frame.IsBusy());

        // The menu must be rebuilt to show the removal, after which its only action opens
        // kept.mbox.
        menu->Rebuild();
        QCOMPARE(menu->RecentFileActions().size(), 1);
        menu->RecentFileActions()[0]->trigger();
        // Opening runs in the background, so the test waits up to 20 s for the frame to go idle
        // before it reads the tree.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(RootTexts(frame.m_pMailboxTree), QStringList{mbox});
    }

    void droppedFilesOpenAsTheOpenDialogWould() {
        QTemporaryDir dir;
        const QString a = WriteMbox(dir.filePath(QStringLiteral("a.mbox")), 1);
        // The space in the file name checks that local-file URLs are turned back into plain paths.
        const QString b = WriteMbox(dir.filePath(QStringLiteral("b b.mbox")), 2);
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        DropOn(frame, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        const QStringList lines = frame.m_pOutputList->Lines();
        QCOMPARE(lines.value(1), a + QStringLiteral(" File is selected for conversion...."));
        QCOMPARE(lines.value(2), b + QStringLiteral(" File is selected for conversion...."));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(RootTexts(frame.m_pMailboxTree), QStringList({a, b}));
        // Dropped files also go to the front of the recent list, in the order they were dropped.
        QCOMPARE(recent::List().mid(0, 2), QStringList({a, b}));

        // On the preview browser too.
        auto* browser = frame.findChild<QWebEngineView*>();
        QVERIFY(browser);
        // Dropping b alone replaces the tree's contents, so the roots become just b.
        DropOn(*browser, {QUrl::fromLocalFile(b)});
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(RootTexts(frame.m_pMailboxTree), QStringList{b});

        // While busy a drop is refused like any guarded command.
        f.Session().m_bProcessRunning = 1;
        DropOn(frame, {QUrl::fromLocalFile(a)});
        // This refusal speaks of continuing the process, unlike the refusal shown on close.
        QCOMPARE(f.Messages().last(), QStringLiteral("Please stop the running process to continue the process."));
        f.Session().m_bProcessRunning = 0;
    }

    void droppedFolderIsSearchedThenOpened() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("inner/deeper")));
        const QString one = WriteMbox(dir.filePath(QStringLiteral("one.mbox")), 1);
        // two.txt sits two folder levels down, so the search must go into subfolders.
        const QString two = WriteMbox(dir.filePath(QStringLiteral("inner/deeper/two.txt")), 3);
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        DropOn(frame, {QUrl::fromLocalFile(dir.path())});
        // Both searching and opening run in the background, so the test waits until the session
        // holds both mailboxes and the frame is idle.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Session().m_mailboxes.size() == 2 && !frame.IsBusy(), 20000);
        QStringList opened = RootTexts(frame.m_pMailboxTree);
        opened.sort();
        // Sorting makes the check independent of the order found, and two's path sorts first
        // because "inner/" comes before "one.mbox".
        QCOMPARE(opened, QStringList({two, one}));  // every file, whatever its name

        // An empty folder opens nothing and says so.
        QTemporaryDir empty;
        DropOn(frame, {QUrl::fromLocalFile(empty.path())});
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(frame.m_pOutputList->Lines().last(), QStringLiteral("No files were found in the dropped folder."));
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(2));

        // Stop during the search: nothing opens, the loaded mailboxes stay.
        DropOn(frame, {QUrl::fromLocalFile(dir.path())});
        QVERIFY(frame.IsBusy());
        // OnStop asks for confirmation first, and the queued Yes lets it go ahead.
        f.prompts.answers = {ui::Answer::Yes};
        frame.OnStop();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(frame.m_pOutputList->Lines().last(), QStringLiteral("Search of the dropped folder was stopped."));
        // Still two mailboxes: neither the stopped search nor the earlier empty drop changed the
        // session.
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(2));
    }

    void otherDropsAreRefusedWithALine() {
        QTemporaryDir dir;
        const QString a = WriteMbox(dir.filePath(QStringLiteral("a.mbox")), 1);
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        const QString missing = dir.filePath(QStringLiteral("missing.mbox"));
        // The https URL and the missing local file each get their own line, in drop order. Lines
        // is compared whole, so nothing else may be printed.
        DropOn(frame, {QUrl(QStringLiteral("https://example.org/mail.mbox")), QUrl::fromLocalFile(missing)});
        QCOMPARE(
            frame.m_pOutputList->Lines(),
            QStringList({QStringLiteral("Dropped item is not a mailbox file or folder: https://example.org/mail.mbox"),
                         QStringLiteral("Dropped file does not exist: ") + missing}));
        QVERIFY(!frame.IsBusy());
        QVERIFY(frame.Session().m_mailboxes.empty());

        // Mixed with a good file: the file opens and the refusal still shows.
        DropOn(frame, {QUrl::fromLocalFile(a), QUrl(QStringLiteral("mailto:x@example.org"))});
        // contains is used instead of an exact list, because opening the good file adds lines of
        // its own.
        QVERIFY(frame.m_pOutputList->Lines().contains(
            QStringLiteral("Dropped item is not a mailbox file or folder: mailto:x@example.org")));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        QCOMPARE(frame.Session().m_mailboxes.size(), size_t(1));
    }

    void shortcutsRunTheirCommands() {
        QTemporaryDir dir;
        const QString a = WriteMbox(dir.filePath(QStringLiteral("a.mbox")), 2);
        FrameFixture f;
        CMainFrame& frame = *f.frame;
        // The action set is found as a child of the frame, and each row lists an action's expected
        // shortcuts in order.
        auto* actions = frame.findChild<CFrameActions*>();
        QVERIFY(actions);
        struct Row {
            QAction* action;
            QList<QKeySequence> keys;
        };
        const Row rows[] = {
            {actions->open, {QKeySequence(QStringLiteral("Ctrl+O"))}},
            {actions->saveSnapshot, {QKeySequence(QStringLiteral("Ctrl+S"))}},
            {actions->loadSnapshot, {QKeySequence(QStringLiteral("Ctrl+L"))}},
            {actions->filter, {QKeySequence(QStringLiteral("Ctrl+F"))}},
            {actions->rescan, {QKeySequence(QStringLiteral("F5"))}},
            {actions->help, {QKeySequence(QStringLiteral("F1"))}},
            {actions->close, {QKeySequence(QStringLiteral("Ctrl+Q")), QKeySequence(QStringLiteral("Alt+F4"))}},
        };
        for (const Row& row : rows) {
            QCOMPARE(row.action->shortcuts(), row.keys);
            QVERIFY(frame.actions().contains(row.action));  // active anywhere in the window
        }
        // Each ribbon tooltip must end with its shortcut in parentheses.
        QCOMPARE(frame.RibbonBar()->Button(318)->toolTip(),
                 QStringLiteral("Save the loaded mailboxes to a snapshot file (Ctrl+S)"));
        QCOMPARE(frame.RibbonBar()->Button(317)->toolTip(),
                 QStringLiteral("Load mailboxes from a snapshot file (Ctrl+L)"));

        // A real key press reaches the command.
        frame.activateWindow();
        // A key click only reaches the active window, so the test waits for activation before
        // pressing F1.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_F1);
        // F1 runs help, which shows up as a single URL prompt.
        QCOMPARE(f.prompts.Texts(QStringLiteral("url")).size(), 1);

        // F5 with nothing selected says what to do; with a mailbox selected it scans it again.
        actions->rescan->trigger();
        // A fresh tree has nothing selected, so rescan only prints a hint.
        QCOMPARE(frame.m_pOutputList->Lines().last(), QStringLiteral("Select a mailbox in the tree to scan it again."));
        frame.OpenMailboxesFromCommandLine({a});
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        // Selecting the root item gives F5 a mailbox to scan.
        frame.m_pMailboxTree->SelectItem(frame.m_pMailboxTree->GetRootItem());
        QTest::keyClick(&frame, Qt::Key_F5);
        QVERIFY(frame.m_pOutputList->Lines().contains(a + QStringLiteral(" File is selected for conversion....")));
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsBusy(), 20000);
        // After the rescan the tree holds a once, not twice.
        QCOMPARE(RootTexts(frame.m_pMailboxTree), QStringList{a});

        // Ctrl+Q is the close sequence (answered No: the window stays).
        QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.Messages().last(), QStringLiteral("Do you want to close the application?"));
        QVERIFY(!f.exitCode);
    }

    void commandLineOptionsNeverBecomeMailboxes() {
        using Action = ViewerCommandLine::Action;
        struct Case {
            std::vector<const char*> args;
            Action action;
            std::vector<std::string> paths;
        };
        // Qt's own options, such as -platform with its value, -style=fusion and -reverse, are
        // taken out. After "--" every entry is a path, even --help. A lone "-" is a path. Nothing
        // after --webEngineArgs becomes a path.
        const Case cases[] = {
            {{"a.mbox", "b.imm"}, Action::Run, {"a.mbox", "b.imm"}},
            {{"a.mbox", "--help"}, Action::Help, {}},
            {{"-h"}, Action::Help, {}},
            {{"--version", "a.mbox"}, Action::Version, {}},
            {{"--bogus", "a.mbox"}, Action::UsageError, {}},
            {{"-x"}, Action::UsageError, {}},
            {{"-platform", "offscreen", "a.mbox", "-style=fusion", "-reverse"}, Action::Run, {"a.mbox"}},
            {{"--", "--help", "-"}, Action::Run, {"--help", "-"}},
            {{"-", "a.mbox"}, Action::Run, {"-", "a.mbox"}},
            {{"a.mbox", "--webEngineArgs", "--disable-gpu"}, Action::Run, {"a.mbox"}},
        };
        for (const Case& c : cases) {
            // A program name is put in front, as a real argv always starts with one.
            std::vector<const char*> argv{"tallow-viewer"};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            const ViewerCommandLine parsed = ParseViewerCommandLine(static_cast<int>(argv.size()), argv.data());
            QCOMPARE(parsed.action, c.action);
            // Paths are compared only for Run cases, whose expected lists are the only ones
            // filled.
            if (c.action == Action::Run) QCOMPARE(parsed.mailboxPaths, c.paths);
        }
        const std::vector<const char*> bogus{"v", "--bogus"};
        // unknownOption names the option that caused the usage error.
        QCOMPARE(ParseViewerCommandLine(2, bogus.data()).unknownOption, std::string("--bogus"));
        // Qt reads only what comes before "--".
        const std::vector<const char*> dashes{"v", "-reverse", "--", "-style", "x"};
        // Only "v" and "-reverse" come before "--", which gives 2.
        QCOMPARE(ParseViewerCommandLine(5, dashes.data()).qtArgumentCount, 2);
        const std::vector<const char*> plain{"v", "a.mbox"};
        // Without "--", all of argv goes to Qt: "v" and "a.mbox" give 2.
        QCOMPARE(ParseViewerCommandLine(2, plain.data()).qtArgumentCount, 2);
    }
};

TALLOW_SHELL_TEST_MAIN(DesktopIntegrationTest)
#include "DesktopIntegrationTest.moc"
