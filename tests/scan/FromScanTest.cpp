// The "From " boundary scan: the table, the progress sequence and stops.
#include <gtest/gtest.h>

#include "TestFiles.h"

namespace tallow::test {
namespace {

// One row: the file's bytes and the offset table the scan must give.
struct FromCase {
    const char* name;
    std::string bytes;
    std::vector<uint64_t> offsets;
};

class FromScanTable : public ::testing::TestWithParam<FromCase> {};

// The false argument selects the "From " scan; the ".imm" scan takes true.
TEST_P(FromScanTable, GivesTheBoundaryTable) {
    const FromCase& c = GetParam();
    EXPECT_EQ(ScanBytes(c.bytes, false), c.offsets);
}

const std::string kMessage = "Subject: a\n\nbody\n";

// The table opens with 0 and ends with the file size, and each boundary is the line break before
// "From "; for "From a\nx\nFrom b\ny\n" the LF at 8 and the size 18 give {0, 8, 18}, while the
// empty file gives {0} only.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromScanTable,
    ::testing::Values(FromCase{"Empty", "", {0}}, FromCase{"NoBoundary", "no mailbox here", {0, 15}},
                      FromCase{"FirstLineIsNoBoundary", "From a\nbody\n", {0, 12}},
                      FromCase{"TwoMessagesLf", "From a\nx\nFrom b\ny\n", {0, 8, 18}},
                      FromCase{"LeadingLfGivesZeroTwice", "\nFrom a\n", {0, 0, 8}},
                      FromCase{"CrLfBoundaryIsTheLf", "From a\r\nx\r\nFrom b\r\n", {0, 10, 19}},
                      FromCase{"LoneCrBoundaryIsTheCr", "From a\rx\rFrom b\r", {0, 8, 16}},
                      FromCase{"LfCrBoundaryIsTheCrOnly", "x\n\rFrom b\n", {0, 2, 10}},
                      FromCase{"NotBoundaries", "x\nFrom:a\nfrom a\nFROM a\n>From a\n From a\nFrom", {0, 43}},
                      FromCase{"FromAtEndDoesNotFit", "x\nFrom", {0, 6}},
                      FromCase{"FromSpaceAtEndFits", "x\nFrom ", {0, 1, 7}},
                      FromCase{"NoFinalLineBreak", "From a\nx\nFrom b", {0, 8, 15}},
                      FromCase{"BodyLineIsBoundaryWhateverFollows", "From a\n\nFrom the desk of\n", {0, 7, 25}},
                      FromCase{"AdjacentBoundaries", "\nFrom \nFrom \n", {0, 0, 6, 13}}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps are on a scale of 1000: after the reset and the step before the loop come positions 0, 100
// and 200, so 100 of 250 bytes gives 400 and 200 gives 800, and the end sends 1000.
TEST(FromScan, ProgressOfA250ByteFile) {
    const std::string path = WriteScratchFile("progress250.mbox", std::string(250, 'x'));
    MailboxFile file;
    RecordingSink sink;
    file.m_hOwner = &sink;
    ScanFile(file, path, false);
    const std::vector<std::pair<char, uint64_t>> expected = {{'R', 1000}, {'S', 0},   {'S', 0},
                                                             {'S', 400},  {'S', 800}, {'S', 1000}};
    EXPECT_EQ(sink.calls, expected);
}

// With no bytes there are no loop positions, so only the start and the end step are sent.
TEST(FromScan, ProgressOfAnEmptyFileIsResetStartAndEnd) {
    const std::string path = WriteScratchFile("progress0.mbox", "");
    MailboxFile file;
    RecordingSink sink;
    file.m_hOwner = &sink;
    ScanFile(file, path, false);
    const std::vector<std::pair<char, uint64_t>> expected = {{'R', 1000}, {'S', 0}, {'S', 1000}};
    EXPECT_EQ(sink.calls, expected);
}

// Clears the run flag when the step for position stopAt (a multiple of 100)
// is sent, as Stop would between two positions.
struct StoppingSink : RecordingSink {
    MailboxFile* file = nullptr;
    uint64_t stopAt = 0;
    uint64_t position = 0;  // position of the next step; the first step comes before the loop
    int steps = 0;
    // Each call is recorded first; the first call comes before the loop and is skipped, and each
    // later call stands for the next multiple of 100.
    void ProgressStep(uint64_t wParam) override {
        RecordingSink::ProgressStep(wParam);
        if (steps++ == 0) return;
        if (position == stopAt) file->m_bRun = 0;
        position += 100;
    }
};

TEST(FromScan, StopLeavesTheEntriesOfEarlierPositionsOnly) {
    // Boundaries at 150, 250 and 350; Stop during the step at 200 is seen at
    // position 201 and keeps the entries of 0 and 150.
    std::string bytes(400, 'x');
    // Each replacement puts the LF of "\nFrom " exactly at 150, 250 or 350.
    for (size_t p : {150, 250, 350}) bytes.replace(p, 6, "\nFrom ");
    const std::string path = WriteScratchFile("stop.mbox", bytes);
    MailboxFile file;
    // The smallest scan buffer, so progress steps come between the boundaries.
    file.SetScanBufferSize(1);
    StoppingSink sink;
    sink.file = &file;
    sink.stopAt = 200;
    file.m_hOwner = &sink;
    ScanFile(file, path, false);
    // Entries 250 and 350 are dropped, and no size entry is added at the end.
    EXPECT_EQ(file.m_offsets, (std::vector<uint64_t>{0, 150}));  // k = 2 entries, 1 message
    // The run flag is set back to 1 after the stopped scan.
    EXPECT_EQ(file.m_bRun.load(), 1);
    // The final step of 1000 is still sent after a stop.
    EXPECT_EQ(sink.calls.back(), std::make_pair('S', uint64_t{1000}));
}

// The flag is cleared before the scan begins, so not even the opening 0 entry is written.
TEST(FromScan, StopBeforePositionZeroLeavesAnEmptyTable) {
    const std::string path = WriteScratchFile("stop0.mbox", "From a\nx\nFrom b\n");
    MailboxFile file;
    RecordingSink sink;
    file.m_hOwner = &sink;
    file.m_bRun = 0;
    ScanFile(file, path, false);
    EXPECT_TRUE(file.m_offsets.empty());
    EXPECT_EQ(file.m_bRun.load(), 1);
    const std::vector<std::pair<char, uint64_t>> expected = {{'R', 1000}, {'S', 0}, {'S', 1000}};
    EXPECT_EQ(sink.calls, expected);
}

TEST(FromScan, FallbackBufferGivesTheSameTable) {
    std::string bytes;
    // Each piece holds one boundary, except that the file's first line is never one and "body From
    // z" is not at a line start; the "\n\r" ends bring CR boundaries. This gives 0, one entry for
    // each of the 2999 later pieces, and the size: 3001.
    for (int i = 0; i < 3000; ++i) bytes += (i % 3 ? "From x\r\nline\r\n" : "From y\nbody From z\n\r");
    const std::string path = WriteScratchFile("fallback.mbox", bytes);
    MailboxFile normal;
    MailboxFile fallback;
    fallback.ForceScanFallback(true);
    const auto expected = ScanFile(normal, path, false);
    EXPECT_EQ(ScanFile(fallback, path, false), expected);
    EXPECT_EQ(expected.size(), 3000u + 1u);
}

}  // namespace
}  // namespace tallow::test
