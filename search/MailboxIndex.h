// The full-text index of one mailbox: an SQLite file in the index folder
// (never beside the mailbox) holding an FTS5 table over the searchable text
// and a small table of item, offset, date, flags and the list row's texts.
//
// A worker thread drives it:
//   MailboxIndex index(folder, path, bIsImm, report);
//   IndexStatus s = index.Update(scan, run, progress);   // may take long
//   index.Search(query, hits, error);                    // milliseconds
// Update builds the index on first use, adds the messages appended since,
// builds it again when earlier bytes changed, and discards (with a report
// line) an index file that is damaged or belongs to something else. Clearing
// `run` stops it at the next batch with what was indexed so far kept; the
// status then says the index is partial, and the next Update goes on from
// there. Messages are parsed on every core; one writer fills the file.
// Two updates of one index (two viewers, a viewer and the command) take
// turns through the lock file "<index file>.lock"; a waiting one gives up
// when its run flag is cleared.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/ProgressSink.h"
#include "search/IndexKey.h"
#include "search/SearchHit.h"
#include "search/SearchQuery.h"
#include "search/Sqlite.h"

namespace tallow::search {

struct IndexStatus {
    bool ok = false;        // false: the index could not be used (error says why)
    bool complete = false;  // every message of the mailbox is indexed
    uint64_t indexed = 0;   // messages 0 .. indexed - 1 are in the index
    uint64_t total = 0;     // messages in the mailbox's table
    uint64_t added = 0;     // messages indexed by this update
    std::string error;      // the mailbox's reason, or the index file and its reason
};

class MailboxIndex {
  public:
    // Receives one line for each index file discarded (damaged, foreign).
    using ReportLine = std::function<void(const std::string&)>;
    // The mailbox's offset table as the scan worker makes it (the viewer
    // hands over the table it has); called only when the index needs it.
    // False when the mailbox cannot be read. A table whose last entry is not
    // the file's current size (the file grew since its scan) leaves the
    // index partial, to be completed from a newer table.
    using ScanMailbox = std::function<bool(std::vector<uint64_t>& offsets)>;

    MailboxIndex(std::u16string folder, std::u16string mailboxPath, bool bIsImm, ReportLine report = {});

    IndexStatus Update(const ScanMailbox& scan, const std::atomic<uint8_t>& run, ProgressSink* progress);

    // The messages matching the query, in table order. False (with a reason)
    // when the index cannot be read.
    bool Search(const SearchQuery& query, std::vector<SearchHit>& hits, std::string& error);

    // The same hits handed over one at a time, in table order, without
    // keeping them (a common word may match most of a large mailbox). On a
    // failure part of the hits may have been handed over already.
    bool Search(const SearchQuery& query, const std::function<void(const SearchHit&)>& visit, std::string& error);
    // The same with the texts as stored, for callers that print UTF-8.
    bool SearchText(const SearchQuery& query, const std::function<void(const SearchHitText&)>& visit,
                    std::string& error);

    // Closes and deletes the index file, with a report line naming the
    // reason unless it is empty. The next Update builds it again.
    void Discard(const std::string& reason);

    // The index file's path (UTF-8).
    const std::string& FilePath() const { return m_filePath; }

    // Test hooks: messages per batch, parse threads (0: one per core).
    void SetBatchSize(size_t n) { m_batchSize = n ? n : 1; }
    void SetThreadCount(unsigned n) { m_threads = n; }
    // Test hook: the parts a search is split into (0: by size and cores).
    void SetSearchParts(unsigned n) { m_searchParts = n; }

  private:
    enum class Opened { Fresh, Existing, Failed };
    Opened OpenFile(std::string& error);
    bool CreateSchema();
    bool ReadMeta(const char* key, int64_t& value);
    bool WriteMeta(const char* key, int64_t value);
    bool WriteKey(const MailboxKey& key);
    // Items [first, count) of the scanned file, committed in order.
    bool IndexMessages(MailboxFile& file, uint64_t first, const std::atomic<uint8_t>& run, ProgressSink* progress,
                       IndexStatus& status);
    // Removes the last indexed message (its text is kept for this).
    bool RemoveLastMessage(int64_t item);
    // How many of the indexed messages keep their extent in the new table.
    int64_t UnchangedPrefix(const std::vector<uint64_t>& offsets, int64_t indexed);

    std::u16string m_folder;
    std::u16string m_mailboxPath;   // as given: opened, and its ".imm" Attachments folder
    std::u16string m_resolvedPath;  // names the index
    bool m_bIsImm;
    ReportLine m_report;
    std::string m_filePath;
    SqliteDatabase m_db;
    size_t m_batchSize = 64;
    unsigned m_threads = 0;
    unsigned m_searchParts = 0;
};

}  // namespace tallow::search
