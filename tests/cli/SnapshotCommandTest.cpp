// tallow-mbox snapshot save|load: records in argument order, the load printed
// as `scan` prints, unopenable mailboxes and damaged snapshots.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "RunCommand.h"
#include "snapshot/SnapshotFormat.h"

namespace tallow::test {
namespace {

using nlohmann::json;

// Reads the whole file as raw bytes so the snapshot decoder sees exactly what the command wrote.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widens each byte to one UTF-16 code unit with no decoding, so it gives the right path only for
// ASCII input; the scratch paths used here are built from ASCII names.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Saving keeps going past a PATH it cannot open, and loading that snapshot prints exactly what a
// direct `scan` of the same paths prints, including the same failure status.
TEST(SnapshotCommand, SavesInArgumentOrderAndLoadsWhatScanPrints) {
    const std::string three = WriteCliFile("three.mbox", "From a\nx\nFrom b\ny\nFrom c\nz\n");
    const std::string empty = WriteCliFile("empty.mbox", "");
    const std::string missing = CliScratchFolder() + "/missing.mbox";
    const std::string snapshot = CliScratchFolder() + "/round.MBOX2PSTKVR";

    // The first argument after `save` is the snapshot to write, and the remaining PATHs are
    // recorded in this order, including the missing one between the other two.
    const CommandResult saved = RunTallowMbox({"snapshot", "save", snapshot, three, missing, empty});
    EXPECT_EQ(saved.status, 1) << "a PATH that cannot be opened";
    EXPECT_TRUE(saved.lines.empty());
    // The missing mailbox is the only failure, so there is exactly one error and it must name that
    // path.
    ASSERT_EQ(saved.errors.size(), 1u);
    EXPECT_NE(saved.errors[0].find(missing), std::string::npos);

    // The unopenable PATH is saved too, with an empty table.
    const snapshot::DecodedSnapshot decoded = snapshot::DecodeSnapshot(ReadBytes(snapshot));
    ASSERT_EQ(decoded.records.size(), 3u);
    // The table starts at 0, then holds the index of the newline before each later "From " line,
    // then the file length. For "From a\nx\nFrom b\ny\nFrom c\nz\n" that gives 8, then 17, then
    // 27: four offsets for three messages.
    EXPECT_EQ(decoded.records[0].offsets, (std::vector<uint64_t>{0, 8, 17, 27}));
    EXPECT_TRUE(decoded.records[1].offsets.empty());
    // An empty but openable file still gets the single offset 0, unlike the unopenable one, whose
    // table is empty.
    EXPECT_EQ(decoded.records[2].offsets, std::vector<uint64_t>{0});

    const CommandResult scanned = RunTallowMbox({"scan", three, missing, empty});
    const CommandResult loaded = RunTallowMbox({"snapshot", "load", snapshot});
    EXPECT_EQ(loaded.status, 1);
    // Comparing against a live `scan` ties the load output to the scan printer, field for field
    // and line for line.
    EXPECT_EQ(loaded.lines, scanned.lines);
    EXPECT_EQ(loaded.errors.size(), 1u);
}

// Once the mailbox is moved away, load still prints the stored table. The count is the number of
// offsets minus one: three offsets, two messages. The line only reports that the file could not be
// opened.
TEST(SnapshotCommand, MovedMailboxesKeepTheirOffsetsAndCounts) {
    const std::string mailbox = WriteCliFile("moving.mbox", "From a\nx\nFrom b\ny\n");
    const std::string snapshot = CliScratchFolder() + "/moved.MBOX2PSTKVR";
    ASSERT_EQ(RunTallowMbox({"snapshot", "save", snapshot, mailbox}).status, 0);
    // Renaming the file leaves the path recorded in the snapshot pointing at nothing.
    ASSERT_EQ(std::rename(mailbox.c_str(), (mailbox + ".old").c_str()), 0);

    const CommandResult loaded = RunTallowMbox({"snapshot", "load", snapshot});
    EXPECT_EQ(loaded.status, 1);
    ASSERT_EQ(loaded.lines.size(), 1u);
    const json line = json::parse(loaded.lines[0]);
    EXPECT_EQ(line["opened"], false);
    // "From a\nx\nFrom b\ny\n" is 18 bytes, and its second message follows the newline at index 8.
    EXPECT_EQ(line["offsets"], json::array({0, 8, 18}));
    EXPECT_EQ(line["count"], 2);
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_NE(loaded.errors[0].find(mailbox), std::string::npos);
}

// Both stored flag bytes are written as false. Load still prints true for both, so the printed
// flags come from the recorded path and from what is on disk, not from the snapshot bytes.
TEST(SnapshotCommand, FlagsFollowThePathAndTheDisk) {
    const std::string folder = CliScratchFolder() + "/immdir";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/Attachments").c_str(), 0700);
    // The body is 21 bytes, which matches the offsets {0, 21} encoded below.
    const std::string imm = WriteCliFile("immdir/box.imm", "MIME-Version: 1.0\n\nx\n");
    const std::string snapshot = CliScratchFolder() + "/flags.MBOX2PSTKVR";
    // Both flag bytes say the opposite of the disk.
    std::ofstream(snapshot, std::ios::binary) << snapshot::EncodeSnapshot({{Wide(imm), false, false, {0, 21}}});

    const CommandResult loaded = RunTallowMbox({"snapshot", "load", snapshot});
    EXPECT_EQ(loaded.status, 0);
    ASSERT_EQ(loaded.lines.size(), 1u);
    const json line = json::parse(loaded.lines[0]);
    EXPECT_EQ(line["imm"], true);
    EXPECT_EQ(line["attachments_dir"], true);
}

// A damaged second record must not hide the first. The error names both the snapshot and the byte
// where the bad field starts.
TEST(SnapshotCommand, DamagedSnapshotsKeepEarlierRecordsAndNameTheByte) {
    const std::string mailbox = WriteCliFile("ok.mbox", "From a\nx\n");
    const std::string good = snapshot::EncodeSnapshot({{Wide(mailbox), false, false, {0, 9}}});
    // The same record twice, the second one's M inflated far beyond the file.
    std::string bytes =
        snapshot::EncodeSnapshot({{Wide(mailbox), false, false, {0, 9}}, {Wide(mailbox), false, false, {0, 9}}});
    // The last record ends with its two 8-byte offsets (0 and 9), and the 8-byte M field sits just
    // before them. So this is the index where the second record's M begins.
    const size_t secondM = bytes.size() - 8 * 2 - 8;
    // Writing 0x10 into the last byte of M makes the claimed offset count far larger than the
    // bytes that remain.
    bytes[secondM + 7] = '\x10';
    const std::string damaged = WriteCliFile("damaged.MBOX2PSTKVR", bytes);

    const CommandResult r = RunTallowMbox({"snapshot", "load", damaged}, "", 20);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 1u);
    // The intact first record is still printed, with "From a\nx\n" giving {0, 9}.
    EXPECT_EQ(json::parse(r.lines[0])["offsets"], json::array({0, 9}));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(damaged), std::string::npos);
    EXPECT_NE(r.errors[0].find("byte " + std::to_string(secondM)), std::string::npos) << r.errors[0];

