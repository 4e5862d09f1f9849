// How a subcommand joins tallow-mbox. Each subcommand lives in its own file
// and registers itself with one line at namespace scope:
//
//     static const tallow::cli::CommandRegistration kList{20, &SetUpListCommand};
//
// SetUpListCommand(app, options) adds its CLI::App subcommand to app (name,
// description, arguments) and returns the function that runs it and gives the
// exit status. The number orders the subcommands in --help (scan 10, list 20,
// preview 30, snapshot 40).
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace tallow::cli {

// Exit statuses of every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitInputFailed = 1;  // a file could not be opened or read, a snapshot is damaged, ...
constexpr int kExitUsage = 2;

// Options shared by all subcommands, filled in before a subcommand runs.
struct GlobalOptions {
    bool progress = false;  // --progress: progress on standard error
};

using CommandRunner = std::function<int()>;
using CommandSetUp = CommandRunner (*)(CLI::App& app, const GlobalOptions& options);

struct CommandRegistration {
    CommandRegistration(int order, CommandSetUp setUp);
};

}  // namespace tallow::cli
