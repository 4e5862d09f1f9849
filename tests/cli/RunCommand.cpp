/*
 * Runs the built tallow-mbox binary through the shell under a timeout and collects its output.
 * Standard output and error go to files in a per-process scratch folder and are read back as
 * lines. CliScratchFolder creates that folder with mkdtemp on first use and registers its removal
 * at exit. WriteCliFile and RunTallowMbox both work inside it, and every run gets its own numbered
 * pair of output files, so earlier results stay on disk.
 */
#include "RunCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tallow::test {

namespace {

// Wraps the argument in single quotes for the shell, writing an embedded quote as '\'' (close,
// escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// Binary mode keeps any carriage return at the end of a line. A last line without a final break is
// still returned, and a missing file gives no lines.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

const std::string& CliScratchFolder() {
    // Never destroyed: the exit handler that removes it runs after static destructors.
    static const std::string* const folder = [] {
        // TMPDIR is used only when set and non-empty; otherwise /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallow-cli-test-XXXXXX";
        // mkdtemp fills in the XXXXXX in place; with no folder no test can run, so failure aborts
        // the program.
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(CliScratchFolder()); });
        return new std::string(pattern);
    }();
    return *folder;
}

// Truncates an existing file of that name and writes the exact bytes, NULs included. A name with a
// subfolder needs that subfolder to exist already.
std::string WriteCliFile(const std::string& name, const std::string& bytes) {
    const std::string path = CliScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

CommandResult RunTallowMbox(const std::vector<std::string>& arguments, const std::string& workDir, int timeoutSeconds) {
    static int serial = 0;
    // The counter gives every call its own .out and .err files, e.g. run0, then run1.
    const std::string base = CliScratchFolder() + "/run" + std::to_string(serial++);
    std::ostringstream command;
    if (!workDir.empty()) command << "cd " << Quote(workDir) << " && ";
    command << "timeout " << timeoutSeconds << " " << Quote(TALLOW_MBOX);
    for (const std::string& argument : arguments) command << " " << Quote(argument);
    // Standard input comes from /dev/null, so a command that reads it gets end-of-file instead of
    // waiting.
    command << " >" << Quote(base + ".out") << " 2>" << Quote(base + ".err") << " </dev/null";
    const int raw = std::system(command.str().c_str());
    CommandResult result;
    // system returns a wait status; a run ended by a signal rather than a normal exit is reported
    // as -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.lines = ReadLines(base + ".out");
    result.errors = ReadLines(base + ".err");
    return result;
}

}  // namespace tallow::test
