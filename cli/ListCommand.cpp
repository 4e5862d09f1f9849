// tallow-mbox list PATH: one object per message row, as the message list shows it.
#include <cstdio>
#include <string>

#include "cli/Command.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "presentation/MessageRow.h"
#include "scan/PathText.h"

namespace tallow::cli {

namespace {

CommandRunner SetUpListCommand(CLI::App& app, const GlobalOptions& options)
{
    CLI::App* list = app.add_subcommand("list", "Scan a mailbox and print one row per message");
    auto path = std::make_shared<std::string>();
    list->add_option("PATH", *path, "Mailbox file")->required();
    return [path, &options]() {
        MailboxEntry entry;
        if (!ScanArgument(*path, options.progress, entry)) return kExitInputFailed;
        MailboxFile& file = *entry.pFile;
        const uint64_t count = MessageCount(file.m_offsets);
        MessageLister lister;
        for (uint64_t i = 0; i < count; ++i) {
            const MessageRow row = lister.Row(file, i, entry.bIsImm);
            JsonLine line;
            line.Add("item", row.item)
                .Add("to", row.summary.To)
                .Add("from", row.summary.From)
                .Add("subject", row.summary.Subject)
                .Add("date", row.summary.Date)
                .Add("attachments", row.summary.hasAttachments != 0);
            line.WriteTo(stdout);
        }
        std::fflush(stdout);
        return kExitOk;
    };
}

const CommandRegistration kRegistration{20, &SetUpListCommand};

}  // namespace

}  // namespace tallow::cli
