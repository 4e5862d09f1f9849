// tallow-mbox: the viewer's core without a window.
//
// Adding a subcommand: create cli/<Name>Command.cpp with a function
//     CommandRunner SetUp<Name>Command(CLI::App& app, const GlobalOptions& options)
// that calls app.add_subcommand(...), adds its arguments, and returns a lambda
// that does the work and returns the exit status (kExitOk, kExitInputFailed,
// kExitUsage). Register it with one line at namespace scope in that file:
//     static const tallow::cli::CommandRegistration kRegistration{20, &SetUp<Name>Command};
// cli/CMakeLists.txt picks up every .cpp in this folder; main.cpp needs no edit.
// Output is JSON Lines on standard output (cli/JsonWriter.h); errors go to
// standard error as one line each, naming the file and the reason.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "cli/Command.h"

namespace tallow::cli {

namespace {

struct Registered {
    int order;
    CommandSetUp setUp;
};

std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(int order, CommandSetUp setUp) { Registry().push_back({order, setUp}); }

}  // namespace tallow::cli

int main(int argc, char** argv) {
    using namespace tallow::cli;

    CLI::App app{
        "Reads mailbox files without a window: scans, lists, previews, searches and exports their "
        "messages and attachments, and saves or loads snapshots. Output is JSON Lines on standard output.",
        "tallow-mbox"};
    app.set_version_flag("--version", "tallow-mbox 18.0");
    app.require_subcommand(1);

    GlobalOptions options;
    app.add_flag("--progress", options.progress, "Show progress on standard error")->configurable(false);

    auto& registry = Registry();
    std::stable_sort(registry.begin(), registry.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    std::vector<std::pair<CLI::App*, CommandRunner>> commands;
    for (const auto& entry : registry) {
        const size_t before = app.get_subcommands({}).size();
        CommandRunner runner = entry.setUp(app, options);
        const auto subcommands = app.get_subcommands({});
        if (subcommands.size() > before) commands.emplace_back(subcommands.back(), std::move(runner));
    }
    // --progress may also follow the subcommand's name.
    for (auto& [sub, runner] : commands) {
        if (!sub->get_option_no_throw("--progress"))
            sub->add_flag("--progress", options.progress, "Show progress on standard error");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "tallow-mbox: %s\n", e.what());
        std::fprintf(stderr,
                     "usage: tallow-mbox [--progress] {scan|list|preview|snapshot|search|export|attachments} ...  (see "
                     "--help)\n");
        return kExitUsage;
    }

    for (auto& [sub, runner] : commands) {
        if (!sub->parsed()) continue;
        try {
            return runner();
        } catch (const std::bad_alloc&) {
            // Whatever a command was holding, an error line beats an abort.
            std::fflush(stdout);
            std::fprintf(stderr, "tallow-mbox: out of memory\n");
            return kExitInputFailed;
        }
    }
    return kExitUsage;
}
