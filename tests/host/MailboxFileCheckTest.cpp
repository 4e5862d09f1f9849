// Paths given to open: readable regular files pass, everything else is named
// with its reason before a scan could turn it into an empty mailbox.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/MailboxFileCheck.h"

namespace tallow {
namespace {

namespace fs = std::filesystem;

TEST(MailboxFileCheck, ReasonsForEachKindOfPath) {
    const fs::path dir = fs::temp_directory_path() / ("mailbox-check-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ok.mbox") << "From a\n\n";
    std::ofstream(dir / "empty.mbox");
    std::ofstream(dir / "locked.mbox") << "From a\n\n";
    ::chmod((dir / "locked.mbox").c_str(), 0);
    ::mkfifo((dir / "pipe").c_str(), 0600);

    const struct {
        fs::path path;
        std::string reason;
    } cases[] = {
        {dir / "ok.mbox", ""},
        {dir / "empty.mbox", ""},  // an empty mailbox is still a mailbox
        {dir / "missing.mbox", "no such file"},
        {dir / "ok.mbox" / "below", "no such file"},
        {dir, "it is a folder, not a file"},
        {dir / "pipe", "not a regular file"},  // never opened: a FIFO would block the open
        {"/dev/null", "not a regular file"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnreadableMailboxReason(c.path.string()), c.reason) << c.path;
    // Root reads whatever the bits say.
    EXPECT_EQ(UnreadableMailboxReason((dir / "locked.mbox").string()), ::geteuid() == 0 ? "" : "permission denied");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tallow