    // N claiming more records than the bytes after it: nothing is printed.
    const std::string huge = WriteCliFile("huge.MBOX2PSTKVR", std::string("\xff\xff\xff\xff", 4) + good.substr(4));
    const CommandResult h = RunTallowMbox({"snapshot", "load", huge}, "", 20);
    EXPECT_EQ(h.status, 1);
    EXPECT_TRUE(h.lines.empty());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].find("byte 0"), std::string::npos) << h.errors[0];
}

// When N promises more records than the file holds, but the bytes run out exactly at a record
// boundary, each missing record loads as an empty path with an empty table rather than as damage.
TEST(SnapshotCommand, ATailCutAtARecordBoundaryGivesEmptyRecords) {
    const std::string mailbox = WriteCliFile("tail.mbox", "From a\n");
    std::string bytes = snapshot::EncodeSnapshot({{Wide(mailbox), false, false, {0, 7}}});
    // N is stored low byte first (the byte-zero tests below write "\x03\x00\x00\x00" for three),
    // so changing byte 0 alone sets N to 2.
    bytes[0] = 2;  // N = 2, but only one record follows
    const std::string cut = WriteCliFile("tail.MBOX2PSTKVR", bytes);

    const CommandResult r = RunTallowMbox({"snapshot", "load", cut});
    EXPECT_EQ(r.status, 1) << "the empty path cannot be opened";
    ASSERT_EQ(r.lines.size(), 2u);
    const json second = json::parse(r.lines[1]);
    EXPECT_EQ(second["path"], "");
    EXPECT_EQ(second["opened"], false);
    EXPECT_EQ(second["offsets"], json::array());
}

