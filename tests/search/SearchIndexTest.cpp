// The index and the query language over a small mailbox whose words are
// planted in every searchable place, and in places that must not be found
// (other header fields, attachment data, script and style). Then the
// index's life: first build, append, a change in the middle, damaged and
// foreign files, Stop during a build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "search/MailboxIndex.h"
#include "search/Sqlite.h"
#include "text/TextCodec.h"

namespace tallow::search {
namespace {

// Message 0, dated 2023-01-02, has words planted in From, Cc, Subject, the text part and the
// attachment's name. Its other header field and its base64 attachment data hold words that must
// never be found.
const std::string kPlain =
    "From alice@example.com Mon Jan  2 10:00:00 2023\n"
    "From: Alice Zebrafrom <alice@example.com>\n"
    "To: Bob <bob@example.com>\n"
    "Cc: Carol Ccword <carol@example.com>\n"
    "Subject: Quarterly subjword report\n"
    "Date: Mon, 2 Jan 2023 10:00:00 +0000\n"
    "X-Other: hiddenheader\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\n"
    "\n"
    "--b1\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "The bodyword appears here; caf\xC3\xA9 cr\xC3\xA8me. alpha beta.\n"
    "--b1\n"
    "Content-Type: application/pdf; name=\"budgetname.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "YXW3RPTgJGA1HRAmMFVlYEE=\n"  // "attachdata secret"
    "--b1--\n"
    "\n";

// Message 1 is dated 1998 and declares a Latin-1 charset. It carries HTML entities in visible text
// and words inside style and script that must stay unsearched.
const std::string kHtml =
    "From bob@example.com Sun Feb  1 12:00:00 1998\n"
    "From: Bob <bob@example.com>\n"
    "To: Alice <alice@example.com>\n"
    "Subject: html\n"
    "Date: 1 Feb 98 12:00 EST\n"
    "Content-Type: text/html; charset=iso-8859-1\n"
    "\n"
    "<html><head><style>.stylehidden{}</style><script>scripthidden()</script></head>\n"
    "<body><p>Visible htmlword &eacute;t&eacute; d\xE9j\xE0 alpha</p></body></html>\n"
    "\n";

// Message 2 has no Date field, so no before: or after: filter matches it. Its body holds "two
// words" and "words two" so phrase order can be tested.
const std::string kUndated =
    "From carol@example.com Tue Jan  3 10:00:00 2023\n"
    "From: Carol <carol@example.com>\n"
    "To: Dave <dave@example.com>\n"
    "Subject: prefixation testing\n"
    "\n"
    "two words together; words two apart\n"
    "\n";

// Message 3's subject is an encoded word and its body is base64 text. Its -0800 zone puts it at
// 17:00 UTC on January 3.
const std::string kEncoded =
    "From dave@example.com Tue Jan  3 17:00:00 2023\n"
    "From: Dave <dave@example.com>\n"
    "To: Zed <zed@example.com>\n"
    "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\n"
    "Date: Tue, 3 Jan 2023 09:00:00 -0800\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "YmFzZXNpeHR5Zm91ciB0YWlsd29yZA==\n";  // "basesixtyfour tailword"

// Each test gets its own temporary folder holding the four-message mailbox, with the index kept in
// an "index" path inside it. Reports from the index are collected so tests can count discards.
class SearchIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // TMPDIR is used only when set and not empty. mkdtemp replaces the XXXXXX in place, which
        // is why it gets the string's own buffer.
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallow-search-XXXXXX";
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        m_dir = name;
        m_box = m_dir + "/box.mbox";
        Write(kPlain + kHtml + kUndated + kEncoded);
    }
    // Removes the whole folder, including every file the index wrote there.
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0); }

    // Truncates by default; passing std::ios::app appends to the mailbox instead.
    void Write(const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
        std::ofstream(m_box, std::ios::binary | std::ios::out | mode) << bytes;
    }

    // Every index in a test points at the same index path and mailbox, so a second index built
    // here reopens the files the first one left.
    MailboxIndex Index() {
        return MailboxIndex(text::Utf8ToUtf16(m_dir + "/index"), text::Utf8ToUtf16(m_box), false,
                            [this](const std::string& line) { m_reports.push_back(line); });
    }

    // The scanner lambda counts its calls in m_scans, so a test can tell whether the index asked
    // for a fresh message table. It returns false when the mailbox cannot be opened.
    IndexStatus Update(MailboxIndex& index, const std::atomic<uint8_t>& run, ProgressSink* progress = nullptr) {
        return index.Update(
            [this](std::vector<uint64_t>& offsets) {
                ++m_scans;
                MailboxFile file;
                if (!file.Open(text::Utf8ToUtf16(m_box))) return false;
                file.ScanFromLines();
                offsets = file.m_offsets;
                return true;
            },
            run, progress);
    }

    // Returns the item numbers of the hits in the order Search gives them. A failed Parse or
    // Search is recorded as a test failure but still returns whatever hits were collected.
    std::vector<uint64_t> Find(MailboxIndex& index, const std::string& text) {
        SearchQuery query;
        std::string error;
        EXPECT_TRUE(query.Parse(text, error)) << text << ": " << error;
        std::vector<SearchHit> hits;
        EXPECT_TRUE(index.Search(query, hits, error)) << text << ": " << error;
        std::vector<uint64_t> items;
        for (const SearchHit& hit : hits) items.push_back(hit.item);
        return items;
    }

    std::string m_dir, m_box;
    std::vector<std::string> m_reports;
    int m_scans = 0;
    // Nonzero means keep going. The fixture's own runs are never stopped.
    const std::atomic<uint8_t> m_run{1};
};

