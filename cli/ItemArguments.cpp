/*
 * Turns the ITEM arguments into message indexes checked against the scanned mailbox.
 * ScanPathAndItems scans PATH first, because the message count that bounds every index comes from
 * its offset table. ParseItems then checks each argument with ParseIndex.
 */
#include "cli/ItemArguments.h"

#include <cstdio>

#include "cli/Command.h"
#include "cli/ScanSupport.h"
#include "scan/PathText.h"

namespace tallow::cli {

bool ParseIndex(const std::string& text, uint64_t& index) {
    // 20 digits is the length of the largest 64-bit value, so a longer text cannot fit; a leading
    // zero that makes it longer is also refused.
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // value * 10 + digit fits exactly when value <= (UINT64_MAX - digit) / 10. For
        // "18446744073709551616" the last digit 6 meets value 1844674407370955161, which is above
        // 1844674407370955160, so the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    index = value;
    return true;
}

bool ParseItems(const std::vector<std::string>& arguments, uint64_t count, std::vector<uint64_t>& items,
                std::string& error) {
    items.clear();
    if (arguments.empty()) {
        items.reserve(count);
        for (uint64_t i = 0; i < count; ++i) items.push_back(i);
        return true;
    }
    for (const std::string& argument : arguments) {
        uint64_t index = 0;
        if (!ParseIndex(argument, index)) {
            error = "ITEM is not a decimal number: " + argument;
            return false;
        }
        if (index >= count) {
            error = "ITEM " + argument + " is outside the mailbox's " + std::to_string(count) + " messages";
            return false;
        }
        // Repeated indexes are kept, in the order given.
        items.push_back(index);
    }
    return true;
}

int ScanPathAndItems(const std::string& path, const std::vector<std::string>& itemArguments, bool progress,
                     const char* usage, MailboxEntry& entry, std::vector<uint64_t>& items) {
    if (!ScanArgument(path, progress, entry)) return kExitInputFailed;
    std::string error;
    if (!ParseItems(itemArguments, MessageCount(entry.pFile->m_offsets), items, error)) {
        std::fprintf(stderr, "tallow-mbox: %s\nusage: %s\n", error.c_str(), usage);
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace tallow::cli
