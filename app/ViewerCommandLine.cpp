/*
 * Parses the viewer's argv in one pass, without Qt. Each argument becomes a mailbox path, skipped
 * Qt option text, or one of the viewer's own options, which stops parsing at once with its action.
 * An unknown option also stops parsing, as a usage error. qtArgumentCount tells the caller how
 * many leading arguments it may hand to QApplication.
 */
#include "app/ViewerCommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallow {

const char* const kViewerVersionLine = "tallow-viewer 18.0\n";

const char* const kViewerUsage =
    "Usage: tallow-viewer [OPTION]... [MAILBOX]...\n"
    "Shows mailbox files (Unix mbox files and \".imm\" mailboxes with their\n"
    "Attachments folder) in a window: the files in a tree, a file's messages in a\n"
    "list, and a preview of the selected message. Every MAILBOX given is scanned at\n"
    "once, as if it had been chosen in the Open dialog. Mailbox files are only read.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         treat every later argument as a MAILBOX, even one starting with \"-\"\n"
    "\n"
    "Qt's standard options (-platform, -style, -reverse, ...) are accepted too.\n"
    "Only one viewer runs per user at a time. Each run writes a log file to the\n"
    "Desktop folder.\n";

namespace {

// Qt's options that take a value as the next argument (or after "=").
constexpr std::array<std::string_view, 17> kQtValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "qwindowtitle", "qwindowicon",
    "style",    "stylesheet",         "session",       "display", "geometry",        "name",         "title",
    "visual",   "qmljsdebugger",      "graphicssystem"};
// Qt's options that stand alone.
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "testability"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv) {
    ViewerCommandLine result;
    // Without "--", Qt may see every argument.
    result.qtArgumentCount = argc;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry counts as an empty string, which the next test stores as a mailbox path.
        const std::string_view arg = argv[i] ? argv[i] : "";
        // After "--", every argument is a path. So is anything not starting with '-' and any
        // one-character argument, a lone "-" included.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            result.mailboxPaths.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            // i is the index of "--", so Qt sees argv[0] to argv[i-1] but neither "--" nor
            // anything after it.
            result.qtArgumentCount = i;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            result.action = ViewerCommandLine::Action::Help;
            return result;
        }
        if (arg == "--version") {
            result.action = ViewerCommandLine::Action::Version;
            return result;
        }
        // The web engine takes everything after this one for itself.
        if (arg == "--webEngineArgs") break;
        // One and two dashes are treated alike. For example, "--platform=offscreen" gives
        // "platform=offscreen", the '=' is at index 8, and the name becomes "platform" with
        // hasValue true.
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        const size_t equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (Contains(kQtValueOptions, name)) {
            // If the option is the last argument, i passes argc and the loop ends.
            if (!hasValue) ++i;  // the value is the next argument
            continue;
        }
        // A flag written with "=", such as "-reverse=1", is not skipped and falls through to the
        // usage error.
        if (Contains(kQtFlags, name) && !hasValue) continue;
        result.action = ViewerCommandLine::Action::UsageError;
        // The whole argument as typed is kept, dashes and any value included.
        result.unknownOption = std::string(arg);
        return result;
    }
    return result;
}

}  // namespace tallow
