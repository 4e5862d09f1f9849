// tallow-mbox list: --jobs, and messages too large for the memory there is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RunCommand.h"

namespace tallow::test {
namespace {

const std::string kData = std::string(TALLOW_TEST_DATA) + "/presentation/";

TEST(ListJobs, EveryThreadCountPrintsTheSameLines) {
    for (const std::string name : {"sample.mbox", "crlf.mbox", "sample.imm"}) {
        const CommandResult one = RunTallowMbox({"list", "--jobs", "1", kData + name});
        ASSERT_EQ(one.status, 0) << name;
        for (const std::string jobs : {"2", "3", "16", "64"}) {
            const CommandResult many = RunTallowMbox({"list", "--jobs", jobs, kData + name});
            EXPECT_EQ(many.status, 0) << name << " " << jobs;
            EXPECT_EQ(many.lines, one.lines) << name << " " << jobs;
        }
        EXPECT_EQ(RunTallowMbox({"list", kData + name}).lines, one.lines) << name;
    }
}

// One thread lists each message from the scan's buffer as the scan passes
// it. Messages that straddle the scan's 1 MiB reads, span several of them or
// exceed the 4 MiB of a shared window take the file instead: every kind
// must give the rows the threads give.
TEST(ListJobs, RowsFromTheScansBytesAreTheRowsOfTheFile) {
    std::string mailbox;
    int n = 0;
    for (const size_t bodyBytes : {100u, 300000u, 700000u, 1500000u, 50u, 5000000u, 999000u, 10u, 2500000u}) {
        const std::string subject = "=?utf-8?q?M=C3=A9ssage_" + std::to_string(n++) + "?=";
        mailbox +=
            "From a@b Mon Jan  1 00:00:00 2024\nFrom: A <a@b>\nTo: B <b@c>\nSubject: " + subject +
            "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"x\"\n\n--x\n"
            "Content-Type: text/plain\n\nHello\n--x\nContent-Type: application/octet-stream; name=\"f.bin\"\n\n" +
            std::string(bodyBytes, 'z') + "\n--x--\n\n";
    }
    mailbox += "From a@b Mon Jan  1 00:00:00 2024\nSubject: last, no final line break";
    const std::string path = WriteCliFile("straddling.mbox", mailbox);
    const CommandResult one = RunTallowMbox({"list", "--jobs", "1", path});
    const CommandResult two = RunTallowMbox({"list", "--jobs", "2", path});
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(one.lines.size(), 10u);
    EXPECT_EQ(one.lines, two.lines);
}

TEST(ListJobs, ANumberBelowOneIsAUsageError) {
    for (const std::string jobs : {"0", "-2", "many"})
        EXPECT_EQ(RunTallowMbox({"list", "--jobs", jobs, kData + "sample.mbox"}).status, 2) << jobs;
}

// A mailbox of `count` multipart messages with bare LF line ends, each with
// an attachment of about `size` bytes of zeros (a sparse file: no disk space used).
std::string HugeMailbox(const std::string& name, uint64_t size, int count = 1) {
    const std::string path = WriteCliFile(name, "");
    for (int m = 0; m < count; ++m) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            << (m ? "\n" : "") << "From a@b Mon Jan  6 09:15:00 2025\nFrom: a@b\nSubject: huge\n"
            << "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nhi\n"
            << "--b\nContent-Type: application/octet-stream\n\n";
        std::filesystem::resize_file(path, std::filesystem::file_size(path) + size);
        std::ofstream(path, std::ios::binary | std::ios::app) << "\n--b--\n";
    }
    return path;
}

// Runs `tallow-mbox list ARGS` with its address space limited to `limitMb`.
CommandResult ListWithMemoryLimit(const std::string& args, unsigned limitMb) {
    const std::string base = CliScratchFolder() + "/limited";
    const std::string command = "ulimit -v " + std::to_string(limitMb * 1024) + "; exec '" + TALLOW_MBOX + "' list " +
                                args + " >'" + base + ".out' 2>'" + base + ".err' </dev/null";
    const int raw = std::system(command.c_str());
    CommandResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    for (const char* ext : {".out", ".err"}) {
        std::ifstream in(base + ext);
        for (std::string line; std::getline(in, line);) (ext[1] == 'o' ? result.lines : result.errors).push_back(line);
    }
    return result;
}

TEST(ListHugeMessage, NeedsItsOwnSizeAndNeverAborts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#endif
    // 600 MB of address space: a 256 MB message fits once (the line ends are
    // rewritten in place), not twice; a 1 GB one does not fit at all and
    // gives an error line, not an abort.
    const CommandResult fits = ListWithMemoryLimit("'" + HugeMailbox("fits.mbox", uint64_t{256} << 20) + "'", 600);
    EXPECT_EQ(fits.status, 0);
    ASSERT_EQ(fits.lines.size(), 1u);
    EXPECT_NE(fits.lines[0].find("\"subject\": \"huge\""), std::string::npos) << fits.lines[0];
    EXPECT_TRUE(fits.errors.empty());

    // Two lister threads never hold two large messages at once.
    const std::string two = HugeMailbox("two.mbox", uint64_t{256} << 20, 2);
    const CommandResult both = ListWithMemoryLimit("--jobs 2 '" + two + "'", 600);
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.lines.size(), 2u);
    EXPECT_TRUE(both.errors.empty());

    const std::string tooLarge = HugeMailbox("too-large.mbox", uint64_t{1} << 30);
    const CommandResult refused = ListWithMemoryLimit("'" + tooLarge + "'", 600);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.lines.empty());
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_NE(refused.errors[0].find(tooLarge), std::string::npos) << refused.errors[0];
}

}  // namespace
}  // namespace tallow::test
