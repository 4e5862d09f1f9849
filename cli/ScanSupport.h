// Scanning one PATH argument as the scan worker does, shared by the
// subcommands that start from mailbox paths (scan, list, preview, snapshot).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/MailboxEntry.h"
#include "scan/ProgressSink.h"

namespace tallow::cli {

// The argument as UTF-16 text (the viewer's path type).
std::u16string PathFromArgument(const std::string& argument);

// A name whose bytes are not valid UTF-8 has no UTF-16 text of its own: its
// text (each bad byte read as U+FFFD) names another file, which must never be
// opened in its place. Such a PATH is not opened, with this reason.
inline constexpr char kNotUtf8Reason[] = "the name is not valid UTF-8";
bool IsUtf8Argument(const std::string& argument);

// ScanMailbox for a PATH argument: a name that is not valid UTF-8 gives an
// entry with its flags from the path, no "Attachments" folder and a closed
// file. OpenErrorOf is then kNotUtf8Reason, else the file's open error.
MailboxEntry ScanArgumentMailbox(const std::string& argument, ProgressSink* progress,
                                 const std::function<void(const MailboxFile&)>& followScan = {});
std::string OpenErrorOf(const std::string& argument, const MailboxEntry& entry);

// Creates the entry with its flags (".imm" by the last four characters, the
// "Attachments" folder beside it), opens the file and runs the matching scan.
// A file that cannot be opened leaves pFile closed with an empty table; the
// reason is in pFile->OpenErrorText(). `followScan` follows the "From "
// scan of a Unix mailbox (MailboxFile::m_followScan).
MailboxEntry ScanMailbox(const std::u16string& path, ProgressSink* progress,
                         const std::function<void(const MailboxFile&)>& followScan = {});

// Scans the PATH argument as above, with progress on standard error when
// asked. When the file cannot be opened, writes its error line and returns
// false (the subcommands that read messages stop there).
bool ScanArgument(const std::string& argument, bool progress, MailboxEntry& entry,
                  const std::function<void(const MailboxFile&)>& followScan = {});

// Writes "tallow-mbox: PATH: REASON" to standard error.
void PrintFileError(const std::string& argument, const std::string& reason);

// One `scan` object: path, imm, attachments_dir, opened, offsets, count.
void PrintScanRecord(std::FILE* out, const std::u16string& path, bool imm, bool attachmentsDir, bool opened,
                     const std::vector<uint64_t>& offsets);

// Progress on standard error for --progress: a bar on a terminal, otherwise
// one line per tenth. Null when progress is off.
std::unique_ptr<ProgressSink> MakeStderrProgress(bool enabled, const std::string& label);

}  // namespace tallow::cli
