// Runs the built tallow-mbox with arguments and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace tallow::test {

struct CommandResult {
    int status = -1;                  // exit status
    std::vector<std::string> lines;   // standard output, one entry per line
    std::vector<std::string> errors;  // standard error, one entry per line
};

// Arguments are passed as given (quoted for the shell); workDir is the
// current folder of the command (empty: this process's own).
CommandResult RunTallowMbox(const std::vector<std::string>& arguments, const std::string& workDir = "",
                            int timeoutSeconds = 60);

// A fresh folder for this test program, removed at exit.
const std::string& CliScratchFolder();
std::string WriteCliFile(const std::string& name, const std::string& bytes);

}  // namespace tallow::test
