/*
 * Runs the test-hook channel for end-to-end scripts. StartTestHook acts only when TALLOW_TEST_HOOK
 * names a path: it registers the built-in commands, installs echoing scripted prompts and listens
 * on a local socket, wrapping each accepted socket in a Connection. A Connection queues complete
 * lines and runs them one at a time: it looks the name up in the shared registry and answers at
 * once for a synchronous entry, or marks itself running until an asynchronous entry calls its
 * reply. Each reply writes one line and schedules the next queued line from the event loop.
 * WaitUntil polls a condition on a timer for commands that wait.
 */
#include "testhook/TestHook.h"

#include "app/AboutDlg.h"
#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/SplashScreen.h"
#include "app/StartupClock.h"
#include "app/WindowMessages.h"
#include "dialogs/UiPrompts.h"
#include "resources/ProductInfo.h"
#include "resources/ResourceImages.h"
#include "views/OutputList.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <memory>

namespace tallow::testhook {
namespace {

// Registration fills exactly one of the two. RunNext tries sync first, and registering a name
// again replaces the whole entry.
struct Entry {
    Command sync;
    AsyncCommand async;
};

// A function-local static, built on the first call, so static initializers in other files can
// register commands before or after this file is initialised.
QMap<QString, Entry>& Registry() {
    static QMap<QString, Entry> registry;
    return registry;
}

// Null until InstallHookPrompts runs. answer, files, folder and prompts dereference it;
// StartTestHook calls InstallHookPrompts after checking the same variable, so it is set before any
// command is read.
ui::ScriptedPrompts* g_prompts = nullptr;

// Ok() and Ok("") both give "ok"; Ok("x") gives "ok x". So an empty caption in status also answers
// plain "ok".
QString Ok(const QString& text = QString()) {
    return text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + text;
}
QString Json(const QJsonArray& array) { return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)); }

// Runs fn from the event loop, so a modal loop it opens does not hold up the
// reply (the next commands are read inside that loop).
void Later(CMainFrame& frame, std::function<void()> fn) { QTimer::singleShot(0, &frame, std::move(fn)); }

// False for a null widget or a failed save. The image is always written as PNG.
bool SaveGrab(QWidget* widget, const QString& path) { return widget && widget->grab().save(path, "PNG"); }

// args[1] is the path, so it cannot contain blanks. args[2] picks the target and defaults to
// "main"; any unknown target also grabs the main frame.
QString Screenshot(CMainFrame& frame, const Request& r) {
    const QString path = r.args.value(1);
    const QString what = r.args.value(2, QStringLiteral("main"));
    if (path.isEmpty()) return QStringLiteral("error screenshot needs a path");
    bool saved = false;
    if (what == QLatin1String("splash")) {
        // A fresh splash, shown without its timer running out during the grab.
        auto* splash = new CSplashScreenEx();
        splash->Create(&frame, QString(), 60000, CSplashScreenEx::CSS_CENTERSCREEN);
        splash->SetBitmap(res::SplashBitmap(), QColor(255, 0, 255));
        splash->SetText(product::kVersionText);
        splash->Show();
        // Outside the window shape the grab shows magenta, like the bitmap.
        saved = SaveGrab(splash, path);
        splash->Hide();
    } else if (what == QLatin1String("about")) {
        // AboutDlg hands back a reference, so this code only shows and hides the dialog and never
        // deletes it.
        CTallowAboutDlg& about = AboutDlg(&frame);
        about.show();
        saved = SaveGrab(&about, path);
        about.hide();
    } else if (what == QLatin1String("screen")) {
        // The whole display, with every top-level window as the user sees it.
        QScreen* screen = frame.screen();
        // grabWindow(0) captures the whole screen rather than one window. A null screen gives
        // false.
        saved = screen && screen->grabWindow(0).save(path, "PNG");
    } else {
        saved = SaveGrab(&frame, path);
    }
    return saved ? Ok(path) : QStringLiteral("error cannot save ") + path;
}

