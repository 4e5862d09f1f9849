/*
 * Tests the export of single messages and of whole files. ReadExportMessage must give a message's
 * exact bytes, leaving out only a leading "From " separator line. AppendMboxrdMessage and
 * MboxrdQuoter add one ">" to every line that is any number of ">" followed by "From ". This is
 * checked by reading the output back with a small mboxrd reader and by feeding the same bytes in
 * pieces of any size. The CSV functions quote fields that contain commas, quotes or line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempMailbox.h"
#include "export/CsvWriter.h"
#include "export/MboxrdWriter.h"
#include "export/MessageExport.h"

namespace tallow::exporting {
namespace {

using tallow::testing::OpenMailbox;
using tallow::testing::TempFolder;

TEST(EmlBytes, ExactBytesWithoutTheSeparatorLine) {
    struct Case {
        const char* name;
        std::string mailbox;
        // offsets is empty when OpenMailbox should scan for "From " lines; eml holds the expected
        // bytes of each message.
        std::vector<uint64_t> offsets;  // empty: the "From " scan
        std::vector<std::string> eml;
    };
    const Case cases[] = {
        {"Lf",
         "From a@b Mon\nX: 1\n\nbody\n\nFrom c@d Tue\nY: 2\n\nFromage\n",
         {},
         {"X: 1\n\nbody\n", "Y: 2\n\nFromage\n"}},
        {"CrLf", "From a Mon\r\nX: 1\r\n\r\nb\r\nFrom c Tue\r\nY: 2\r\n", {}, {"X: 1\r\n\r\nb\r", "Y: 2\r\n"}},
        // ".imm" entries start at their header: nothing is dropped.
        {"Imm",
         "MIME-Version: 1.0\r\nA: 1\r\n\r\nMIME-Version: 1.0\r\nB: 2\r\n",
         {0, 27, 52},
         {"MIME-Version: 1.0\r\nA: 1\r\n\r\n", "MIME-Version: 1.0\r\nB: 2\r\n"}},
        // Only a first line that is a "From " line is dropped.
        {"NoFromLine", "Subject: x\n\nFrom here\n", {0, 22}, {"Subject: x\n\nFrom here\n"}},
        // A separator ended by a lone CR goes through that CR.
        {"CrOnly", "From a Mon\rX: 1\r\rb\r", {0, 19}, {"X: 1\r\rb\r"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        auto file = OpenMailbox(folder, c.mailbox, c.offsets);
        // m_offsets holds one more entry than there are messages; message i spans entries i to
        // i+1.
        ASSERT_EQ(file->m_offsets.size(), c.eml.size() + 1) << c.name;
        for (size_t i = 0; i < c.eml.size(); ++i)
            EXPECT_EQ(ReadExportMessage(*file, i).bytes, c.eml[i]) << c.name << " message " << i;
    }
}

// What an mboxrd reader does: drop the separator lines and one ">" from
// every ">+From " line.
std::vector<std::string> ReadMboxrd(const std::string& mbox) {
    std::vector<std::string> messages;
    size_t pos = 0;
    while (pos < mbox.size()) {
        const size_t lf = mbox.find('\n', pos);
        // Each line keeps its LF, and the last line keeps everything to the end when no LF
        // follows.
        const std::string line = mbox.substr(pos, lf == std::string::npos ? std::string::npos : lf + 1 - pos);
        pos += line.size();
        if (line.rfind("From ", 0) == 0) {
            // The byte removed is the LF of the blank line mboxrd puts before each separator and
            // after the last message.
            if (!messages.empty()) messages.back().pop_back();  // the empty line before a separator
            messages.emplace_back();
            continue;
        }
        const size_t quotes = line.find_first_not_of('>');
        // One or more ">" followed by "From " loses one ">"; "> From not" has a space after the
        // ">" and stays as it is.
        const bool quoted = quotes != std::string::npos && quotes > 0 && line.compare(quotes, 5, "From ") == 0;
        messages.back() += quoted ? line.substr(1) : line;
    }
    if (!messages.empty()) messages.back().pop_back();
    return messages;
}

TEST(Mboxrd, QuotesFromLinesAndReadsBackToTheSameBytes) {
    const std::vector<std::string> bodies = {
        "A: 1\n\nFrom the start\n>From once\n>>From twice\n> From not\nFrom\n",
        "B: 2\r\n\r\nFrom crlf\r\n",
        "C: 3\n\nno final line end",
    };
    std::string mbox;
    AppendMboxrdMessage(mbox, bodies[0], true, "a@b Mon Jan  6 09:15:00 2025");
    AppendMboxrdMessage(mbox, bodies[1], false, "");
    AppendMboxrdMessage(mbox, bodies[2], true, "c@d");
    // The separator line is written from the text passed in, with "From " added.
    EXPECT_EQ(mbox.substr(0, mbox.find("\n\n")), "From a@b Mon Jan  6 09:15:00 2025\nA: 1");
    // Each quoted line gains exactly one ">", while "> From not" and a bare "From" are left alone.
    EXPECT_NE(mbox.find("\n>From the start\n>>From once\n>>>From twice\n> From not\nFrom\n\n"), std::string::npos);
    // The second call's separator is the fixed MAILER-DAEMON line shown, and the CRLF inside the
    // body is kept.
    EXPECT_NE(mbox.find("From MAILER-DAEMON Thu Jan  1 00:00:00 1970\nB: 2\r\n\r\n>From crlf\r\n\n"),
              std::string::npos);
    // 19 = 17 bytes of text plus the LF that ends the line and the LF of the blank line.
    EXPECT_EQ(mbox.substr(mbox.size() - 19), "no final line end\n\n");
    std::vector<std::string> expected = bodies;
    expected[2] += '\n';  // the LF the file needed
    EXPECT_EQ(ReadMboxrd(mbox), expected);
}

TEST(Mboxrd, PiecesOfAnySizeQuoteAlike) {
    const std::string bytes = "From a\n>From b\nFrom\n>>>>>x\nFro\nF\n\n>From c\n>Fro";
    std::string whole;
    MboxrdQuoter quoter;
    const MboxrdQuoter::Emit toWhole = [&](std::string_view p) { whole.append(p); };
    quoter.Feed(bytes, toWhole);
    EXPECT_FALSE(quoter.Finish(toWhole));
    // "From a", ">From b" and ">From c" each gain one ">"; ">>>>>x", "Fro", "F" and the unfinished
    // ">Fro" do not.
    EXPECT_EQ(whole, ">From a\n>>From b\nFrom\n>>>>>x\nFro\nF\n\n>>From c\n>Fro");
    // The same quoter is used again after Finish, and piece sizes of 1 to 7 split ">" runs and
    // "From " across pieces.
    for (size_t size : {1, 2, 3, 7}) {
        std::string pieces;
        const MboxrdQuoter::Emit toPieces = [&](std::string_view p) { pieces.append(p); };
        for (size_t at = 0; at < bytes.size(); at += size)
            quoter.Feed(std::string_view(bytes).substr(at, size), toPieces);
        quoter.Finish(toPieces);
        EXPECT_EQ(pieces, whole) << size;
    }
    // A line of a million ">" is held as a count, not as bytes.
    std::string deep(1000000, '>');
    std::string out;
    const MboxrdQuoter::Emit toOut = [&](std::string_view p) { out.append(p); };
    for (size_t at = 0; at < deep.size(); at += 4096) quoter.Feed(std::string_view(deep).substr(at, 4096), toOut);
    quoter.Feed("From x\n", toOut);
    EXPECT_TRUE(quoter.Finish(toOut));
    // The line is a million ">" before "From x", so it gains one more ">", even though it arrived
    // in 4096-byte pieces.
    EXPECT_EQ(out, ">" + deep + "From x\n");
}

// Lines of every length put each line start at every place in a block of
// bytes tested at once; the result must be the line-by-line rule's.
TEST(Mboxrd, EveryLinePositionQuotesAsLineByLine) {
    const char* starts[] = {"From x", ">From y", ">>From z", "> From no", "Fro", "F", ">", "plain", ""};
    std::string bytes, expected;
    size_t n = 0;
    for (size_t length = 0; length < 40; ++length) {
        for (const char* start : starts) {
            std::string line = start;
            // The filler is '>' when n % 3 is 0 and 'a' otherwise, so ">" runs also appear after a
            // start.
            line.append(length, n++ % 3 ? 'a' : '>');
            line += '\n';
            const size_t quotes = line.find_first_not_of('>');
            // For a line made only of ">", find_first_not_of points at its LF, so the compare
            // fails and the line is kept.
            expected += line.compare(quotes, 5, "From ") == 0 ? ">" + line : line;
            bytes += line;
        }
    }
    // Each piece size puts line starts, and pieces that end partway through a line, at different
    // places.
    for (size_t size : {size_t{5}, size_t{16}, size_t{17}, size_t{4096}}) {
        std::string out;
        MboxrdQuoter quoter;
        const MboxrdQuoter::Emit toOut = [&](std::string_view p) { out.append(p); };
        for (size_t at = 0; at < bytes.size(); at += size) quoter.Feed(std::string_view(bytes).substr(at, size), toOut);
        EXPECT_TRUE(quoter.Finish(toOut));
        EXPECT_EQ(out, expected) << size;
    }
}

TEST(Csv, QuotesFieldsThatNeedIt) {
    MessageRow row;
    row.item = 7;
    row.summary.To = u"a, b";
    row.summary.From = u"\"Q\" <q@x>";
    row.summary.Subject = u"two\r\n lines";
    row.summary.Date = u"Caf\u00E9";
    row.summary.hasAttachments = 1;
    EXPECT_EQ(CsvHeaderRow(), "item,offset,to,from,subject,date,attachments\r\n");
    // "Café" needs no quotes and is written as UTF-8; 1234 comes from the second argument, not
    // from the row.
    EXPECT_EQ(CsvRow(row, 1234), "7,1234,\"a, b\",\"\"\"Q\"\" <q@x>\",\"two\r\n lines\",Caf\xC3\xA9,true\r\n");
}

}  // namespace
}  // namespace tallow::exporting
