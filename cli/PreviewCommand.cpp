// tallow-mbox preview PATH INDEX [--temp DIR]: renders one message as the
// preview worker does and leaves its ".mht" file in the work folder.
#include <cstdio>
#include <string>

#include "cli/Command.h"
#include "cli/ItemArguments.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "host/WorkFolder.h"
#include "presentation/MessagePreview.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

// Writes the reason and then this subcommand's usage line to standard error. It is used for an
// INDEX that is not a number and for one past the last message; both then return kExitUsage.
void PrintUsageError(const std::string& reason) {
    std::fprintf(stderr, "tallow-mbox: %s\n", reason.c_str());
    std::fprintf(stderr, "usage: tallow-mbox preview PATH INDEX [--temp DIR]\n");
}

CommandRunner SetUpPreviewCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* preview = app.add_subcommand("preview", "Render one message to a .mht file in the work folder");
    auto path = std::make_shared<std::string>();
    auto indexText = std::make_shared<std::string>();
    auto tempDir = std::make_shared<std::string>();
    preview->add_option("PATH", *path, "Mailbox file")->required();
    preview->add_option("INDEX", *indexText, "Message index (0-based, as listed)")->required();
    preview->add_option("--temp", *tempDir, "Temporary folder (default: the system's)");
    return [path, indexText, tempDir, &options]() {
        MailboxEntry entry;
        // The mailbox is scanned before INDEX is parsed, so a file that cannot be opened gives
        // kExitInputFailed even when INDEX is also bad.
        if (!ScanArgument(*path, options.progress, entry)) return kExitInputFailed;
        uint64_t index = 0;
        if (!ParseIndex(*indexText, index)) {
            PrintUsageError("INDEX is not a decimal number: " + *indexText);
            return kExitUsage;
        }
        MailboxFile& file = *entry.pFile;
        // The bound comes from MessageCount of the offset table: with 3 messages, INDEX 2 is the
        // last accepted and INDEX 3 is refused.
        if (index >= MessageCount(file.m_offsets)) {
            PrintUsageError("INDEX " + *indexText + " is outside the mailbox's " +
                            std::to_string(MessageCount(file.m_offsets)) + " messages");
            return kExitUsage;
        }
        const std::u16string tempFolder = PathFromArgument(*tempDir);
        const PreviewResult result = RenderMessagePreview(file, index, entry.bIsImm, tempFolder);
        // On failure the error line names the work folder derived from tempFolder, converted back
        // to UTF-8, rather than the mailbox PATH.
        if (!result.bWritten) {
            PrintFileError(text::Utf16ToUtf8(WorkFolderPath(tempFolder)),
                           "the work folder or the preview file could not be written");
            return kExitInputFailed;
        }
        // One JSON line with the index, the path of the written .mht file, the summary fields and
        // the attachment items; the flush pushes it out before the process exits.
        JsonLine line;
        line.Add("item", index)
            .Add("mht", result.strMhtPath)
            .Add("subject", result.summary.Subject)
            .Add("from", result.summary.From)
            .Add("to", result.summary.To)
            .Add("date", result.summary.Date)
            .Add("attachments", result.attachmentItems);
        line.WriteTo(stdout);
        std::fflush(stdout);
        return kExitOk;
    };
}

// Order 30 puts preview after scan (10) and list (20) when main sorts the registrations.
const CommandRegistration kRegistration{30, &SetUpPreviewCommand};

}  // namespace

}  // namespace tallow::cli
