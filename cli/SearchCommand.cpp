// tallow-mbox search [--index DIR] QUERY PATH...: the messages of every PATH
// that match QUERY, through each mailbox's full-text index, brought up to
// date first.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "scan/PathText.h"
#include "search/MailboxIndex.h"
#include "search/SearchQuery.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

struct SearchArguments {
    std::string index;
    std::string query;
    std::vector<std::string> paths;
};

// Brings one mailbox's index up to date and prints its hits; false when the
// mailbox or its index could not be used (the error line is written).
bool SearchMailbox(const std::u16string& folder, const std::string& argument, const search::SearchQuery& query,
                   bool progress) {
    // A name that is not valid UTF-8 would stand for a look-alike: refused, never opened.
    if (!IsUtf8Argument(argument)) {
        PrintFileError(argument, kNotUtf8Reason);
        return false;
    }
    const std::u16string path = PathFromArgument(argument);
    search::MailboxIndex index(folder, path, IsImmPath(path), [](const std::string& line) {
        std::fprintf(stderr, "tallow-mbox: %s\n", line.c_str());
    });
    const auto scan = [&](std::vector<uint64_t>& offsets) {
        auto sink = MakeStderrProgress(progress, argument);
        MailboxEntry entry = ScanMailbox(path, sink.get());
        if (!entry.pFile->IsOpen()) return false;
        offsets = std::move(entry.pFile->m_offsets);
        return true;
    };
    const std::atomic<uint8_t> run{1};
    uint64_t printed = 0;
    const std::string pathJson = [&] {
        std::string quoted;
        AppendJsonString(quoted, path);
        return quoted;
    }();
    const auto print = [&](const search::SearchHitText& hit) {
        ++printed;
        JsonLine()
            .AddJson("path", pathJson)
            .Add("item", hit.item)
            .Add("offset", hit.offset)
            .AddUtf8("subject", hit.subject)
            .AddUtf8("from", hit.from)
            .AddUtf8("date", hit.date)
            .WriteTo(stdout);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        search::IndexStatus status;
        {
            auto sink = MakeStderrProgress(progress, argument + " (index)");
            status = index.Update(scan, run, sink.get());
        }
        if (!status.ok) {
            PrintFileError(argument, status.error);
            return false;
        }
        if (!status.complete) {
            PrintFileError(argument, "the index is partial (" + std::to_string(status.indexed) + " of " +
                                         std::to_string(status.total) + " messages): the search is partial");
        }
        // The hits are printed as they come, so an index that fails after
        // some were printed is not searched again (no line twice).
        std::string error;
        if (index.SearchText(query, print, error)) return true;
        if (attempt == 1 || printed > 0) {
            PrintFileError(argument, error);
            return false;
        }
        // An index that cannot be read is built again, once.
        index.Discard("cannot be read (" + error + ")");
    }
    return false;
}

CommandRunner SetUpSearchCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* search = app.add_subcommand(
        "search",
        "Search the messages of every PATH through their full-text indexes (words, \"phrases\", -word, a OR b, "
        "word*, from: to: subject: attachment:, before:YYYY-MM-DD after:YYYY-MM-DD, has:attachment)");
    auto arguments = std::make_shared<SearchArguments>();
    search->add_option("--index", arguments->index, "Index folder (default: the user's cache folder)");
    search->add_option("QUERY", arguments->query, "The query")->required();
    search->add_option("PATH", arguments->paths, "Mailbox files")->required();
    return [arguments, &options]() {
        search::SearchQuery query;
        std::string error;
        if (!query.Parse(arguments->query, error)) {
            std::fprintf(stderr, "tallow-mbox: search: %s\n", error.c_str());
            std::fprintf(stderr, "usage: tallow-mbox search [--index DIR] QUERY PATH...\n");
            return kExitUsage;
        }
        const std::u16string folder =
            arguments->index.empty() ? search::DefaultIndexFolder() : text::Utf8ToUtf16(arguments->index);
        int status = kExitOk;
        for (const std::string& argument : arguments->paths) {
            if (!SearchMailbox(folder, argument, query, options.progress)) status = kExitInputFailed;
            std::fflush(stdout);
        }
        return status;
    };
}

const CommandRegistration kRegistration{50, &SetUpSearchCommand};

}  // namespace

}  // namespace tallow::cli
