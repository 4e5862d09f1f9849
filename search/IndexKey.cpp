/*
 * Computes the key that identifies the bytes of a mailbox, and the folder and canonical path its
 * index is stored under. Hashes are FNV-1a over bytes read in 64 KiB pieces. ReadMailboxKey takes
 * the size from the open file and the modification time from stat on the path. It hashes the first
 * and the last 64 KiB, and both hashes cover the whole file when it is smaller.
 */
#include "search/IndexKey.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "text/TextCodec.h"

namespace tallow::search {

namespace {
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
}  // namespace

uint64_t HashFileRange(const MailboxFile& file, uint64_t begin, uint64_t end) {
    uint64_t hash = kFnvOffset;
    std::vector<char> buffer(kKeyHashSpan);
    while (begin < end) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(end - begin, buffer.size()));
        const size_t got = file.ReadAt(begin, buffer.data(), want);
        // A read that returns nothing ends the hash, so a range reaching past the end hashes only
        // the bytes that exist.
        if (got == 0) break;
        for (size_t k = 0; k < got; ++k) hash = (hash ^ static_cast<unsigned char>(buffer[k])) * kFnvPrime;
        begin += got;
    }
    return hash;
}

bool ReadMailboxKey(const MailboxFile& file, const std::u16string& path, MailboxKey& key) {
    struct stat st {};
    if (::stat(text::Utf16ToUtf8(path).c_str(), &st) != 0) return false;
    key.size = file.Length();
    // Seconds and nanoseconds are joined into one count, so two writes within the same second
    // still give different keys.
    key.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.headHash = HashFileRange(file, 0, std::min(key.size, kKeyHashSpan));
    key.tailHash = HashFileRange(file, key.size > kKeyHashSpan ? key.size - kKeyHashSpan : 0, key.size);
    return true;
}

uint64_t HashText(std::string_view text) {
    uint64_t hash = kFnvOffset;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return hash;
}

std::u16string DefaultIndexFolder() {
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            // With no HOME, the password entry's home folder is used, and "/tmp" when even that is
            // missing.
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.cache";
    }
    return text::Utf8ToUtf16(base + "/TallowMboxViewer/search");
}

std::u16string CanonicalMailboxPath(const std::u16string& path) {
    char resolved[PATH_MAX];
    if (::realpath(text::Utf16ToUtf8(path).c_str(), resolved)) return text::Utf8ToUtf16(resolved);
    return path;
}

}  // namespace tallow::search
