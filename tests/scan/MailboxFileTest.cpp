// Opening, positioned reads, files that shrink, and files beyond 4 GB.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "TestFiles.h"

namespace tallow::test {
namespace {

TEST(MailboxFileOpen, OnlyRegularFilesOpenAndNothingBlocks) {
    const std::string folder = ScratchFolder() + "/a-folder";
    ::mkdir(folder.c_str(), 0700);
    const std::string fifo = ScratchFolder() + "/a-fifo";
    ::mkfifo(fifo.c_str(), 0600);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : {ScratchFolder() + "/missing", folder, fifo, std::string("/dev/null")}) {
        MailboxFile file;
        EXPECT_FALSE(file.Open(U16(path))) << path;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.OpenErrorText().empty()) << path;
        EXPECT_EQ(file.Length(), 0u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(MailboxFileRead, ReadsAreClampedToTheCurrentSize) {
    const std::string path = WriteScratchFile("read.mbox", "0123456789");
    MailboxFile file;
    ASSERT_TRUE(file.Open(U16(path)));
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(7, buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.ReadAt(10, buffer, 4), 0u);
    EXPECT_EQ(file.ReadAt(UINT64_MAX - 2, buffer, 4), 0u);
    EXPECT_EQ(file.ReadRange(2, 5), "234");
    EXPECT_EQ(file.ReadRange(8, UINT64_MAX), "89") << "a damaged end is clamped, not allocated";
    EXPECT_EQ(file.ReadRange(6, 3), "") << "a negative extent reads as nothing";
}

TEST(MailboxFileRead, AFileThatShrinksGivesShortReadsNotACrash) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes += "From a\nline\n";
    const std::string path = WriteScratchFile("shrink.mbox", bytes);
    MailboxFile file;
    ASSERT_TRUE(file.Open(U16(path)));
    ASSERT_TRUE(file.ScanFromLines());
    ASSERT_EQ(file.m_offsets.size(), 2001u);
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    EXPECT_EQ(file.Length(), 100u);
    EXPECT_EQ(file.ReadMessage(1), bytes.substr(11, 12));
    EXPECT_EQ(file.ReadMessage(1000), "");
    EXPECT_EQ(file.ReadMessage(5000), "");
}

// Truncates the file when the scan is under way.
struct ShrinkingSink : ProgressSink {
    std::string path;
    int steps = 0;
    void ProgressReset(uint64_t, uint64_t) override {}
    void ProgressStep(uint64_t) override {
        if (++steps == 3) {
            ASSERT_EQ(::truncate(path.c_str(), 50), 0);
        }
    }
};

TEST(MailboxFileScan, AFileThatShrinksDuringTheScanEndsTheTableAtItsOldLength) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += "From a\nline\n";
    const std::string path = WriteScratchFile("shrinking.mbox", bytes);
    MailboxFile file;
    file.SetScanBufferSize(16);
    ShrinkingSink sink;
    sink.path = path;
    file.m_hOwner = &sink;
    ASSERT_TRUE(file.Open(U16(path)));
    ASSERT_TRUE(file.ScanFromLines());
    // Boundaries only where bytes were read before the cut (the read of the
    // block holding position 100 came first); the last entry is the length
    // the scan started with, and readers clamp to the current size.
    ASSERT_GE(file.m_offsets.size(), 2u);
    EXPECT_EQ(file.m_offsets.back(), bytes.size());
    EXPECT_TRUE(std::is_sorted(file.m_offsets.begin(), file.m_offsets.end()));
    EXPECT_LT(file.m_offsets[file.m_offsets.size() - 2], 100u + 16u + 5u);
}

TEST(MailboxFileScan, EntriesBeyondFourGigabytesAreExact) {
    // A sparse file: the holes cost no disk.
    const std::string path = ScratchFolder() + "/sparse.mbox";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const uint64_t first = (uint64_t{1} << 32) + 12345;
    const uint64_t second = (uint64_t{5} << 30) + 7;
    const uint64_t length = second + 100;
    const char kLine[] = "\nFrom x\n";
    ASSERT_EQ(::pwrite(fd, "From a\n", 7, 0), 7);
    ASSERT_EQ(::pwrite(fd, kLine, 8, static_cast<off_t>(first)), 8);
    ASSERT_EQ(::pwrite(fd, "\r\nFrom y", 8, static_cast<off_t>(second - 1)), 8);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ::close(fd);

    // Keeps the last two steps only: there are 54 million of them.
    struct LastSteps : ProgressSink {
        uint64_t previous = 0, last = 0, count = 0;
        void ProgressReset(uint64_t, uint64_t) override {}
        void ProgressStep(uint64_t value) override {
            previous = last;
            last = value;
            ++count;
        }
    } sink;
    MailboxFile file;
    file.m_hOwner = &sink;
    ASSERT_TRUE(file.Open(U16(path)));
    EXPECT_EQ(file.Length(), length);
    ASSERT_TRUE(file.ScanFromLines());
    EXPECT_EQ(file.m_offsets, (std::vector<uint64_t>{0, first, second, length}));
    EXPECT_EQ(file.ReadRange(first, first + 7), "\nFrom x");
    // Progress stays in range with 64-bit arithmetic; the last step before 1000:
    EXPECT_EQ(sink.count, 2 + (length + 99) / 100);
    EXPECT_EQ(sink.last, 1000u);
    EXPECT_EQ(sink.previous, (length - 1) / 100 * 100 * 1000 / length);
    ::unlink(path.c_str());
}

TEST(MailboxFileScan, HolesOfASparseFileScanLikeWrittenZeros) {
    // Lines right at the 1 MiB read edges and at hole edges; the small
    // fallback buffer reads every byte, the large one skips the holes.
    const std::string path = ScratchFolder() + "/holes.mbox";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const uint64_t mib = uint64_t{1} << 20;
    for (uint64_t at : {mib - 3, 2 * mib - 1, 2 * mib + 4096 - 6, 3 * mib + 5}) {
        ASSERT_EQ(::pwrite(fd, "\nFrom x", 7, static_cast<off_t>(at)), 7);
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(4 * mib + 3)), 0);
    ::close(fd);
    MailboxFile large;
    MailboxFile small;
    small.ForceScanFallback(true);
    const auto expected = std::vector<uint64_t>{0, mib - 3, 2 * mib - 1, 2 * mib + 4096 - 6, 3 * mib + 5, 4 * mib + 3};
    EXPECT_EQ(ScanFile(large, path, false), expected);
    EXPECT_EQ(ScanFile(small, path, false), expected);
}

}  // namespace
}  // namespace tallow::test