TEST(SnapshotCommand, ALoneSurrogateInASnapshotPathIsEscaped) {
    const std::string bytes = snapshot::EncodeSnapshot({{u"/x/\xD800.mbox", false, false, {}}});
    const std::string path = WriteCliFile("surrogate.MBOX2PSTKVR", bytes);
    const CommandResult r = RunTallowMbox({"snapshot", "load", path});
    ASSERT_EQ(r.lines.size(), 1u);
    std::string line = r.lines[0];
    // Lowercasing the line first lets the check pass whichever hex case the printer uses.
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(line.find("\"/x/\\ud800.mbox\""), std::string::npos) << r.lines[0];
}

// Every case prints no line and at least one error. Status 1 means a file could not be read or
// written; status 2 means the command line itself is wrong.
TEST(SnapshotCommand, FailuresAndUsageErrors) {
    const std::string mailbox = WriteCliFile("u.mbox", "From a\n");
    const std::string previous = WriteCliFile("previous.MBOX2PSTKVR", "previous");
    const std::string fifo = CliScratchFolder() + "/snapshot.fifo";
    ::mkfifo(fifo.c_str(), 0600);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {"load of a missing snapshot", {"snapshot", "load", CliScratchFolder() + "/none"}, 1},
        {"load of a FIFO does not block", {"snapshot", "load", fifo}, 1},
        {"save into a missing folder", {"snapshot", "save", CliScratchFolder() + "/no/s", mailbox}, 1},
        {"save over a FIFO", {"snapshot", "save", fifo, mailbox}, 1},
        {"save without PATH", {"snapshot", "save", previous}, 2},
        {"load without SNAPSHOT", {"snapshot", "load"}, 2},
        {"no action", {"snapshot"}, 2},
        {"unknown action", {"snapshot", "merge", previous}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = RunTallowMbox(c.arguments, "", 20);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_FALSE(r.errors.empty());
    }
    // The "save without PATH" case targets this file, so a refused save must leave an existing
    // snapshot byte for byte as it was.
    EXPECT_EQ(ReadBytes(previous), "previous");
}

}  // namespace
}  // namespace tallow::test

namespace tallow::test {
namespace {

// The snapshot argument names the same file as one of the PATHs that follow it. The save is
// refused outright, so the mailbox is not overwritten.
TEST(SnapshotCommand, ASnapshotThatIsOneOfThePathsIsRefusedAndNothingIsWritten) {
    const std::string box = "From a\nSubject: keep\n\nx\n";
    const std::string mailbox = WriteCliFile("refuse-me.mbox", box);
    const std::string other = WriteCliFile("other.mbox", box);
    const CommandResult r = RunTallowMbox({"snapshot", "save", mailbox, other, mailbox}, "", 20);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(mailbox), std::string::npos);
    EXPECT_NE(r.errors[0].find("one of the mailboxes"), std::string::npos) << r.errors[0];
    std::ifstream in(mailbox, std::ios::binary);
    // Reading back the original content proves nothing was written, not even a truncation.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), box);
}

// N is checked against the bytes the file has before any record is decoded, so an impossible count
// fails at byte 0 with no lines printed.
TEST(SnapshotCommand, RecordCountsTheFileCannotHoldAreDamageAtByteZero) {
    const std::string cases[] = {
        std::string("\x03\x00\x00\x00", 4) + std::string(41, '\0'),          // 14 x 3 > 41
        std::string("\x01\x00\x01\x00", 4) + std::string(14 * 65537, '\0'),  // 65,537 records
    };
    for (const std::string& bytes : cases) {
        const std::string path = WriteCliFile("counts.MBOX2PSTKVR", bytes);
        const CommandResult r = RunTallowMbox({"snapshot", "load", path}, "", 20);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.lines.empty());
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find("byte 0"), std::string::npos) << r.errors[0];
    }
}

}  // namespace
}  // namespace tallow::test