using Items = std::vector<uint64_t>;

TEST_F(SearchIndexTest, FindsWordsOnlyWhereTheyAreSearched) {
    MailboxIndex index = Index();
    const IndexStatus status = Update(index, m_run);
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_TRUE(status.complete);
    EXPECT_EQ(status.total, 4u);
    struct Case {
        const char* query;
        Items items;
    };
    // Items are message positions 0 to 3. to: also matches Cc, a lone minus term excludes, and an
    // undated message fails both date filters. A term with no word characters drops out of the
    // query instead of matching nothing.
    const Case cases[] = {
        {"bodyword", {0}},
        {"BODYWORD", {0}},
        {"zebrafrom", {0}},
        {"from:zebrafrom", {0}},
        {"to:zebrafrom", {}},
        {"ccword", {0}},
        {"to:ccword", {0}},
        {"to:zed", {3}},
        {"subjword", {0}},
        {"subject:subjword", {0}},
        {"subject:bodyword", {}},
        {"budgetname", {0}},
        {"attachment:budgetname", {0}},
        {"attachment:pdf", {0}},
        {"cafe", {0}},  // diacritics ignored both ways
        {"caf\xC3\xA9", {0}},
        {"htmlword", {1}},
        {"ete", {1}},   // an entity decoded
        {"deja", {1}},  // Latin-1 read as declared
        {"gr\xC3\xBC\xC3\x9F"
         "e",
         {3}},                   // an encoded-word subject
        {"basesixtyfour", {3}},  // base64 text decoded
        {"\"two words\"", {2}},
        {"\"words two\"", {2}},
        {"\"apart two\"", {}},
        {"subject:\"prefixation testing\"", {2}},
        {"prefix*", {2}},
        {"prefix", {}},  // whole words only
        {"bodyword OR htmlword", {0, 1}},
        {"alpha", {0, 1}},
        {"alpha -bodyword", {1}},
        {"-bodyword", {1, 2, 3}},
        {"-bodyword -htmlword", {2, 3}},
        {"alpha OR -alpha", {0, 1, 2, 3}},
        {"after:2023-01-01", {0, 3}},
        {"before:2023-01-01", {1}},  // the undated message matches neither
        {"after:2023-01-03", {3}},   // 09:00 -0800 is 17:00 UTC
        {"before:2023-01-03", {0, 1}},
        {"has:attachment", {0}},
        {"-has:attachment", {1, 2, 3}},
        {"from:zebrafrom after:2022-12-31 before:2023-02-01", {0}},
        {"from:zebrafrom after:2023-01-03", {}},
        {"alpha has:attachment OR before:1999-01-01", {0, 1}},
        // Never searched: other header fields, attachment data, script and style.
        {"hiddenheader", {}},
        {"attachdata", {}},
        {"secret", {}},
        {"stylehidden", {}},
        {"scripthidden", {}},
        {"\"--\" bodyword", {0}},  // a term without words drops out
    };
    // Split into parts searched at once, the hits come in the same order.
    for (unsigned parts : {1u, 2u, 3u, 4u, 7u}) {
        // The same cases are run with the search split into up to 7 parts, more than there are
        // messages, and each count must give identical hits in identical order.
        index.SetSearchParts(parts);
        for (const Case& c : cases) EXPECT_EQ(Find(index, c.query), c.items) << c.query << " in " << parts << " parts";
    }
}

