// Message indexes given on the command line (INDEX, ITEM...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/MailboxEntry.h"

namespace tallow::cli {

// An unsigned decimal number; false for anything else (signs, blanks,
// hexadecimal, values past 64 bits).
bool ParseIndex(const std::string& text, uint64_t& index);

// The ITEM arguments as indexes below `count`, in the order given; every
// index 0 .. count - 1 when there are none. False with the reason for the
// first argument that is not such an index.
bool ParseItems(const std::vector<std::string>& arguments, uint64_t count, std::vector<uint64_t>& items,
                std::string& error);

// Scans PATH as the other subcommands do, then reads the ITEM arguments
// against its table. Returns 0 when both went well; otherwise the exit
// status, with the error line (and, for a bad ITEM, the usage line) written.
int ScanPathAndItems(const std::string& path, const std::vector<std::string>& itemArguments, bool progress,
                     const char* usage, MailboxEntry& entry, std::vector<uint64_t>& items);

}  // namespace tallow::cli
