/*
 * Tests WriteFileAtomically, which returns an empty string on success and an error text otherwise.
 * A successful write replaces the contents, keeps the target's permission bits and gives new files
 * the umask default. It writes through chains of symbolic links, including dangling ones, and
 * leaves the links in place, but fails on a link cycle. A write cut short, or a target that is a
 * folder, a FIFO, a missing folder or an empty path, leaves the old file whole and no extra
 * entries behind. SaveSnapshot's error names the path and the system's reason, and a link owned by
 * another user is refused with kForeignLinkReason.
 */
#include "snapshot/AtomicFileWrite.h"
#include "snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "SnapshotTestFiles.h"

using namespace tallow::snapshot;
using snapshot_test::ReadFile;
using snapshot_test::ScratchFolder;
using snapshot_test::WriteFile;

namespace {

// Masks with 07777, so setuid, setgid and sticky bits are compared along with read, write and
// execute.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Counting the folder's entries shows whether a temporary file was left behind.
size_t EntriesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

}  // namespace

TEST(AtomicFileWrite, ReplacesTheContentsAndKeepsThePermissions) {
    ScratchFolder dir;
    const std::string target = dir.Path("s.MBOX2PSTKVR");
    WriteFile(target, "old contents that are longer than the new ones");
    // 0640 differs from a typical default, so keeping it shows the permissions were carried over.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    EXPECT_EQ(WriteFileAtomically(target, "new"), "");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);  // no temporary file left behind
}

TEST(AtomicFileWrite, NewFileGetsTheUmaskDefault) {
    ScratchFolder dir;
    // With the usual base of 0666, a umask of 027 gives 0666 & ~027 = 0640.
    const mode_t old = ::umask(027);
    EXPECT_EQ(WriteFileAtomically(dir.Path("new"), "x"), "");
    ::umask(old);
    EXPECT_EQ(ModeOf(dir.Path("new")), 0640u);
}

TEST(AtomicFileWrite, WritesThroughSymbolicLinksAndKeepsThem) {
    ScratchFolder dir;
    ASSERT_EQ(::mkdir(dir.Path("real").c_str(), 0700), 0);
    WriteFile(dir.Path("real/target"), "old");
    // A relative link to a relative link, and a link whose target is missing yet.
    ASSERT_EQ(::symlink("real/target", dir.Path("hop").c_str()), 0);
    ASSERT_EQ(::symlink("hop", dir.Path("link").c_str()), 0);
    // The dangling link is absolute and points at a file that does not exist yet. Writing through
    // it must create that file.
    ASSERT_EQ(::symlink(dir.Path("real/fresh").c_str(), dir.Path("dangling").c_str()), 0);

    EXPECT_EQ(WriteFileAtomically(dir.Path("link"), "new"), "");
    EXPECT_EQ(ReadFile(dir.Path("real/target")), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("hop")));

    EXPECT_EQ(WriteFileAtomically(dir.Path("dangling"), "fresh"), "");
    EXPECT_EQ(ReadFile(dir.Path("real/fresh")), "fresh");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling")));

    // A link cycle resolves to nothing writable and fails instead of looping.
    ASSERT_EQ(::symlink("loop-b", dir.Path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.Path("loop-b").c_str()), 0);
    EXPECT_NE(WriteFileAtomically(dir.Path("loop-a"), "x"), "");
}

TEST(AtomicFileWrite, AFailedWriteLeavesThePreviousFileWhole) {
    ScratchFolder dir;
    const std::string target = dir.Path("s.MBOX2PSTKVR");
    const std::string previous(100, 'p');
    WriteFile(target, previous);

    // A file size limit makes the write fail half-way, like a full disk.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes against a 4096-byte limit fails well after the write has started.
    const std::string error = WriteFileAtomically(target, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(error, "");
    EXPECT_EQ(ReadFile(target), previous);
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);
}

TEST(AtomicFileWrite, RefusesTargetsItCannotReplaceSafely) {
    ScratchFolder dir;
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // The missing folder fails because nothing can be written in a folder that does not exist.
    for (const char* name : {"folder", "fifo", "no-such-folder/s.MBOX2PSTKVR"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(WriteFileAtomically(dir.Path(name), "x"), "");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Path("fifo")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder")));
    // Only the folder and the FIFO remain, untouched, with no temporary files.
    EXPECT_EQ(EntriesIn(dir.Root()), 2u);
    EXPECT_NE(WriteFileAtomically("", "x"), "");
}

TEST(AtomicFileWrite, AFailedSnapshotSaveSaysWhereAndWhy) {
    ScratchFolder dir;
    const std::u16string path = dir.Path16("no-such-folder/s.MBOX2PSTKVR");
    // The snapshot has empty contents, so only the missing folder can make it fail.
    const SnapshotSaveResult result = SaveSnapshot(path, {});
    EXPECT_FALSE(result.bSaved);
    EXPECT_NE(result.strError.find(path), std::u16string::npos);
    EXPECT_NE(result.strError.find(u"No such file or directory"), std::u16string::npos);
}

TEST(AtomicFileWrite, AnotherUsersLinkIsNeverFollowed) {
    // Only root can give a link to another user.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    ScratchFolder dir;
    const std::string target = dir.Path("root-only");
    WriteFile(target, "precious");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // Directly, and as the second link of a chain that starts with our own.
    ASSERT_EQ(::symlink(target.c_str(), dir.Path("planted").c_str()), 0);
    // This changes the owner of the link itself, not of its target.
    ASSERT_EQ(::lchown(dir.Path("planted").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::symlink(dir.Path("planted").c_str(), dir.Path("ours").c_str()), 0);
    for (const char* name : {"planted", "ours"}) {
        SCOPED_TRACE(name);
        // The foreign link is refused whether it is named directly or reached through a link this
        // user owns.
        EXPECT_EQ(WriteFileAtomically(dir.Path(name), "new"), kForeignLinkReason);
        EXPECT_EQ(ReadFile(target), "precious");
    }
    struct stat link {};
    ASSERT_EQ(::lstat(dir.Path("planted").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    // The three entries are the target and the two links.
    EXPECT_EQ(EntriesIn(dir.Root()), 3u);  // no temporary file left behind
}
