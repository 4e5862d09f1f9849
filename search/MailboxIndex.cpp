/*
 * Keeps a SQLite full-text index of one mailbox in step with the mailbox file, and answers queries
 * from it. Update reads the file's key, takes the lock file and opens or creates the index through
 * OpenFile. The stored key then decides whether the index is already complete, can go on after an
 * append, or must be rebuilt. It then scans the message offsets and calls IndexMessages. There,
 * parser threads claim batches while the calling thread writes them in batch order and commits
 * about once a second, recording in meta how far it got so that a stopped run resumes there.
 */
#include "search/MailboxIndex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "scan/PathText.h"
#include "search/PartedSearch.h"
#include "search/SearchableText.h"
#include "text/TextCodec.h"

namespace tallow::search {
namespace {

// "TlSx" in the file header: an index file of ours, of this layout.
constexpr int64_t kApplicationId = 0x546C5378;
constexpr int64_t kLayoutVersion = 2;
// This bounds how much work a stop loses, and how often the "indexed" count in meta moves on.
constexpr auto kCommitInterval = std::chrono::seconds(1);

// CreateSchema runs this inside one transaction, after setting the page size.
constexpr const char* kSchema =
    "PRAGMA application_id = 1416385400;"
    "PRAGMA user_version = 2;"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE messages(id INTEGER PRIMARY KEY, offset INTEGER NOT NULL, date INTEGER,"
    " flags INTEGER NOT NULL, subject TEXT, sender TEXT, datetext TEXT, recipient TEXT);"
    // The text itself is not stored (contentless): the index holds only
    // the terms and their positions. No prefix index: it doubles the size
    // of the index, and "word*" reads a range of the term list anyway.
    "CREATE VIRTUAL TABLE fts USING fts5(sender, recipients, subject, body, attachment,"
    " content='', columnsize=0, tokenize='unicode61 remove_diacritics 2');"
    // The last indexed message's text: a contentless table deletes a row
    // only given the text it indexed, and the last message is the one an
    // append to the mailbox changes.
    "CREATE TABLE lastdoc(id INTEGER PRIMARY KEY, sender, recipients, subject, body, attachment);"
    // Terms gather in memory up to this size before they are written as a
    // segment: fewer, larger segments mean far less merging while a big
    // mailbox is indexed (the default, 1 MiB, merges most of the time).
    "INSERT INTO fts(fts, rank) VALUES('hashsize', 67108864);";

// One message ready for the writer, its texts already UTF-8.
struct IndexedDoc {
    // The message number; it is also the row id in messages, fts and lastdoc.
    int64_t item = 0;
    int64_t offset = 0;
    bool hasDate = false;
    int64_t date = 0;
    int64_t flags = 0;
    std::string subject, from, dateText, to;           // the row's texts
    std::string sender, recipients, body, attachment;  // the searchable columns (subject shared)
};

// The searchable columns of a document, in the order both full-text tables
// (the index and the copy of the last document) declare them.
void BindSearchableColumns(SqliteStatement& statement, const IndexedDoc& d) {
    // The statement is reset and bound again for each document; parameter 1 is the row id, then
    // the five columns in table order.
    statement.Reset();
    statement.Bind(1, d.item);
    statement.Bind(2, d.sender);
    statement.Bind(3, d.recipients);
    statement.Bind(4, d.subject);
    statement.Bind(5, d.body);
    statement.Bind(6, d.attachment);
}

IndexedDoc ToIndexedDoc(SearchableMessage&& m) {
    IndexedDoc d;
    d.item = static_cast<int64_t>(m.item);
    d.offset = static_cast<int64_t>(m.offset);
    d.hasDate = m.date.has_value();
    d.date = m.date.value_or(0);
    // Flag bit 1 marks a message with attachments.
    d.flags = m.summary.hasAttachments ? 1 : 0;
    d.subject = text::Utf16ToUtf8(m.summary.Subject);
    d.from = text::Utf16ToUtf8(m.summary.From);
    d.dateText = text::Utf16ToUtf8(m.summary.Date);
    d.to = text::Utf16ToUtf8(m.summary.To);
    // The sender column indexes the same From text that the row shows.
    d.sender = d.from;
    d.recipients = std::move(m.recipients);
    d.body = std::move(m.body);
    d.attachment = std::move(m.attachmentNames);
    return d;
}

bool MakeFolders(const std::string& path) {
    // Each prefix of the path is made in turn, starting after a leading slash: "/a/b" makes "/a",
    // then "/a/b". Folders that already exist are accepted.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Holds an exclusive lock on "<index file>.lock" while an update runs, so
// that two viewers or commands never fill the same index at once. Waiting
// ends when the run flag is cleared.
class UpdateLock {
  public:
    // The lock is tried without blocking every 50 ms, so a cleared run flag is noticed. Any error
    // other than "held by another" gives up at once.
    UpdateLock(const std::string& path, const std::atomic<uint8_t>& run) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || !run.load()) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            ::usleep(50 * 1000);
        }
    }
    ~UpdateLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    bool Held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// Sixteen hex digits give every hash a name of the same length.
std::string HexName(uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.sqlite", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

MailboxIndex::MailboxIndex(std::u16string folder, std::u16string mailboxPath, bool bIsImm, ReportLine report)
    : m_folder(std::move(folder)),
      m_mailboxPath(mailboxPath),
      m_resolvedPath(CanonicalMailboxPath(mailboxPath)),
      m_bIsImm(bIsImm),
      m_report(std::move(report)) {
    // The file is named by the hash of the resolved path, so two spellings of one mailbox share an
    // index. The "path" row in meta tells apart two paths whose hashes collide.
    m_filePath = text::Utf16ToUtf8(m_folder) + "/" + HexName(HashText(text::Utf16ToUtf8(m_resolvedPath)));
}

// The database is closed before its files are removed. An empty reason removes them without a
// report.
void MailboxIndex::Discard(const std::string& reason) {
    m_db.Close();
    if (!reason.empty() && m_report) m_report(m_filePath + ": " + reason + ", discarded");
    ::unlink(m_filePath.c_str());
    ::unlink((m_filePath + "-journal").c_str());
}

bool MailboxIndex::CreateSchema() {
    // The page size takes effect only while the database holds no table. Schema and path row go in
    // one transaction, so a failure leaves no half-made index.
    return m_db.Execute("PRAGMA page_size = 8192;") && m_db.Execute("BEGIN;") && m_db.Execute(kSchema) && [&] {
        SqliteStatement s = m_db.Prepare("INSERT INTO meta VALUES('path', ?)");
        s.Bind(1, text::Utf16ToUtf8(m_resolvedPath));
        return s.Step() == SQLITE_DONE;
    }() && m_db.Execute("COMMIT;");
}

// On false the value is left as it was, and callers rely on the defaults they set (lastEnd -1,
// indexed first).
bool MailboxIndex::ReadMeta(const char* key, int64_t& value) {
    SqliteStatement s = m_db.Prepare("SELECT value FROM meta WHERE key = ?");
    if (!s.IsValid()) return false;
    s.Bind(1, std::string_view(key));
    if (s.Step() != SQLITE_ROW) return false;
    value = s.Int(0);
    return true;
}

bool MailboxIndex::WriteMeta(const char* key, int64_t value) {
    // REPLACE keeps one value per key.
    SqliteStatement s = m_db.Prepare("INSERT OR REPLACE INTO meta VALUES(?, ?)");
    if (!s.IsValid()) return false;
    s.Bind(1, std::string_view(key));
    s.Bind(2, value);
    return s.Step() == SQLITE_DONE;
}

bool MailboxIndex::WriteKey(const MailboxKey& key) {
    // The unsigned hashes are stored as the bit pattern of a signed integer and are cast back when
    // read.
    return WriteMeta("size", static_cast<int64_t>(key.size)) && WriteMeta("mtime", key.mtimeNs) &&
           WriteMeta("head", static_cast<int64_t>(key.headHash)) &&
           WriteMeta("tail", static_cast<int64_t>(key.tailHash));
}

// An existing file is kept only if it opens, carries this id and version, and names the same
// resolved path. Otherwise it is discarded and a fresh one is made. A path that exists but is not
// a regular file is an error and is left alone.
MailboxIndex::Opened MailboxIndex::OpenFile(std::string& error) {
    if (!MakeFolders(text::Utf16ToUtf8(m_folder))) {
        error = "cannot create the index folder " + text::Utf16ToUtf8(m_folder);
        return Opened::Failed;
    }
    struct stat st {};
    if (::stat(m_filePath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = m_filePath + ": not a regular file";
            return Opened::Failed;
        }
        std::string reason;
        if (!m_db.Open(m_filePath, false)) {
            reason = "cannot be opened";
        } else {
            SqliteStatement app = m_db.Prepare("PRAGMA application_id");
            SqliteStatement version = m_db.Prepare("PRAGMA user_version");
            SqliteStatement path = m_db.Prepare("SELECT value FROM meta WHERE key = 'path'");
            if (!app.IsValid() || app.Step() != SQLITE_ROW || !version.IsValid() || version.Step() != SQLITE_ROW) {
                reason = "damaged";
            } else if (app.Int(0) != kApplicationId || version.Int(0) != kLayoutVersion) {
                reason = "not a search index of this version";
            } else if (!path.IsValid() || path.Step() != SQLITE_ROW) {
                reason = "damaged";
            } else if (path.Text(0) != text::Utf16ToUtf8(m_resolvedPath)) {
                reason = "the index of another mailbox";
            }
        }
        if (reason.empty()) return Opened::Existing;
        Discard(reason);
    }
    if (!m_db.Open(m_filePath, true) || !CreateSchema()) {
        error = m_filePath + ": " + m_db.ErrorText();
        // Removes whatever the failed creation left behind, without a report.
        Discard("");
        return Opened::Failed;
    }
    return Opened::Fresh;
}

// Counts the leading messages the index can keep: rows from id 0 match while their ids run on
// without a gap and their stored start equals the new scan's offset. When all indexed rows match,
// the last is kept only if its old end ("last_end") is still where the next message starts.
// Example: indexed 3 with starts 0, 100, 250 and offsets {0, 100, 250, 400, ...}: last_end 400
// gives 3, last_end 380 gives 2.
int64_t MailboxIndex::UnchangedPrefix(const std::vector<uint64_t>& offsets, int64_t indexed) {
    SqliteStatement s = m_db.Prepare("SELECT id, offset FROM messages WHERE id < ? ORDER BY id");
    s.Bind(1, indexed);
    int64_t same = 0;
    while (s.Step() == SQLITE_ROW) {
        const int64_t id = s.Int(0);
        if (id != same || static_cast<uint64_t>(same) + 1 >= offsets.size() ||
            offsets[static_cast<size_t>(same)] != static_cast<uint64_t>(s.Int(1)))
            break;
        ++same;
    }
    // A row stopped matching before the last one.
    if (same < indexed) return same;
    // The last indexed message also needs its old end.
    int64_t lastEnd = -1;
    ReadMeta("last_end", lastEnd);
    if (indexed > 0 && (static_cast<size_t>(indexed) >= offsets.size() ||
                        offsets[static_cast<size_t>(indexed)] != static_cast<uint64_t>(lastEnd)))
        return indexed - 1;
    return indexed;
}

// A contentless fts5 table deletes a row only given the exact text it indexed, which is taken here
// from lastdoc. This fails when lastdoc holds no row for the item; on success the copy is cleared
// as well.
bool MailboxIndex::RemoveLastMessage(int64_t item) {
    SqliteStatement doc =
        m_db.Prepare("SELECT sender, recipients, subject, body, attachment FROM lastdoc WHERE id = ?");
    doc.Bind(1, item);
    if (doc.Step() != SQLITE_ROW) return false;
    SqliteStatement del = m_db.Prepare(
        "INSERT INTO fts(fts, rowid, sender, recipients, subject, body, attachment) VALUES('delete', ?, ?, ?, ?, ?, "
        "?)");
    del.Bind(1, item);
    for (int k = 0; k < 5; ++k) del.Bind(k + 2, doc.Text(k));
    SqliteStatement row = m_db.Prepare("DELETE FROM messages WHERE id = ?");
    row.Bind(1, item);
    return del.Step() == SQLITE_DONE && row.Step() == SQLITE_DONE && m_db.Execute("DELETE FROM lastdoc;");
}

IndexStatus MailboxIndex::Update(const ScanMailbox& scan, const std::atomic<uint8_t>& run, ProgressSink* progress) {
    IndexStatus status;
    MailboxFile keyFile;
    MailboxKey key;
    // The key is read from the same open file that is scanned and indexed later.
    if (!keyFile.Open(m_mailboxPath) || !ReadMailboxKey(keyFile, m_mailboxPath, key)) {
        status.error = keyFile.OpenErrorText();
        return status;
    }

    if (!MakeFolders(text::Utf16ToUtf8(m_folder))) {
        status.error = "cannot create the index folder " + text::Utf16ToUtf8(m_folder);
        return status;
    }
    // The lock is held until Update returns, covering the open, the checks and every write.
    const UpdateLock lock(m_filePath + ".lock", run);
    if (!lock.Held()) {
        // The run flag tells a stop while waiting apart from a lock that failed.
        status.error = m_filePath + ".lock: " + (run.load() ? "cannot be locked" : "stopped while waiting");
        return status;
    }
    Opened opened = OpenFile(status.error);
    if (opened == Opened::Failed) return status;

    int64_t indexed = 0;
    if (opened == Opened::Existing) {
        int64_t size = -1, mtime = 0, head = 0, tail = 0, total = 0, complete = 0;
        const bool haveMeta = ReadMeta("size", size) && ReadMeta("mtime", mtime) && ReadMeta("head", head) &&
                              ReadMeta("tail", tail) && ReadMeta("indexed", indexed) && ReadMeta("total", total) &&
                              ReadMeta("complete", complete);
        const MailboxKey stored{static_cast<uint64_t>(size), mtime, static_cast<uint64_t>(head),
                                static_cast<uint64_t>(tail)};
        // Same key and marked complete: nothing to do, and the stored total is reported.
        if (haveMeta && stored == key && complete) {
            status.ok = status.complete = true;
            status.indexed = status.total = static_cast<uint64_t>(total);
            return status;
        }
        // Kept when the bytes are those indexed, or only more came after them.
        const bool appended = haveMeta && size >= 0 && key.size > stored.size &&
                              HashFileRange(keyFile, 0, std::min(stored.size, kKeyHashSpan)) == stored.headHash &&
                              HashFileRange(keyFile, stored.size > kKeyHashSpan ? stored.size - kKeyHashSpan : 0,
                                            stored.size) == stored.tailHash;
        // The index is kept when the key is unchanged, or when the file grew and its old first and
        // last 64 KiB still hash as stored. Those hashes are taken over the old size: with a
        // stored size of 1000, both cover [0, 1000) of the current file. Anything else, including
        // missing meta, rebuilds from empty.
        if (!(haveMeta && (stored == key || appended))) {
            Discard("");
            opened = OpenFile(status.error);
            if (opened == Opened::Failed) return status;
            indexed = 0;
        }
    }

    MailboxFile& file = keyFile;
    // When m_bIsImm is set, the attachments folder is set from the mailbox path before the scan.
    if (m_bIsImm) file.m_strAttachmentsFolder = AttachmentsFolderOf(m_mailboxPath);
    // The scan fills the offsets. tableIsCurrent below relies on their last entry being where the
    // last message ends.
    if (!scan(file.m_offsets)) {
        status.error = "cannot be read";
        return status;
    }
    status.total = MessageCount(file.m_offsets);

    // The first message this run writes.
    uint64_t first = 0;
    bool ok = m_db.Execute("BEGIN;");
    if (opened == Opened::Existing && indexed > 0) {
        const int64_t keep = UnchangedPrefix(file.m_offsets, indexed);
        if (keep == indexed) {
            first = static_cast<uint64_t>(indexed);
        } else if (keep == indexed - 1 && RemoveLastMessage(indexed - 1)) {
            // The last message was removed, so it is written again from its possibly longer text.
            first = static_cast<uint64_t>(keep);
        } else {
            // Earlier messages moved: start again from nothing.
            m_db.Execute("ROLLBACK;");
            // The open transaction is rolled back before the file goes.
            Discard("");
            if (OpenFile(status.error) == Opened::Failed) return status;
            ok = m_db.Execute("BEGIN;");
        }
    }
    // The new key and complete = 0 are committed before any message is written. A run that stops
    // midway then leaves an index that the next Update finds incomplete but can continue.
    ok = ok && WriteKey(key) && WriteMeta("total", static_cast<int64_t>(status.total)) && WriteMeta("complete", 0) &&
         WriteMeta("indexed", static_cast<int64_t>(first)) && m_db.Execute("COMMIT;");
    if (!ok) {
        status.error = m_filePath + ": " + m_db.ErrorText();
        return status;
    }

    status.indexed = first;
    if (!IndexMessages(file, first, run, progress, status)) return status;
    // A table that ends short of the file's size was made before the file
    // grew: what it holds is indexed, the rest waits for a fresh table.
    const bool tableIsCurrent = !file.m_offsets.empty() && file.m_offsets.back() == key.size;
    // A table made before the file grew ends short of key.size, so complete stays 0 and a later
    // run picks up the rest.
    status.complete = status.indexed == status.total && tableIsCurrent;
    // Complete is set in its own transaction, only after every message has been committed.
    if (status.complete && !(m_db.Execute("BEGIN;") && WriteMeta("complete", 1) && m_db.Execute("COMMIT;"))) {
        status.error = m_filePath + ": " + m_db.ErrorText();
        return status;
    }
    status.ok = true;
    return status;
}

bool MailboxIndex::IndexMessages(MailboxFile& file, uint64_t first, const std::atomic<uint8_t>& run,
                                 ProgressSink* progress, IndexStatus& status) {
    const uint64_t count = status.total;
    if (first >= count) return true;
    // Ceiling division: 2500 messages left with a batch size of 1000 give 3 batches.
    const uint64_t batches = (count - first + m_batchSize - 1) / m_batchSize;
    const unsigned threads = m_threads ? m_threads : std::max(1u, std::thread::hardware_concurrency());
    // Workers claim at most this many batches beyond the one the writer needs, which bounds the
    // parsed documents held in ready. With 8 threads that is 32 batches.
    const uint64_t window = uint64_t{threads} * 4;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint64_t, std::vector<IndexedDoc>> ready;
    uint64_t nextClaim = 0, nextWrite = 0;
    bool finished = false;

    const auto parse = [&] {
        MailboxFile own;  // its own descriptor and ".imm" reference list
        own.Open(m_mailboxPath);
        own.m_offsets = file.m_offsets;
        own.m_strAttachmentsFolder = file.m_strAttachmentsFolder;
        MessageLister lister;
        while (true) {
            uint64_t batch;
            {
                std::unique_lock lock(mutex);
                // A worker wakes when a batch inside the window is free, when every batch is
                // claimed, or when the writer has finished.
                changed.wait(lock, [&] { return finished || nextClaim >= batches || nextClaim < nextWrite + window; });
                if (finished || nextClaim >= batches) return;
                batch = nextClaim++;
            }
            std::vector<IndexedDoc> docs;
            const uint64_t begin = first + batch * m_batchSize;
            const uint64_t end = std::min(count, begin + m_batchSize);
            try {
                // The run flag is tested for each message, so a stopped batch comes back short.
                for (uint64_t i = begin; i < end && run.load(); ++i)
                    docs.push_back(ToIndexedDoc(ReadSearchableMessage(own, i, m_bIsImm, lister)));
            } catch (...) {
                docs.clear();  // out of memory: the writer stops at this batch, the index stays partial
            }
            std::lock_guard lock(mutex);
            // A short or empty batch is still handed over; the writer sees the shortfall and stops
            // there.
            ready.emplace(batch, std::move(docs));
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < threads; ++k) workers.emplace_back(parse);

    SqliteStatement insertText =
        m_db.Prepare("INSERT INTO fts(rowid, sender, recipients, subject, body, attachment) VALUES(?, ?, ?, ?, ?, ?)");
    SqliteStatement insertRow = m_db.Prepare(
        "INSERT OR REPLACE INTO messages(id, offset, date, flags, subject, sender, datetext, recipient) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    SqliteStatement insertLast =
        m_db.Prepare("INSERT INTO lastdoc(id, sender, recipients, subject, body, attachment) VALUES(?, ?, ?, ?, ?, ?)");
    // Every insert runs inside this transaction, and commit() ends it.
    bool ok = insertText.IsValid() && insertRow.IsValid() && insertLast.IsValid() && m_db.Execute("BEGIN;");

    IndexedDoc last;
    bool haveLast = false;
    // Copies the last written message into lastdoc, and records "indexed" as one past its item and
    // "last_end" as where the next message starts (0 past the table). This all happens in the
    // transaction that holds the inserted rows, so recorded progress never runs ahead of the data.
    // UnchangedPrefix and RemoveLastMessage use these values in a later run.
    const auto commit = [&] {
        if (!haveLast) return m_db.Execute("COMMIT;");
        BindSearchableColumns(insertLast, last);
        const uint64_t end = static_cast<uint64_t>(last.item) + 1;
        return m_db.Execute("DELETE FROM lastdoc;") && insertLast.Step() == SQLITE_DONE &&
               WriteMeta("indexed", static_cast<int64_t>(end)) &&
               WriteMeta("last_end", static_cast<int64_t>(end < file.m_offsets.size() ? file.m_offsets[end] : 0)) &&
               m_db.Execute("COMMIT;");
    };

    // Progress is reported in thousandths.
    if (progress) progress->ProgressReset(0, 1000);
    auto lastCommit = std::chrono::steady_clock::now();
    for (uint64_t batch = 0; ok && batch < batches && run.load(); ++batch) {
        std::vector<IndexedDoc> docs;
        {
            std::unique_lock lock(mutex);
            // Batches are taken strictly in order, waiting for batch k even when later ones are
            // ready. Rows therefore go in item order, and last holds the highest item written.
            changed.wait(lock, [&] { return ready.count(batch) > 0; });
            docs = std::move(ready[batch]);
            ready.erase(batch);
            // Moving nextWrite on frees a slot in the window for a waiting worker.
            nextWrite = batch + 1;
            changed.notify_all();
        }
        for (IndexedDoc& d : docs) {
            BindSearchableColumns(insertText, d);
            insertRow.Reset();
            insertRow.Bind(1, d.item);
            insertRow.Bind(2, d.offset);
            if (d.hasDate) insertRow.Bind(3, d.date);
            else insertRow.BindNull(3);
            insertRow.Bind(4, d.flags);
            insertRow.Bind(5, d.subject);
            insertRow.Bind(6, d.from);
            insertRow.Bind(7, d.dateText);
            insertRow.Bind(8, d.to);
            if (insertText.Step() != SQLITE_DONE || insertRow.Step() != SQLITE_DONE) {
                ok = false;
                break;
            }
            // last only ever holds a document whose inserts succeeded.
            last = std::move(d);
            haveLast = true;
        }
        // With first 0 and a batch size of 1000, a full batch 0 gives done = expectedEnd = 1000.
        // Had it stopped after 700 messages, done would be 700 and the loop would end.
        const uint64_t done = haveLast ? static_cast<uint64_t>(last.item) + 1 : first;
        const uint64_t expectedEnd = std::min(count, first + (batch + 1) * m_batchSize);
        // count is greater than first here, since that case returned at the top.
        if (progress) progress->ProgressStep((done - first) * 1000 / (count - first));
        if (!ok || done < expectedEnd) break;  // stopped (or out of memory) inside this batch
        if (std::chrono::steady_clock::now() - lastCommit >= kCommitInterval) {
            ok = commit() && m_db.Execute("BEGIN;");
            lastCommit = std::chrono::steady_clock::now();
        }
    }
    // On failure the rollback leaves the progress of the last commit.
    if (ok) ok = commit();
    else m_db.Execute("ROLLBACK;");
    {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
    // A worker still waiting for its batch slot sees `finished`; one that
    // parses ends after its batch (it tests the run flag per message).
    for (std::thread& t : workers) t.join();

    int64_t indexed = static_cast<int64_t>(first);
    // Reports what was actually committed, read back from meta, not what was inserted.
    ReadMeta("indexed", indexed);
    status.indexed = static_cast<uint64_t>(indexed);
    status.added = status.indexed - first;
    if (!ok) status.error = m_filePath + ": " + m_db.ErrorText();
    return ok;
}

bool MailboxIndex::Search(const SearchQuery& query, std::vector<SearchHit>& hits, std::string& error) {
    hits.clear();
    const bool ok = Search(
        query, [&](const SearchHit& hit) { hits.push_back(hit); }, error);
    // A failed search returns no partial hits.
    if (!ok) hits.clear();
    return ok;
}

bool MailboxIndex::Search(const SearchQuery& query, const std::function<void(const SearchHit&)>& visit,
                          std::string& error) {
    // One SearchHit is reused for every hit; visit receives a reference that holds only during its
    // call.
    SearchHit hit;
    return SearchText(
        query,
        [&](const SearchHitText& found) {
            hit.item = found.item;
            hit.offset = found.offset;
            hit.subject = text::Utf8ToUtf16(found.subject);
            hit.from = text::Utf8ToUtf16(found.from);
            hit.date = text::Utf8ToUtf16(found.date);
            hit.to = text::Utf8ToUtf16(found.to);
            hit.hasAttachments = found.hasAttachments;
            visit(hit);
        },
        error);
}

bool MailboxIndex::SearchText(const SearchQuery& query, const std::function<void(const SearchHitText&)>& visit,
                              std::string& error) {
    if (!m_db.IsOpen()) {
        error = "the index is not open";
        return false;
    }
    int64_t messages = 0;
    {
        // The count is the highest id plus one, and 0 for an empty table, where max gives NULL.
        SqliteStatement count = m_db.Prepare("SELECT max(id) + 1 FROM messages");
        if (count.IsValid() && count.Step() == SQLITE_ROW && !count.IsNull(0)) messages = count.Int(0);
    }
    // m_searchParts, when non-zero, overrides the number of parts chosen from the message count.
    const unsigned parts = m_searchParts ? m_searchParts : SearchPartsFor(messages);
    return SearchInParts(m_db, m_filePath, query, messages, parts, visit, error);
}

}  // namespace tallow::search