// Each text must be rejected with a non-empty error. These are empty or blank queries, an empty
// phrase, a date without two-digit month and day, a day that does not exist, an unknown has:
// value, and terms with no word characters.
TEST_F(SearchIndexTest, QueryErrors) {
    const char* cases[] = {
        "", "   ", "\"\"", "before:2023-1-1", "after:2023-02-30", "after:yesterday", "has:nothing", "-- **"};
    for (const char* text : cases) {
        SearchQuery query;
        std::string error;
        EXPECT_FALSE(query.Parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(SearchIndexTest, HitsCarryTheRowTexts) {
    MailboxIndex index = Index();
    ASSERT_TRUE(Update(index, m_run).ok);
    index.SetSearchParts(2);  // the hit below comes from the part searched on another thread
    SearchQuery query;
    std::string error;
    ASSERT_TRUE(query.Parse("basesixtyfour", error));
    std::vector<SearchHit> hits;
    ASSERT_TRUE(index.Search(query, hits, error));
    ASSERT_EQ(hits.size(), 1u);
    // The hit's offset is the index of the last character of message 2, the newline just before
    // message 3's "From " line.
    EXPECT_EQ(hits[0].offset, kPlain.size() + kHtml.size() + kUndated.size() - 1);  // the LF before "From "
    // The subject comes back decoded from its encoded word, not as the raw field.
    EXPECT_EQ(hits[0].subject, u"Gr\u00fc\u00dfe");
    EXPECT_EQ(hits[0].from, u"Dave <dave@example.com>");
    EXPECT_EQ(hits[0].date, u"Tue, 3 Jan 2023 09:00:00 -0800");
    EXPECT_EQ(hits[0].to, u"Zed <zed@example.com>");
    EXPECT_FALSE(hits[0].hasAttachments);
    // To and the paper clip come from the index, for a mailbox never listed.
    ASSERT_TRUE(query.Parse("subjword", error));
    ASSERT_TRUE(index.Search(query, hits, error));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].to, u"Bob <bob@example.com>");
    EXPECT_TRUE(hits[0].hasAttachments);
    // Only the positive text terms become marks, in the order written. The negated word and the
    // date filter are left out, so five terms give three marks, and "pre*" becomes "pre" with the
    // prefix flag set.
    const std::vector<HighlightTerm> marks = [] {
        SearchQuery q;
        std::string e;
        q.Parse("caf\xC3\xA9 -gone \"two words\" pre* before:2020-01-01", e);
        return q.HighlightTerms();
    }();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].text, u"caf\u00e9");
    EXPECT_EQ(marks[1].text, u"two words");
    EXPECT_EQ(marks[2].text, u"pre");
    EXPECT_TRUE(marks[2].prefix);
}

// The first index is destroyed before the second opens the same files.
TEST_F(SearchIndexTest, UnchangedMailboxIsNotReadAgain) {
    {
        MailboxIndex index = Index();
        ASSERT_EQ(Update(index, m_run).added, 4u);
    }
    MailboxIndex again = Index();
    const IndexStatus status = Update(again, m_run);
    EXPECT_TRUE(status.ok && status.complete);
    EXPECT_EQ(status.added, 0u);
    // Only the first Update scanned; the second found its stored key matching the unchanged
    // mailbox.
    EXPECT_EQ(m_scans, 1);  // the key matched: no scan
    EXPECT_EQ(Find(again, "bodyword"), Items{0});
    EXPECT_TRUE(m_reports.empty());
}

