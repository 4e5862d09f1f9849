// The listing on a pool of threads against the plain loop of one lister: the
// same rows in the same order for any number of threads, and a stopped
// listing hands over a prefix of them.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

#include "TempMailbox.h"
#include "presentation/ParallelLister.h"
#include "presentation/SummaryExtractor.h"
#include "scan/PathText.h"

namespace {

using tallow::ListingCallbacks;
using tallow::ListingEnd;
using tallow::MessageRow;
using tallow::testing::OpenMailbox;
using tallow::testing::ReadFile;
using tallow::testing::TempFolder;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// 12 << 20 is 12 MiB; GenerateMailbox adds whole messages until the box reaches at least this
// size, so the real size is a little larger.
constexpr size_t kGeneratedBytes = size_t{12} << 20;  // sanitized runs are ten times slower
#else
// 100 << 20 is 100 MiB, which takes in several of the 20000-line bodies that about one message in
// 50 gets.
constexpr size_t kGeneratedBytes = size_t{100} << 20;
#endif

// The text field is left out: ListInParallel's prepare callback fills it, while the one-by-one
// rows never get it.
bool SameRow(const MessageRow& a, const MessageRow& b) {
    return a.item == b.item && a.summary == b.summary && a.outOfMemory == b.outOfMemory;
}

// Message i spans table entries i and i+1, so n entries give n-1 rows; the `i + 1 < size` form
// gives none for an empty table, where size() - 1 would wrap around.
std::vector<MessageRow> ListOneByOne(const tallow::MailboxFile& file, bool imm) {
    std::vector<MessageRow> rows;
    tallow::MessageLister lister;
    for (uint64_t i = 0; i + 1 < file.m_offsets.size(); ++i) rows.push_back(lister.Row(file, i, imm));
    return rows;
}

// Lists with `jobs` threads; `stopAfter` messages tested, keepGoing says no.
std::vector<MessageRow> ListInParallel(const tallow::MailboxFile& file, bool imm, unsigned jobs, ListingEnd& end,
                                       long stopAfter = -1) {
    // Rows are gathered in the order deliver receives them, so ExpectSameRows also checks the
    // order.
    std::vector<MessageRow> rows;
    // fetch_add returns the old count, so the first stopAfter calls of keepGoing answer yes and
    // every later call answers no. With stopAfter 0, the very first call refuses. The counter is
    // atomic so that calls from different threads each take their own number.
    std::atomic<long> tested{0};
    ListingCallbacks callbacks;
    // With a negative stopAfter no keepGoing is set, and the listing runs to its end.
    if (stopAfter >= 0) callbacks.keepGoing = [&] { return tested.fetch_add(1) < stopAfter; };
    // Every row handed over has been prepared on its lister thread.
    callbacks.prepare = [](std::vector<MessageRow>& batch) {
        // The text is derived from the item, so the check in deliver proves that this exact row
        // went through prepare before it was handed over.
        for (MessageRow& row : batch) row.text = "prepared " + std::to_string(row.item);
    };
    callbacks.deliver = [&](std::vector<MessageRow>& batch) {
        for (MessageRow& row : batch) {
            EXPECT_EQ(row.text, "prepared " + std::to_string(row.item));
            // Rows are moved out of the batch vector rather than copied.
            rows.push_back(std::move(row));
        }
        // Answering true asks for further batches; StopHandsOverAPrefixInOrder covers a receiver
        // that answers false.
        return true;
    };
    end = tallow::ListMessagesInOrder(file, imm, jobs, callbacks);
    return rows;
}

// `count` lets a stopped listing be checked against only the leading rows of the full list: got
// must hold exactly count rows, each equal to the row at the same position in expected.
void ExpectSameRows(const std::vector<MessageRow>& got, const std::vector<MessageRow>& expected, size_t count,
                    const std::string& what) {
    ASSERT_EQ(got.size(), count) << what;
    for (size_t i = 0; i < count; ++i) ASSERT_TRUE(SameRow(got[i], expected[i])) << what << " row " << i;
}

// A deterministic mailbox of varied messages: bare LF and CR LF, single
// parts, multipart with attachments, encoded words, empty messages, a few
// large bodies, and a separator line inside a body.
std::string GenerateMailbox(size_t bytes, uint32_t seed) {
    // A fixed seed gives the same mailbox on every run, so a failing round can be repeated.
    std::mt19937 rng(seed);
    std::string box;
    // The second and fourth words are encoded words, one in Q form and one in B form, so subjects
    // and recipients need decoding.
    const std::string words[] = {"alpha", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", "beta", "=?ISO-8859-1?B?SGFsbG8=?=", "gamma"};
    // Words are added until the string reaches at least n characters, so a line can run past n by
    // up to one word and its trailing blank.
    const auto line = [&](size_t n) {
        std::string s;
        while (s.size() < n) s += words[rng() % 5] + " ";
        return s;
    };
    for (unsigned i = 0; box.size() < bytes; ++i) {
        std::string m = "From sender" + std::to_string(i) + "@example.com Mon Jan  6 09:15:00 2025\n";
        // kind 0 to 2 gives one text part, and kind 2 also adds a ">From" line. kind 3 gives a
        // multipart with a text part, and kinds 4 and 5 add a base64 PDF attachment. One time in
        // four, kind 5 becomes a message with no header.
        const unsigned kind = rng() % 6;
        if (kind == 5 && rng() % 4 == 0) {  // a message with no header at all
            box += m + "\n";
            continue;
        }
        m += "From: Sender " + std::to_string(i) + " <s" + std::to_string(i) + "@example.com>\n";
        if (rng() % 3) m += "To: " + line(20) + "<to@example.com>\n";
        m += "Subject: " + line(10 + rng() % 60) + "\n";
        if (rng() % 4) m += "Date: Mon, 6 Jan 2025 09:" + std::to_string(10 + i % 50) + ":00 +0100\n";
        // About one message in 50 gets a 20000-line body, so single messages are large next to the
        // rest.
        const size_t bodyLines = (rng() % 50 == 0) ? 20000 : 5 + rng() % 200;
        std::string body;
        for (size_t k = 0; k < bodyLines; ++k) body += line(40 + rng() % 30) + "\n";
        if (kind >= 3) {
            m += "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\n\n";
            const std::string d = "--b" + std::to_string(i);
            m += d + "\nContent-Type: text/plain\n\n" + body;
            if (kind >= 4)
                m += d +
                     "\nContent-Type: application/pdf; name=\"f.pdf\"\nContent-Disposition: attachment\n"
                     "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n";
            m += d + "--\n";
        } else {
            m += "Content-Type: text/plain; charset=utf-8\n\n" + body;
            if (kind == 2) m += ">From quoted\n";
        }
        // The From line is converted too, but the separating "\n" added at the end stays bare, so
        // CR LF messages sit among LF ones.
        if (rng() % 5 == 0) {  // CR LF line ends for this one
            std::string crlf;
            for (char c : m) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            m.swap(crlf);
        }
        box += m + "\n";
    }
    return box;
}

// The reference rows are computed once; each pool size from 1 to 8 must then give a Complete end
// and the same rows in the same order.
void ExpectEveryJobCountMatches(const tallow::MailboxFile& file, bool imm, const std::string& what) {
    const std::vector<MessageRow> expected = ListOneByOne(file, imm);
    for (unsigned jobs = 1; jobs <= 8; ++jobs) {
        ListingEnd end;
        const auto rows = ListInParallel(file, imm, jobs, end);
        EXPECT_EQ(end, ListingEnd::Complete);
        ExpectSameRows(rows, expected, expected.size(), what + " jobs " + std::to_string(jobs));
    }
}

TEST(ParallelListing, FixturesGiveTheRowsOfOneLister) {
    const std::string data = std::string(TALLOW_TEST_DATA) + "/presentation/";
    TempFolder folder;
    for (const char* name : {"sample.mbox", "crlf.mbox", "sample.imm"}) {
        // The mailbox kind is decided by the fixture's file name alone.
        const bool imm = tallow::IsImmPath(tallow::text::Utf8ToUtf16(name));
        // Each fixture alone, and repeated until it spans many pieces.
        for (int copies : {1, 3000}) {
            std::string bytes;
            const std::string one = ReadFile(data + name);
            // 3000 copies make the fixture long enough that the parallel listing has many pieces
            // to spread over its threads.
            for (int c = 0; c < copies; ++c) bytes += one;
            auto file = OpenMailbox(folder, bytes, {}, name);
            // For ".imm" fixtures, the table OpenMailbox built is dropped and ScanMimeVersion
            // rebuilds it from the written file. The assertion below then requires at least one
            // message.
            if (imm) {
                file->m_offsets.clear();
                file->ScanMimeVersion(tallow::text::Utf8ToUtf16(folder.Path() + "/" + name));
            }
            ASSERT_GE(file->m_offsets.size(), 2u);
            ExpectEveryJobCountMatches(*file, imm, std::string(name) + " x" + std::to_string(copies));
        }
    }
}

TEST(ParallelListing, GeneratedMailboxGivesTheRowsOfOneLister) {
    TempFolder folder;
    auto file = OpenMailbox(folder, GenerateMailbox(kGeneratedBytes, 5));
    ExpectEveryJobCountMatches(*file, false, "generated");
}

TEST(ParallelListing, StopHandsOverAPrefixInOrder) {
    TempFolder folder;
    // A smaller 8 MiB box with a different seed; it must still hold more than 100 messages for the
    // stop points to differ.
    auto file = OpenMailbox(folder, GenerateMailbox(size_t{8} << 20, 9));
    const std::vector<MessageRow> expected = ListOneByOne(*file, false);
    for (unsigned jobs : {1u, 2u, 5u}) {
        const long count = static_cast<long>(expected.size());
        ASSERT_GT(count, 100);
        // The stop points are refusing at once, after one row, a third of the way in, and one
        // short of the end.
        for (long stopAfter : {0L, 1L, count / 3, count - 1}) {
            ListingEnd end;
            const auto rows = ListInParallel(*file, false, jobs, end, stopAfter);
            EXPECT_EQ(end, ListingEnd::Stopped);
            // Fewer rows than keepGoing's yes answers may arrive; only an upper bound and the
            // leading rows in order are required.
            EXPECT_LE(rows.size(), static_cast<size_t>(stopAfter));
            ExpectSameRows(rows, expected, rows.size(), "stop " + std::to_string(stopAfter));
        }
        // The receiver can stop it too: nothing after the refused batch.
        size_t batches = 0, received = 0;
        ListingCallbacks callbacks;
        // The first two batches get true and the third gets false, so deliver must be called
        // exactly three times and the rows received must fall short of the whole mailbox.
        callbacks.deliver = [&](std::vector<MessageRow>& batch) {
            received += batch.size();
            return ++batches < 3;
        };
        EXPECT_EQ(tallow::ListMessagesInOrder(*file, false, jobs, callbacks), ListingEnd::Stopped);
        EXPECT_EQ(batches, 3u);
        EXPECT_LT(received, expected.size());
    }
}

TEST(ParallelListing, LargeMessagesGiveTheRowsOfTheFullExtraction) {
    // Above MessageLister::kOwnBufferFrom a message is rewritten in a buffer
    // of its own: bare LF, CR LF, bare CR and a 0 byte before the pairs.
    const std::string filler(tallow::MessageLister::kOwnBufferFrom + 1000, 'x');
    // The filler puts the message 1000 bytes past kOwnBufferFrom, so it takes the path that
    // rewrites the message in its own buffer.
    const std::string multipart =
        "From: a@b\nSubject: big\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
        "Content-Type: text/plain\n\nhi\n--b\nContent-Type: application/pdf; name=\"a.pdf\"\n\n" +
        filler + "\n--b--\n";
    std::string crlf;
    // Every LF becomes CR LF; the next copy turns every LF into a bare CR instead.
    for (char c : multipart) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string cr = multipart;
    for (char& c : cr) c = c == '\n' ? '\r' : c;
    // A length of 13 takes in the written 0 and the literal's terminating 0, so two zero bytes
    // come before the CR LF text.
    const std::string nulFirst = std::string("Subject: z\n\0", 13) + crlf;
    TempFolder folder;
    for (const std::string& message : {multipart, crlf, cr, nulFirst}) {
        const std::string& box = message;
        // Table {0, size} makes the whole file one message, index 0.
        auto file = OpenMailbox(folder, box, {0, box.size()});
        std::string buffer = box;
        // The reference is a full extraction on a copy of the bytes; a non-empty Subject shows
        // that every kind of line end was parsed.
        const tallow::MessageSummary expected = tallow::ExtractMessageSummary(buffer, false, {});
        EXPECT_FALSE(expected.Subject.empty());
        // The single-call listing and a lister's Row must both match the full extraction.
        EXPECT_EQ(tallow::ListMessageRow(*file, 0, false).summary, expected);
        tallow::MessageLister lister;
        EXPECT_EQ(lister.Row(*file, 0, false).summary, expected);
    }
}

TEST(ParallelListing, EmptyAndOneEntryTablesGiveNoRows) {
    TempFolder folder;
    for (std::vector<uint64_t> offsets : {std::vector<uint64_t>{}, std::vector<uint64_t>{0}}) {
        // The mailbox is opened with table {1}, which is then swapped for an empty table or a
        // one-entry table; both give zero messages.
        auto file = OpenMailbox(folder, "From a\n", {1});
        file->m_offsets = offsets;
        ListingEnd end;
        EXPECT_TRUE(ListInParallel(*file, false, 4, end).empty());
        EXPECT_EQ(end, ListingEnd::Complete);
    }
}

}  // namespace
