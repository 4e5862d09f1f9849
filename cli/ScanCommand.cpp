// tallow-mbox scan PATH...: the offset table of each mailbox, one object per PATH.
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ScanSupport.h"

namespace tallow::cli {

namespace {

CommandRunner SetUpScanCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* scan = app.add_subcommand("scan", "Scan each mailbox and print its message offset table");
    auto paths = std::make_shared<std::vector<std::string>>();
    scan->add_option("PATH", *paths, "Mailbox files (\".imm\" names get the .imm scan)")->required();
    return [paths, &options]() {
        int status = kExitOk;
        for (const std::string& argument : *paths) {
            auto progress = MakeStderrProgress(options.progress, argument);
            const MailboxEntry entry = ScanArgumentMailbox(argument, progress.get());
            // The sink is destroyed before any error line is written, so on a terminal its
            // destructor ends the progress line first.
            progress.reset();
            const bool opened = entry.pFile->IsOpen();
            // Unlike list and preview, scan does not stop at a file that fails to open: the error
            // is reported, the status becomes kExitInputFailed, and the loop goes on to the next
            // PATH.
            if (!opened) {
                PrintFileError(argument, OpenErrorOf(argument, entry));
                status = kExitInputFailed;
            }
            // A record is printed even for an unopened file, with opened false and whatever table
            // the entry holds; the flush sends each PATH's line out as soon as it is done.
            PrintScanRecord(stdout, entry.strPath, entry.bIsImm, entry.bHasAttachmentsDir, opened,
                            entry.pFile->m_offsets);
            std::fflush(stdout);
        }
        return status;
    };
}

const CommandRegistration kRegistration{10, &SetUpScanCommand};

}  // namespace

}  // namespace tallow::cli