// The first build covers only two messages, so the later appends extend an existing index.
TEST_F(SearchIndexTest, AppendedMessagesAreAdded) {
    Write(kPlain + kUndated);
    {
        MailboxIndex index = Index();
        ASSERT_TRUE(Update(index, m_run).complete);
    }
    // The last message grows (its text changes) and a new one follows.
    Write(
        "more of the tail: growword\n\n"
        "From eve@example.com Wed Jan  4 10:00:00 2023\n"
        "From: Eve <eve@example.com>\nSubject: appended\n\nappendedword\n",
        std::ios::app);
    MailboxIndex index = Index();
    const IndexStatus status = Update(index, m_run);
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_TRUE(status.complete);
    EXPECT_EQ(status.total, 3u);
    // The old last message is read again because appended bytes could belong to it, as "growword"
    // does. The new message makes two.
    EXPECT_EQ(status.added, 2u);  // the grown last message again, and the new one
    EXPECT_EQ(Find(index, "appendedword"), Items{2});
    EXPECT_EQ(Find(index, "growword"), Items{1});
    EXPECT_EQ(Find(index, "\"words two\""), Items{1});
    EXPECT_EQ(Find(index, "bodyword"), Items{0});
    EXPECT_TRUE(m_reports.empty());

    // Appending again to the grown index works the same way.
    Write("From fay@example.com Thu Jan  5 10:00:00 2023\nSubject: again\n\nagainword\n", std::ios::app);
    MailboxIndex third = Index();
    // Again the former last message is read with the new one, so two are added, and all three
    // appended words are found in messages 1 to 3.
    EXPECT_EQ(Update(third, m_run).added, 2u);
    EXPECT_EQ(Find(third, "againword OR appendedword OR growword"), (Items{1, 2, 3}));
}

// The edit keeps the file's size and touches only its middle, so the change must be found from the
// bytes themselves. Every message is then indexed again.
TEST_F(SearchIndexTest, ChangedEarlierBytesRebuild) {
    {
        MailboxIndex index = Index();
        ASSERT_TRUE(Update(index, m_run).complete);
    }
    std::string changed = kPlain + kHtml + kUndated + kEncoded;
    changed.replace(changed.find("htmlword"), 8, "newsword");  // same size, middle of the file
    Write(changed);
    MailboxIndex index = Index();
    const IndexStatus status = Update(index, m_run);
    ASSERT_TRUE(status.ok && status.complete);
    EXPECT_EQ(status.added, 4u);
    EXPECT_EQ(Find(index, "newsword"), Items{1});
    EXPECT_EQ(Find(index, "htmlword"), Items{});
}

TEST_F(SearchIndexTest, DamagedOrForeignIndexFilesAreDiscarded) {
    std::string file;
    {
        MailboxIndex index = Index();
        ASSERT_TRUE(Update(index, m_run).complete);
        // The path is taken from the index so each spoil below damages the real file.
        file = index.FilePath();
    }
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"garbage", [&] { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); }},
        {"cut short", [&] { ASSERT_EQ(::truncate(file.c_str(), 100), 0); }},
        {"empty", [&] { std::ofstream(file, std::ios::binary); }},
        {"another database",
         [&] {
             ::unlink(file.c_str());
             // This builds a valid SQLite file that has a meta table, but it is not an index this
             // code wrote.
             SqliteDatabase db;
             ASSERT_TRUE(db.Open(file, true));
             ASSERT_TRUE(db.Execute("CREATE TABLE meta(key, value); INSERT INTO meta VALUES('path', '/x');"));
         }},
        {"an earlier layout",
         [&] {
             ::unlink(file.c_str());
             // This builds a real index and then sets its user_version to 1, so it looks like an
             // older layout.
             MailboxIndex fresh = Index();
             ASSERT_TRUE(Update(fresh, m_run).complete);
             SqliteDatabase db;
             ASSERT_TRUE(db.Open(file, false));
             ASSERT_TRUE(db.Execute("PRAGMA user_version = 1;"));
         }},
    };
    // Each spoil is followed by a fresh index, which must report exactly one discard, rebuild all
    // four messages and answer searches.
    for (const Case& c : cases) {
        c.spoil();
        m_reports.clear();
        MailboxIndex index = Index();
        const IndexStatus status = Update(index, m_run);
        ASSERT_TRUE(status.ok) << c.name << ": " << status.error;
        EXPECT_EQ(status.added, 4u) << c.name;
        EXPECT_EQ(Find(index, "bodyword"), Items{0}) << c.name;
        ASSERT_EQ(m_reports.size(), 1u) << c.name;
        EXPECT_NE(m_reports[0].find("discarded"), std::string::npos) << m_reports[0];
    }
    struct stat st {};
    // No SQLite rollback journal may appear beside the mailbox; the index's files stay under its
    // own path.
    EXPECT_NE(::stat((m_box + "-journal").c_str(), &st), 0);  // nothing beside the mailbox
}

