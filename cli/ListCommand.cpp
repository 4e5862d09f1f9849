// tallow-mbox list PATH: one object per message row, as the message list shows it.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
        int status = kExitOk;
        const auto lineOf = [](const MessageRow& row) {
            JsonLine line;
            line.Add("item", row.item)
                .Add("to", row.summary.To)
                .Add("from", row.summary.From)
                .Add("subject", row.summary.Subject)
                .Add("date", row.summary.Date)
                .Add("attachments", row.summary.hasAttachments != 0);
            return std::move(line).Finish();
        };
        const auto print = [&](const MessageRow& row) {
            if (row.outOfMemory) {
                // The message gets no row, as in the viewer; the others still do.
                PrintFileError(*path, "message " + std::to_string(row.item) + " is too large to read into memory");
                status = kExitInputFailed;
                return;
            }
            if (row.text.empty()) {
                const std::string line = lineOf(row);
                std::fwrite(line.data(), 1, line.size(), stdout);
            } else {
                std::fwrite(row.text.data(), 1, row.text.size(), stdout);
            }
        };

        // One thread follows the "From " scan: each message is listed as soon
        // as the scan has found its end, from the bytes the scan has just
        // read, so the file is read once.
        MessageLister lister;
        uint64_t listed = 0;  // messages [0, listed) have their rows
        const auto listPassed = [&](const MailboxFile& file) {
            const std::vector<uint64_t>& offsets = file.m_offsets;
            for (; listed + 1 < offsets.size(); ++listed) {
                const uint64_t begin = offsets[listed];
                const uint64_t end = offsets[listed + 1];
                const std::string_view held = file.ScanBytesAt(begin);
                if (end >= begin && held.size() >= end - begin) {
                    print(lister.RowOfBytes(file, listed, held.substr(0, static_cast<size_t>(end - begin))));
                } else {
                    lister.LimitReadAheadTo(end);  // a message the buffer no longer holds whole
                    print(lister.Row(file, listed, false));
                }
            }
        };
        const bool follow = *jobs == 1;
        MailboxEntry entry;
        if (!ScanArgument(*path, options.progress, entry,
                          follow ? std::function<void(const MailboxFile&)>(listPassed) : nullptr))
            return kExitInputFailed;
        if (follow && !entry.bIsImm) {
            listPassed(*entry.pFile);  // the last message
            std::fflush(stdout);
            return status;
        }

        ListingCallbacks callbacks;
        // The lines are made on the lister threads; this thread only writes them.
        callbacks.prepare = [&](std::vector<MessageRow>& rows) {
            for (MessageRow& row : rows)
                if (!row.outOfMemory) row.text = lineOf(row);
        };
        callbacks.deliver = [&](std::vector<MessageRow>& rows) {
            for (const MessageRow& row : rows) print(row);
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
