// tallow-mbox list PATH: one object per message row, as the message list shows it.
#include <cstdio>
#include <string>

#include "cli/Command.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "presentation/ParallelLister.h"
#include "scan/PathText.h"

namespace tallow::cli {

namespace {

CommandRunner SetUpListCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* list = app.add_subcommand("list", "Scan a mailbox and print one row per message");
    auto path = std::make_shared<std::string>();
    auto jobs = std::make_shared<unsigned>(0);
    list->add_option("PATH", *path, "Mailbox file")->required();
    list->add_option("--jobs", *jobs,
                     "Threads that read and summarise messages (default: one per core, at most 16); "
                     "rows are printed in message order whatever the number")
        ->check(CLI::PositiveNumber);
    return [path, jobs, &options]() {
        MailboxEntry entry;
        if (!ScanArgument(*path, options.progress, entry)) return kExitInputFailed;
        int status = kExitOk;
        const auto lineOf = [](const MessageRow& row) {
            JsonLine line;
            line.Add("item", row.item)
                .Add("to", row.summary.To)
                .Add("from", row.summary.From)
                .Add("subject", row.summary.Subject)
                .Add("date", row.summary.Date)
                .Add("attachments", row.summary.hasAttachments != 0);
            return line.Finish();
        };
        ListingCallbacks callbacks;
        // The lines are made on the lister threads; this thread only writes them.
        callbacks.prepare = [&](std::vector<MessageRow>& rows) {
            for (MessageRow& row : rows)
                if (!row.outOfMemory) row.text = lineOf(row);
        };
        callbacks.deliver = [&](std::vector<MessageRow>& rows) {
            for (const MessageRow& row : rows) {
                if (row.outOfMemory) {
                    // The message gets no row, as in the viewer; the others still do.
                    PrintFileError(*path, "message " + std::to_string(row.item) + " is too large to read into memory");
                    status = kExitInputFailed;
                    continue;
                }
                if (row.text.empty()) {
                    const std::string line = lineOf(row);
                    std::fwrite(line.data(), 1, line.size(), stdout);
                } else {
                    std::fwrite(row.text.data(), 1, row.text.size(), stdout);
                }
            }
            return true;
        };
        if (ListMessagesInOrder(*entry.pFile, entry.bIsImm, *jobs, callbacks) == ListingEnd::OutOfMemory) {
            PrintFileError(*path, "out of memory: the listing stopped");
            status = kExitInputFailed;
        }
        std::fflush(stdout);
        return status;
    };
}

const CommandRegistration kRegistration{20, &SetUpListCommand};

}  // namespace

}  // namespace tallow::cli