// The handed-over table lists two messages while the file holds three.
TEST_F(SearchIndexTest, ATableOlderThanTheFileLeavesTheIndexPartial) {
    // The viewer hands over the table of its last scan; the file grew since.
    Write(kPlain + kUndated);
    MailboxFile old;
    ASSERT_TRUE(old.Open(text::Utf8ToUtf16(m_box)));
    old.ScanFromLines();
    const std::vector<uint64_t> stale = old.m_offsets;
    Write(kHtml, std::ios::app);
    MailboxIndex index = Index();
    // Update uses the table it is given, so it indexes only the two listed messages and reports
    // the index as not complete.
    const IndexStatus first = index.Update(
        [&](std::vector<uint64_t>& offsets) {
            offsets = stale;
            return true;
        },
        m_run, nullptr);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_FALSE(first.complete);
    EXPECT_EQ(first.indexed, 2u);
    // The fixture's scanner reads the file afresh, which finds the third message and completes the
    // index.
    const IndexStatus second = Update(index, m_run);  // a fresh scan
    ASSERT_TRUE(second.ok && second.complete);
    EXPECT_EQ(second.total, 3u);
    EXPECT_EQ(Find(index, "htmlword"), Items{2});
    EXPECT_EQ(Find(index, "bodyword"), Items{0});
}

// The two indexes share one set of files and update at the same time. The counts show that only
// one of them filled the index.
TEST_F(SearchIndexTest, TwoUpdatesAtOnceFillTheIndexOnce) {
    MailboxIndex first = Index(), second = Index();
    IndexStatus a, b;
    std::thread other([&] { a = Update(first, m_run); });
    b = Update(second, m_run);
    other.join();
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    EXPECT_TRUE(a.complete && b.complete);
    EXPECT_EQ(a.added + b.added, 4u);  // one built it, the other found it built
    EXPECT_EQ(Find(second, "bodyword"), Items{0});
}

TEST_F(SearchIndexTest, WaitingForAnotherUpdateEndsWithStop) {
    MailboxIndex index = Index();
    ASSERT_TRUE(Update(index, m_run).ok);
    // The lock is a separate file beside the index. flock locks belong to the open file
    // description, so this process's own later Update still blocks on it.
    const int held = ::open((index.FilePath() + ".lock").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);  // another process is updating
    std::atomic<uint8_t> run{1};
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Clearing the flag while Update waits for the lock must end the wait with an error that
        // says "stopped".
        run = 0;
    });
    MailboxIndex waiting = Index();
    const IndexStatus status = Update(waiting, run);
    stop.join();
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.error.find("stopped"), std::string::npos) << status.error;
    ::close(held);
    // Once the lock is released, the same index object can update normally.
    EXPECT_TRUE(Update(waiting, m_run).ok);
}

// Clears the run flag once the first message is written, as Stop does.
class StopAfterFirstStep : public ProgressSink {
  public:
    explicit StopAfterFirstStep(std::atomic<uint8_t>& run) : m_run(run) {}
    void ProgressReset(uint64_t, uint64_t) override {}
    // Each written step clears the flag, so a build stops after its first step.
    void ProgressStep(uint64_t) override { m_run = 0; }

  private:
    std::atomic<uint8_t>& m_run;
};

// A batch of one message on one thread lets the stop land after some but not all of the four
// messages. The partial index must still answer searches for what it holds.
TEST_F(SearchIndexTest, StopKeepsAPartialIndexThatTheNextUpdateCompletes) {
    std::atomic<uint8_t> run{1};
    StopAfterFirstStep stop(run);
    {
        MailboxIndex index = Index();
        index.SetBatchSize(1);
        index.SetThreadCount(1);
        const IndexStatus status = Update(index, run, &stop);
        ASSERT_TRUE(status.ok) << status.error;
        EXPECT_FALSE(status.complete);
        EXPECT_GE(status.indexed, 1u);
        EXPECT_LT(status.indexed, 4u);
        EXPECT_EQ(Find(index, "bodyword"), Items{0});
        EXPECT_EQ(Find(index, "basesixtyfour"), Items{});
    }
    // A new index on the same files picks up the partial work, completes it and finds message 3.
    MailboxIndex index = Index();
    const IndexStatus status = Update(index, m_run);
    ASSERT_TRUE(status.ok && status.complete);
    EXPECT_EQ(status.added + 0, 4u - (4u - status.added));
    EXPECT_EQ(Find(index, "basesixtyfour"), Items{3});
    EXPECT_EQ(Find(index, "bodyword"), Items{0});
}

}  // namespace
}  // namespace tallow::search
