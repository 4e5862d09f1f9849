// What identifies the bytes an index was built from: the mailbox's size,
// modification time and hashes of its first and last 64 KiB. Comparing keys
// tells an unchanged mailbox from one that grew at its end and from one
// whose earlier bytes changed.
#pragma once

#include <cstdint>
#include <string>

#include "scan/MailboxFile.h"

namespace tallow::search {

constexpr uint64_t kKeyHashSpan = 64 * 1024;

struct MailboxKey {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint64_t headHash = 0;  // bytes [0, min(size, 64 KiB))
    uint64_t tailHash = 0;  // bytes [size - 64 KiB (at least 0), size)

    bool operator==(const MailboxKey&) const = default;
};

// FNV-1a over the bytes [begin, end) of the file (clamped to its size).
uint64_t HashFileRange(const MailboxFile& file, uint64_t begin, uint64_t end);

// The key of the open file as it is now; false when it cannot be read.
bool ReadMailboxKey(const MailboxFile& file, const std::u16string& path, MailboxKey& key);

// FNV-1a of text, for index file names.
uint64_t HashText(std::string_view text);

// The folder indexes live in by default: $XDG_CACHE_HOME (when absolute),
// else ~/.cache, then "TallowMboxViewer/search".
std::u16string DefaultIndexFolder();

// The absolute, resolved path that names a mailbox's index (the path as
// given when it cannot be resolved).
std::u16string CanonicalMailboxPath(const std::u16string& path);

}  // namespace tallow::search
