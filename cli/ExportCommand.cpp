// tallow-mbox export --format eml|mbox|csv --out OUT PATH [ITEM...]: the
// messages as .eml files, one mboxrd file, or the list's rows as CSV.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ItemArguments.h"
#include "cli/JsonWriter.h"
#include "cli/ScanSupport.h"
#include "export/BackgroundCopies.h"
#include "export/CsvWriter.h"
#include "export/MboxrdWriter.h"
#include "export/MessageExport.h"
#include "export/OutputFile.h"
#include "presentation/MessageRow.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

using exporting::OutputFile;

constexpr size_t kPieceSize = size_t{1} << 20;

struct ExportOptions {
    std::string format;
    std::string out;
    std::string path;
    std::vector<std::string> items;
};

void PrintExported(const std::string& path, uint64_t item, const std::string& out) {
    JsonLine line;
    line.Add("path", PathFromArgument(path)).Add("item", item).Add("out", PathFromArgument(out));
    line.WriteTo(stdout);
}

// One .eml file per message in the folder OUT; an existing file stops the run.
// This thread creates the files in order while a second one copies the bytes
// into them; a file is reported once its copy has ended, in item order.
int ExportEml(const ExportOptions& o, const MailboxEntry& entry, const std::vector<uint64_t>& items) {
    std::string error;
    if (!exporting::MakeFolders(o.out, error)) {
        PrintFileError(o.out, error);
        return kExitInputFailed;
    }
    const std::string folder = o.out.back() == '/' ? o.out : o.out + "/";
    const auto targetOf = [&](uint64_t item) { return folder + std::to_string(item) + ".eml"; };
    exporting::BackgroundCopies copies(entry.pFile->Descriptor());
    size_t reported = 0;  // items[0, reported) are written and reported
    // Reports finished copies while more than `keep` are in flight. A failed
    // copy ends the run as it would have had it been the last one made: the
    // files made after it are removed.
    const auto reportDone = [&](size_t keep, size_t created) {
        while (copies.InFlight() > keep) {
            if (!copies.TakeOldest(error)) {
                PrintFileError(targetOf(items[reported]), error);
                while (copies.InFlight() > 0) copies.TakeOldest(error);
                for (size_t later = reported + 1; later < created; ++later) ::unlink(targetOf(items[later]).c_str());
                return false;
            }
            PrintExported(o.path, items[reported], targetOf(items[reported]));
            ++reported;
        }
        return true;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string target = targetOf(items[i]);
        const exporting::ExportExtent extent = exporting::LocateExportMessage(*entry.pFile, items[i]);
        auto file = std::make_unique<OutputFile>();
        if (!file->Create(target)) {
            const std::string reason = errno == EEXIST ? "exists already; nothing was overwritten" : file->ErrorText();
            if (!reportDone(0, i)) return kExitInputFailed;
            PrintFileError(target, reason);
            return kExitInputFailed;
        }
        // The bytes go from file to file in the kernel: no copy through this process.
        copies.Add(std::move(file), extent.begin, extent.end - extent.begin);
        if (!reportDone(exporting::BackgroundCopies::kMaxInFlight - 1, i + 1)) return kExitInputFailed;
    }
    return reportDone(0, items.size()) ? kExitOk : kExitInputFailed;
}

// One file OUT: mboxrd messages or CSV rows, written as they are made.
int ExportToOneFile(const ExportOptions& o, MailboxEntry& entry, const std::vector<uint64_t>& items) {
    OutputFile file;
    if (!file.Create(o.out)) {
        PrintFileError(o.out, errno == EEXIST ? "exists already; nothing was overwritten" : file.ErrorText());
        return kExitInputFailed;
    }
    const bool csv = o.format == "csv";
    int status = kExitOk;
    if (csv) file.Write(exporting::CsvHeaderRow());
    MessageLister lister;
    exporting::MboxrdQuoter quoter;
    bool written = true;
    const exporting::MboxrdQuoter::Emit emit = [&](std::string_view piece) { written = file.Write(piece) && written; };
    std::string buffer;
    for (const uint64_t item : items) {
        MailboxFile& mailbox = *entry.pFile;
        if (csv) {
            const MessageRow row = lister.Row(mailbox, item, entry.bIsImm);
            if (row.outOfMemory) {
                // No row rather than an empty one; the others are still written.
                PrintFileError(o.path, "message " + std::to_string(item) + " is too large to read into memory");
                status = kExitInputFailed;
                continue;
            }
            emit(exporting::CsvRow(row, mailbox.m_offsets[item]));
        } else {
            // Read and quoted a piece at a time: a message of any size needs one buffer.
            const exporting::ExportExtent extent = exporting::LocateExportMessage(mailbox, item);
            emit(exporting::MboxrdSeparator(extent.hadFromLine, extent.fromLineRest));
            buffer.resize(kPieceSize);
            for (uint64_t pos = extent.begin; pos < extent.end;) {
                const size_t n = mailbox.ReadAt(pos, buffer.data(),
                                                static_cast<size_t>(std::min<uint64_t>(kPieceSize, extent.end - pos)));
                if (n == 0) break;
                quoter.Feed(std::string_view(buffer.data(), n), emit);
                pos += n;
            }
            emit(quoter.Finish(emit) ? "\n" : "\n\n");
        }
        if (!written) break;
        PrintExported(o.path, item, o.out);
    }
    if (!file.Close()) {
        PrintFileError(o.out, file.ErrorText());
        return kExitInputFailed;
    }
    return status;
}

CommandRunner SetUpExportCommand(CLI::App& app, const GlobalOptions& options) {
    CLI::App* command = app.add_subcommand("export", "Export messages as .eml files, one mbox file or CSV rows");
    auto o = std::make_shared<ExportOptions>();
    command->add_option("--format", o->format, "eml (a file per message), mbox (mboxrd) or csv")
        ->required()
        ->check(CLI::IsMember({"eml", "mbox", "csv"}));
    command->add_option("--out", o->out, "Folder (eml) or file (mbox, csv) to create; nothing is overwritten")
        ->required();
    command->add_option("PATH", o->path, "Mailbox file")->required();
    command->add_option("ITEM", o->items, "Message indexes (default: all)");
    return [o, &options]() {
        MailboxEntry entry;
        std::vector<uint64_t> items;
        if (const int status =
                ScanPathAndItems(o->path, o->items, options.progress,
                                 "tallow-mbox export --format eml|mbox|csv --out OUT PATH [ITEM...]", entry, items))
            return status;
        int status = kExitOk;
        try {
            status = o->format == "eml" ? ExportEml(*o, entry, items) : ExportToOneFile(*o, entry, items);
        } catch (const std::bad_alloc&) {
            PrintFileError(o->path, "a message is too large to be held in memory");
            status = kExitInputFailed;
        }
        std::fflush(stdout);
        return status;
    };
}

const CommandRegistration kRegistration{60, &SetUpExportCommand};

}  // namespace

}  // namespace tallow::cli
