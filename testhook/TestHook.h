#pragma once
// A line-command channel that lets an end-to-end script drive the real
// viewer. It is off unless the environment variable TALLOW_TEST_HOOK names
// a path: the viewer then listens on a Unix socket at that path. Each line is
// "<command> <args...>" (arguments split at blanks; the rest-of-line is also
// passed whole); each command answers with one line starting "ok" or
// "error". Commands of one connection run one after another, on the UI
// thread; a command that waits (wait-idle, wait-text) answers later without
// blocking the UI.
//
// Built-in commands:
//   ping                     -> ok pong
//   answer yes|no|ok ...     queue answers for the next Yes/No boxes
//   files /a /b ...          queue one file-dialog selection (several paths;
//                            separate them with tabs when a path has blanks)
//   folder /tmp/x            queue one folder-browser answer
//   prompts                  -> ok <json array of the prompts shown so far>
//   open                     the Open command (313), as if clicked
//   command <id>             any ribbon/frame command by id
//   screenshot <path> [main|splash|about|screen]  grab a window (or the display) to a PNG
//   wait-idle [ms]           answers when no operation runs
//   wait-text <text>         answers when an output line contains <text>
//   output                   -> ok <json array of the output lines>
//   status                   -> ok <caption bar text>
//   busy                     -> ok 0|1
//   log-path                 -> ok <path of the log file>
//   modal                    -> ok <object name and title of the modal dialog> (or just ok)
//   modal-close              rejects the modal dialog (About, Select File, ...)
//   dock-size <w> <h>        sizes the left and bottom panes
//   wait-shown               answers when the main window is on screen: ok <ms since start>
//   close                    the close request of the main window
// Helpers add their own commands with RegisterTestCommand from any of their
// .cpp files (a static initialiser is fine: the viewer links tallow_gui whole).
#include <QString>
#include <QStringList>

#include <functional>

class CMainFrame;
namespace tallow::ui {
class ScriptedPrompts;
}

namespace tallow::testhook {

// args[0] is the command name; args[1..] its blank-separated arguments.
// rest is the text after the command name, unsplit (for paths with blanks).
struct Request {
    QStringList args;
    QString rest;
};

// Synchronous command: returns the reply line ("ok ..." or "error ...").
using Command = std::function<QString(CMainFrame& frame, const Request& request)>;
// Asynchronous command: calls reply exactly once, later, on the UI thread.
using AsyncCommand =
    std::function<void(CMainFrame& frame, const Request& request, std::function<void(const QString&)> reply)>;

// Returns true so it can initialise a static: static bool r = RegisterTestCommand(...);
bool RegisterTestCommand(const QString& name, Command command);
bool RegisterAsyncTestCommand(const QString& name, AsyncCommand command);

// Polls condition on the UI thread every 20 ms; calls done(true) once it holds,
// done(false) after timeoutMs. For async commands that wait for a state.
void WaitUntil(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done);

// Starts listening when TALLOW_TEST_HOOK is set; returns false otherwise.
bool StartTestHook(CMainFrame& frame);

// The scripted prompts the hook installed (null while the hook is off).
ui::ScriptedPrompts* HookPrompts();
// With TALLOW_TEST_HOOK set: installs the scripted prompts (each prompt is
// also echoed to standard error as "prompt <kind>: <text>"). Called first
// thing at start-up, so even a refused start never opens a real box.
void InstallHookPrompts();

}  // namespace tallow::testhook
