#pragma once
// The viewer's own command-line options, read from argv before the
// QApplication exists: --help and --version must work without a display.
// Qt's own options (-platform, -style, ...) and their values are skipped;
// everything else that starts with "-" before "--" is a usage error.
#include <string>
#include <vector>

namespace tallow {

struct ViewerCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string unknownOption;              // set with UsageError
    std::vector<std::string> mailboxPaths;  // in the order given
    // How many leading arguments (the program name included) Qt may read:
    // everything before "--", so that a mailbox named "-style" stays a mailbox.
    int qtArgumentCount = 0;
};

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv);

// The --help text (also the source of the manual page).
extern const char* const kViewerUsage;
extern const char* const kViewerVersionLine;

}  // namespace tallow