// The static flag makes a second call do nothing. Re-running would also overwrite any helper
// command registered since under a built-in name.
void RegisterBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;

    RegisterTestCommand(QStringLiteral("ping"), [](CMainFrame&, const Request&) { return Ok(QStringLiteral("pong")); });
    RegisterTestCommand(QStringLiteral("answer"), [](CMainFrame&, const Request& r) {
        // Each argument from index 1 queues one answer, in order, compared in lower case. Any word
        // other than yes or ok queues No; "answer YES maybe ok" queues Yes, No, Ok.
        for (int i = 1; i < r.args.size(); ++i) {
            const QString a = r.args[i].toLower();
            g_prompts->answers.push_back(a == QLatin1String("yes")  ? ui::Answer::Yes
                                         : a == QLatin1String("ok") ? ui::Answer::Ok
                                                                    : ui::Answer::No);
        }
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("files"), [](CMainFrame&, const Request& r) {
        // Paths with blanks: separate the paths with tabs instead.
        g_prompts->fileSelections.push_back(
            r.rest.contains(QLatin1Char('\t')) ? r.rest.split(QLatin1Char('\t'), Qt::SkipEmptyParts) : r.args.mid(1));
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("folder"), [](CMainFrame&, const Request& r) {
        // The whole rest is queued, blanks included.
        g_prompts->folders.push_back(r.rest);
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("prompts"), [](CMainFrame&, const Request&) {
        QJsonArray list;
        // The recorded list is not cleared here, so each call returns every prompt since start-up.
        for (const ui::RecordedPrompt& p : g_prompts->recorded)
            list.append(QJsonObject{{QStringLiteral("kind"), p.kind},
                                    {QStringLiteral("text"), p.text},
                                    {QStringLiteral("caption"), p.caption}});
        return Ok(Json(list));
    });
    RegisterTestCommand(QStringLiteral("open"), [](CMainFrame& f, const Request&) {
        // Deferred because Open may open a modal dialog, whose loop would hold up this reply.
        Later(f, [&f] { f.OnCommand(cmd::ID_OPEN); });
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("command"), [](CMainFrame& f, const Request& r) {
        bool valid = false;
        // A missing or non-numeric id fails toInt; any number is passed on unchecked.
        const int id = r.args.value(1).toInt(&valid);
        if (!valid) return QStringLiteral("error command needs an id");
        Later(f, [&f, id] { f.OnCommand(id); });
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("screenshot"), Screenshot);
    RegisterAsyncTestCommand(QStringLiteral("wait-idle"),
                             [](CMainFrame& f, const Request& r, std::function<void(const QString&)> reply) {
                                 // With no argument the timeout is 60000 ms. A non-numeric
                                 // argument gives 0, so a busy frame fails on the first 20 ms
                                 // tick.
                                 const int timeout = r.args.value(1, QStringLiteral("60000")).toInt();
                                 WaitUntil([&f] { return !f.IsBusy(); }, timeout,
                                           [reply](bool ok) { reply(ok ? Ok() : QStringLiteral("error still busy")); });
                             });
    RegisterAsyncTestCommand(QStringLiteral("wait-text"), [](CMainFrame& f, const Request& r,
                                                             std::function<void(const QString&)> reply) {
        const QString text = r.rest;
        WaitUntil(
            [&f, text] {
                // The lines are read again on every poll, so text already present answers at once
                // through WaitUntil's first check.
                const QStringList lines = f.m_pOutputList->Lines();
                for (const QString& line : lines)
                    if (line.contains(text)) return true;
                return false;
            },
            60000, [reply, text](bool ok) { reply(ok ? Ok() : QStringLiteral("error no output line with ") + text); });
    });
    RegisterAsyncTestCommand(QStringLiteral("wait-shown"),
                             [](CMainFrame& f, const Request&, std::function<void(const QString&)> reply) {
                                 // windowHandle is null until the native window exists, and
                                 // isExposed turns true once it is on screen.
                                 WaitUntil([&f] { return f.windowHandle() && f.windowHandle()->isExposed(); }, 30000,
                                           [reply](bool ok) {
                                               reply(ok ? Ok(QString::number(StartupClock::ShownAfterMs()))
                                                        : QStringLiteral("error window not shown"));
                                           });
                             });
    RegisterTestCommand(QStringLiteral("output"), [](CMainFrame& f, const Request&) {
        return Ok(Json(QJsonArray::fromStringList(f.m_pOutputList->Lines())));
    });
    RegisterTestCommand(QStringLiteral("status"), [](CMainFrame& f, const Request&) { return Ok(f.CaptionText()); });
    RegisterTestCommand(QStringLiteral("busy"), [](CMainFrame& f, const Request&) {
        return Ok(f.IsBusy() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    RegisterTestCommand(QStringLiteral("log-path"),
                        [](CMainFrame&, const Request&) { return Ok(TheApp().m_strLogPath); });
    RegisterTestCommand(QStringLiteral("dock-size"), [](CMainFrame& f, const Request& r) {
        // dock-size <left width> <bottom height>: for screenshots of the panes.
        f.resizeDocks({f.FileViewPane()}, {r.args.value(1).toInt()}, Qt::Horizontal);
        f.resizeDocks({f.OutputPane()}, {r.args.value(2).toInt()}, Qt::Vertical);
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("modal"), [](CMainFrame&, const Request&) {
        // With no modal widget the answer is plain "ok".
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? Ok(modal->objectName() + QLatin1Char(' ') + modal->windowTitle()) : Ok();
    });
    RegisterTestCommand(QStringLiteral("modal-close"), [](CMainFrame&, const Request&) {
        // Null when nothing is modal or the modal widget is not a QDialog. reject closes it like
        // Cancel.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return QStringLiteral("error no modal dialog");
        dialog->reject();
        return Ok();
    });
    RegisterTestCommand(QStringLiteral("close"), [](CMainFrame& f, const Request&) {
        // Deferred so the reply reaches the socket before the window starts closing.
        Later(f, [&f] { f.close(); });
        return Ok();
    });
}

// One connection: lines are run one after another.
class Connection : public QObject {
  public:
    // Parented to the socket, which deletes itself once disconnected, so the Connection goes with
    // it.
    Connection(CMainFrame& frame, QLocalSocket* socket) : QObject(socket), m_frame(frame), m_socket(socket) {
        connect(socket, &QLocalSocket::readyRead, this, [this] { Read(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

  private:
    // Only complete lines are taken; a partial line stays buffered until its newline arrives.
    // Trimmed lines that are blank are dropped.
    void Read() {
        while (m_socket->canReadLine()) {
            const QString line = QString::fromUtf8(m_socket->readLine()).trimmed();
            if (!line.isEmpty()) m_queue.push_back(line);
        }
        RunNext();
    }

    // While an async command runs, new lines only queue up, so a connection never has two commands
    // in flight.
    void RunNext() {
        if (m_running || m_queue.empty()) return;
        const QString line = m_queue.front();
        m_queue.pop_front();
        Request request;
        // Split on single blanks with empty parts skipped: "files  /a /b" gives args ["files",
        // "/a", "/b"] and rest "/a /b".
        request.args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString name = request.args.value(0);
        request.rest = line.mid(name.size()).trimmed();
        auto it = Registry().constFind(name);
        if (it == Registry().constEnd()) {
            Reply(QStringLiteral("error unknown command ") + name);
            return;
        }
        if (it->sync) {
            Reply(it->sync(m_frame, request));
            return;
        }
        // Set before the call, because an async command may reply synchronously and clear it;
        // setting it afterwards would leave the connection stuck.
        m_running = true;
        // If the socket disconnects and the Connection is deleted first, a late reply is dropped.
        QPointer<Connection> self(this);
        it->async(m_frame, request, [self](const QString& text) {
            if (!self) return;
            self->m_running = false;
            self->Reply(text);
        });
    }

    // Each reply is one line, flushed at once. The next command starts from the event loop rather
    // than directly, so a run of queued synchronous commands does not recurse through RunNext and
    // Reply.
    void Reply(const QString& text) {
        m_socket->write(text.toUtf8() + '\n');
        m_socket->flush();
        QTimer::singleShot(0, this, [this] { RunNext(); });
    }

    CMainFrame& m_frame;
    QLocalSocket* m_socket;
    std::deque<QString> m_queue;
    bool m_running = false;
};

}  // namespace

// Replaces any entry of that name and always returns true.
bool RegisterTestCommand(const QString& name, Command command) {
    Registry()[name] = Entry{std::move(command), {}};
    return true;
}

bool RegisterAsyncTestCommand(const QString& name, AsyncCommand command) {
    Registry()[name] = Entry{{}, std::move(command)};
    return true;
}

// A condition that already holds answers at once, without a timer. Elapsed time counts timer
// intervals, not wall time: with timeoutMs 50, ticks fall at 20, 40 and 60, and the third one
// reports false if the condition still fails. The condition is checked before the timeout, so
// success on the last tick still reports true.
void WaitUntil(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done) {
    if (condition()) {
        done(true);
        return;
    }
    auto* timer = new QTimer();
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, timeoutMs, condition, done] {
        *elapsed += timer->interval();
        const bool ok = condition();
        if (ok || *elapsed >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            done(ok);
        }
    });
    timer->start(20);
}

// Commands and prompts are set up before listening, so the first line already finds them. A
// leftover socket file at the path would make listen fail, hence the remove. UserAccessOption
// restricts the socket to the current user.
bool StartTestHook(CMainFrame& frame) {
    const QString path = qEnvironmentVariable("TALLOW_TEST_HOOK");
    if (path.isEmpty()) return false;
    RegisterBuiltins();
    InstallHookPrompts();

    QFile::remove(path);
    auto* server = new QLocalServer(&frame);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("test hook: cannot listen on %s", qPrintable(path));
        return false;
    }
    // Accepts every pending connection on each signal; each Connection belongs to its socket.
    QObject::connect(server, &QLocalServer::newConnection, server, [server, &frame] {
        while (QLocalSocket* socket = server->nextPendingConnection()) new Connection(frame, socket);
    });
    return true;
}

ui::ScriptedPrompts* HookPrompts() { return g_prompts; }

namespace {
// Scripted answers that also tell the script's log what was asked.
class EchoingPrompts : public ui::ScriptedPrompts {
  public:
    // Logs the text, then answers exactly as the base class does.
    ui::Answer Show(QWidget* owner, const QString& text, const QString& caption, ui::Buttons buttons,
                    ui::Icon icon) override {
        qInfo("prompt message: %s", qPrintable(text));
        return ScriptedPrompts::Show(owner, text, caption, buttons, icon);
    }
    bool OpenUrl(const QString& url) override {
        qInfo("prompt url: %s", qPrintable(url));
        return ScriptedPrompts::OpenUrl(url);
    }
};
}  // namespace

// Returns early when already installed or when the variable is unset or empty, so calls at
// start-up and from StartTestHook install only once. The static object lives until exit, so the
// pointer stays valid.
void InstallHookPrompts() {
    if (g_prompts || qEnvironmentVariableIsEmpty("TALLOW_TEST_HOOK")) return;
    static EchoingPrompts prompts;
    g_prompts = &prompts;
    prompts.InstallAll();
}

}  // namespace tallow::testhook
