// tallow-mbox attachments --out DIR PATH [ITEM...]: every attachment of the
// messages, decoded, under safe names that never replace a file.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ItemArguments.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "export/AttachmentExport.h"
#include "export/BackgroundAttachmentWrites.h"
#include "export/OrderedAttachments.h"
#include "export/OutputFile.h"
#include "export/SafeFileName.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

struct AttachmentsOptions {
    std::string out;
    std::string path;
    std::vector<std::string> items;
};

CommandRunner SetUpAttachmentsCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* command = app.add_subcommand("attachments", "Save the attachments of messages into a folder");
    auto o = std::make_shared<AttachmentsOptions>();
    command->add_option("--out", o->out, "Folder to write into (created if missing)")->required();
    command->add_option("PATH", o->path, "Mailbox file")->required();
    command->add_option("ITEM", o->items, "Message indexes (default: all)");
    return [o, &options]() {
        MailboxEntry entry;
        std::vector<uint64_t> items;
        if (const int status = ScanPathAndItems(o->path, o->items, options.progress,
                                                "tallow-mbox attachments --out DIR PATH [ITEM...]", entry, items))
            return status;
        std::string error;
        if (!exporting::MakeFolders(o->out, error)) {
            PrintFileError(o->out, error);
            return kExitInputFailed;
        }
        int status = kExitOk;
        exporting::TakenNames taken;
        // Files are created here, in item order, so that taken names are
        // numbered the same every time; messages are read and decoded on
        // every core and the bytes written on a thread of their own.
        exporting::BackgroundAttachmentWrites writes(
            o->out, taken, [&](uint64_t item, const exporting::SavedAttachment& a) {
                if (a.file.empty()) {
                    PrintFileError(o->path, "message " + std::to_string(item) + ", attachment \"" +
                                                exporting::SafeFileName(a.name) + "\": " + a.error);
                    status = kExitInputFailed;
                    return;
                }
                JsonLine line;
                line.Add("path", PathFromArgument(o->path))
                    .Add("item", item)
                    .Add("name", a.name)
                    .Add("file", PathFromArgument(a.file))
                    .Add("bytes", a.bytes);
                line.WriteTo(stdout);
            });
        exporting::ReadAttachmentsInOrder(entry, items, 0, [&](exporting::MessageAttachments& message) {
            if (message.outOfMemory) {
                writes.ReportAll();  // the lines of the messages before come first
                PrintFileError(o->path,
                               "message " + std::to_string(message.item) + " is too large to be held in memory");
                status = kExitInputFailed;
                return true;
            }
            for (exporting::MessageAttachment& attachment : message.attachments) writes.Save(message.item, attachment);
            return true;
        });
        writes.ReportAll();
        std::fflush(stdout);
        return status;
    };
}

const CommandRegistration kRegistration{70, &SetUpAttachmentsCommand};

}  // namespace

}  // namespace tallow::cli
