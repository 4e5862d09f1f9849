// tallow-mbox snapshot save SNAPSHOT PATH... and snapshot load SNAPSHOT.
//
// save scans each PATH as `scan` does and writes the snapshot, records in
// argument order; a PATH that cannot be opened is still saved (flags from the
// path, empty table) and makes the exit status 1. load prints one `scan`
// object per record as the viewer rebuilds it (flags from the path and the
// disk, files opened but not scanned); a damaged snapshot keeps the records
// printed so far and ends with one error line naming the byte position.
#include <memory>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/ScanSupport.h"
#include "snapshot/SnapshotFile.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

using snapshot::SnapshotLoadStatus;

int SaveCommand(const std::string& snapshotArgument, const std::vector<std::string>& pathArguments, bool progress) {
    int status = kExitOk;
    std::vector<MailboxEntry> entries;
    entries.reserve(pathArguments.size());
    for (const std::string& argument : pathArguments) {
        auto sink = MakeStderrProgress(progress, argument);
        entries.push_back(ScanArgumentMailbox(argument, sink.get()));
        if (!entries.back().pFile->IsOpen()) {
            PrintFileError(argument, OpenErrorOf(argument, entries.back()));
            status = kExitInputFailed;
        }
    }
    if (!IsUtf8Argument(snapshotArgument)) {
        PrintFileError(snapshotArgument, kNotUtf8Reason);  // nothing is written
        return kExitInputFailed;
    }
    const snapshot::SnapshotSaveResult saved = snapshot::SaveSnapshot(PathFromArgument(snapshotArgument), entries);
    if (!saved.bSaved) {
        PrintFileError(snapshotArgument, text::Utf16ToUtf8(saved.strReason));
        status = kExitInputFailed;
    }
    return status;
}

int LoadCommand(const std::string& snapshotArgument) {
    if (!IsUtf8Argument(snapshotArgument)) {
        PrintFileError(snapshotArgument, kNotUtf8Reason);
        return kExitInputFailed;
    }
    const snapshot::SnapshotLoadResult loaded = snapshot::LoadSnapshot(PathFromArgument(snapshotArgument));
    if (loaded.status == SnapshotLoadStatus::NotOpened) {
        PrintFileError(snapshotArgument, text::Utf16ToUtf8(loaded.strReason));
        return kExitInputFailed;
    }
    int status = kExitOk;
    for (const MailboxEntry& entry : loaded.entries) {
        const bool opened = entry.pFile->IsOpen();
        PrintScanRecord(stdout, entry.strPath, entry.bIsImm, entry.bHasAttachmentsDir, opened, entry.pFile->m_offsets);
        if (!opened) {
            std::fflush(stdout);
            PrintFileError(text::Utf16ToUtf8(entry.strPath), entry.pFile->OpenErrorText());
            status = kExitInputFailed;
        }
    }
    std::fflush(stdout);
    if (loaded.status == SnapshotLoadStatus::Damaged) {
        PrintFileError(snapshotArgument, text::Utf16ToUtf8(loaded.strReason));
        status = kExitInputFailed;
    }
    return status;
}

struct SnapshotArguments {
    std::string saveSnapshot;
    std::vector<std::string> savePaths;
    std::string loadSnapshot;
    bool progress = false;  // --progress given after save or load
};

CommandRunner SetUpSnapshotCommand(CLI::App& app, const GlobalOptions& options) {
    auto args = std::make_shared<SnapshotArguments>();
    CLI::App* snapshot = app.add_subcommand("snapshot", "Save or load a snapshot of scanned mailboxes");
    snapshot->require_subcommand(1);

    CLI::App* save = snapshot->add_subcommand("save", "Scan each mailbox and write the snapshot file");
    save->add_option("SNAPSHOT", args->saveSnapshot, "Snapshot file to write")->required();
    save->add_option("PATH", args->savePaths, "Mailbox files, in the order to save")->required();
    save->add_flag("--progress", args->progress, "Show progress on standard error");

    CLI::App* load = snapshot->add_subcommand("load", "Load a snapshot and print each mailbox as scan does");
    load->add_option("SNAPSHOT", args->loadSnapshot, "Snapshot file to read")->required();

    return [args, save, load, &options]() {
        if (save->parsed()) return SaveCommand(args->saveSnapshot, args->savePaths, options.progress || args->progress);
        if (load->parsed()) return LoadCommand(args->loadSnapshot);
        return kExitUsage;
    };
}

const CommandRegistration kRegistration{40, &SetUpSnapshotCommand};

}  // namespace

}  // namespace tallow::cli
