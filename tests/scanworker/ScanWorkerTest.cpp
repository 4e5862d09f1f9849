/*
 * Runs ScanWorker against RecordingHost, which plays the frame. The host hands out the selected
 * paths, keeps the MailboxFile objects the worker registers, and records tree nodes, output lines
 * and info boxes. A node's id is its insertion index plus one, and 0 is the roots' parent, so
 * tests rebuild the tree with ChildrenOf. Stops are injected by clearing the running flag and the
 * current file's run flag, from a progress step, a node insertion or another thread.
 */
#include "scan/MailboxFile.h"
#include "scan/ProgressSink.h"
#include "scan/ScanWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using tallow::MailboxFile;
using tallow::ScanWorkerHost;

namespace {

// Widens each byte to one UTF-16 unit, which is exact only for ASCII paths such as the test
// folders.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Every message starts with a 'From ' line, at the start of the text or after an LF, so n messages
// give n+1 table entries.
std::string Messages(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "From sender@example.com Mon Jan  1 00:00:00 2024\nSubject: message " + std::to_string(i) +
                "\n\nbody line\n\n";
    return text;
}

struct TreeNode {
    ScanWorkerHost::Node parent;
    std::u16string text;
    int image;
    std::uint32_t data = 0;
    bool checked = false;
    bool expanded = false;
};

struct Entry {
    std::unique_ptr<MailboxFile> file;
    std::u16string path;
    bool isImm;
    bool hasAttachmentsDir;
};

// Stands in for the frame: records what the worker does. Every method takes
// the lock so that a test can stop the worker from another thread.
class RecordingHost : public ScanWorkerHost, public tallow::ProgressSink {
  public:
    std::vector<std::u16string> selected;
    std::atomic<bool> running{true};
    std::vector<TreeNode> nodes;  // node id = index + 1
    std::vector<Entry> entries;
    std::vector<std::u16string> lines;
    std::vector<std::u16string> boxes;
    std::u16string currentFile;
    int mailboxCount = 0;
    // The most recently registered file; Stop clears its run flag.
    MailboxFile* current = nullptr;
    bool progressHidden = false;
    // Stop when the scan of this file (0-based) passes this per-mille value.
    int stopInFile = -1;
    uint64_t stopAtPerMille = 0;
    size_t scanBufferSize = 0;  // small buffers let a Stop land mid-file
    size_t stopAtNode = 0;      // Stop as this node (1-based) is inserted
    std::mutex lock;

    bool IsProcessRunning() override { return running.load(); }
    void ClearProcessRunning() override { running = false; }
    size_t SelectedFileCount() override {
        std::lock_guard g(lock);
        return selected.size();
    }
    std::u16string SelectedFile(size_t i) override {
        std::lock_guard g(lock);
        return selected.at(i);
    }
    void ClearSelectedFiles() override {
        std::lock_guard g(lock);
        selected.clear();
    }
    void SetCurrentFile(const std::u16string& p) override {
        std::lock_guard g(lock);
        currentFile = p;
    }
    int NextMailboxNumber() override {
        std::lock_guard g(lock);
        return ++mailboxCount;
    }
    // Applies the buffer size before handing the file back, so the worker's scan of it uses that
    // size. current is set under the lock, so the polling thread sees it only once the entry
    // exists.
    MailboxFile* RegisterMailbox(std::unique_ptr<MailboxFile> f, const std::u16string& p, bool imm, bool dir) override {
        std::lock_guard g(lock);
        current = f.get();
        if (scanBufferSize) current->SetScanBufferSize(scanBufferSize);
        entries.push_back({std::move(f), p, imm, dir});
        return current;
    }
    tallow::ProgressSink* Progress() override { return this; }
    ScanWorkerHost::Node InsertNode(ScanWorkerHost::Node parent, const std::u16string& text, int image) override {
        std::lock_guard g(lock);
        nodes.push_back({parent, text, image});
        // Stop is called while the lock is held; Stop takes no lock itself, so this cannot
        // deadlock.
        if (nodes.size() == stopAtNode) Stop();
        // The size after the push is the new node's id.
        return nodes.size();
    }
    void SetNodeData(ScanWorkerHost::Node n, std::uint32_t d) override {
        std::lock_guard g(lock);
        nodes.at(n - 1).data = d;
    }
    void SetNodeCheck(ScanWorkerHost::Node n, bool c) override {
        std::lock_guard g(lock);
        nodes.at(n - 1).checked = c;
    }
    void ExpandNode(ScanWorkerHost::Node n) override {
        std::lock_guard g(lock);
        nodes.at(n - 1).expanded = true;
    }
    void AddOutputLine(const std::u16string& line) override {
        std::lock_guard g(lock);
        lines.push_back(line);
    }
    void HideProgress() override { progressHidden = true; }
    void ShowInfoBox(const std::u16string& text) override {
        std::lock_guard g(lock);
        boxes.push_back(text);
    }

    void ProgressReset(uint64_t, uint64_t) override {}
    void ProgressStep(uint64_t perMille) override {
        // mailboxCount counts files numbered so far, so file k (0-based) is being scanned when it
        // equals k+1. With stopInFile 1 and 500, the stop comes once the second file reaches half
        // way.
        if (stopInFile >= 0 && mailboxCount == stopInFile + 1 && perMille >= stopAtPerMille) Stop();
    }
    // What the Stop command does.
    void Stop() {
        // The running flag keeps later files from starting, and m_bRun ends the scan of the file
        // in hand, as the stop tests observe.
        running = false;
        if (current) current->m_bRun = 0;
    }
};

class ScanWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests apart; any leftover
        // folder of the same name is removed first.
        dir = fs::temp_directory_path() / ("scanworker-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::u16string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return U(p.string());
    }

    // Keeps insertion order, so parent 0 yields the roots in the order the files were opened.
    std::vector<TreeNode> ChildrenOf(const RecordingHost& host, ScanWorkerHost::Node parent) {
        std::vector<TreeNode> out;
        for (const TreeNode& n : host.nodes)
            if (n.parent == parent) out.push_back(n);
        return out;
    }

    fs::path dir;
};

TEST_F(ScanWorkerTest, TwoFilesGiveTwoRootsWithCountNodesAndNumbers) {
    RecordingHost host;
    const auto first = Write("first.mbox", Messages(3));
    const auto second = Write("second.mbox", Messages(1));
    host.selected = {first, second};

    EXPECT_EQ(tallow::ScanWorker(host), 1u);

    // Each file gives a root and one count node: two files, four nodes.
    ASSERT_EQ(host.nodes.size(), 4u);
    // Roots in opening order, each with its count node, both numbered alike.
    const auto roots = ChildrenOf(host, 0);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].text, first);
    EXPECT_EQ(roots[1].text, second);
    // Node 1 is the first root and node 3 the second, since each root is followed directly by its
    // own count node.
    const auto firstChildren = ChildrenOf(host, 1);
    ASSERT_EQ(firstChildren.size(), 1u);
    EXPECT_EQ(firstChildren[0].text, u"first.mbox(3)");
    EXPECT_EQ(ChildrenOf(host, 3).at(0).text, u"second.mbox(1)");
    for (const TreeNode& n : host.nodes) EXPECT_TRUE(n.checked);
    // A root and its count node share the number NextMailboxNumber handed out: 1 for the first
    // file, 2 for the second.
    EXPECT_EQ(host.nodes[0].data, 1u);
    EXPECT_EQ(host.nodes[1].data, 1u);
    EXPECT_EQ(host.nodes[2].data, 2u);
    EXPECT_EQ(host.nodes[3].data, 2u);
    EXPECT_EQ(host.nodes[0].image, tallow::kImagePlainFolder);
    EXPECT_EQ(host.nodes[1].image, tallow::kImageFolderWithEnvelope);
    EXPECT_TRUE(host.nodes[0].expanded);

    const std::vector<std::u16string> expectedLines = {
        u"Processing File: " + first, u"Total number of emails found: (3)", u"Processing File: " + second,
        u"Total number of emails found: (1)", tallow::kScanCompletedText};
    EXPECT_EQ(host.lines, expectedLines);
    EXPECT_EQ(host.boxes, std::vector<std::u16string>{tallow::kScanCompletedText});
    EXPECT_TRUE(host.selected.empty());
    EXPECT_TRUE(host.progressHidden);
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.currentFile, second);
    ASSERT_EQ(host.entries.size(), 2u);
    // Three messages give four entries: three message starts and the final length.
    EXPECT_EQ(host.entries[0].file->m_offsets.size(), 4u);
}

TEST_F(ScanWorkerTest, ImmDetectionAndAttachmentsFolder) {
    // The suffix test is case-sensitive; the folder only matters for ".imm".
    fs::create_directories(dir / "withdir" / "Attachments");
    fs::create_directories(dir / "nodir");
    struct Case {
        std::string name;
        bool isImm;
        bool hasDir;
    } cases[] = {
        {"withdir/Inbox.imm", true, true},
        {"nodir/Inbox.imm", true, false},
        {"withdir/INBOX.IMM", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.selected = {Write(c.name, Messages(2))};
        tallow::ScanWorker(host);
        ASSERT_EQ(host.entries.size(), 1u);
        EXPECT_EQ(host.entries[0].isImm, c.isImm);
        EXPECT_EQ(host.entries[0].hasAttachmentsDir, c.hasDir);
        // Only imm files get an attachments folder path, and they get it even when the folder is
        // missing on disk.
        EXPECT_EQ(host.entries[0].file->m_strAttachmentsFolder.empty(), !c.isImm);
        if (!c.isImm) {
            // The upper-case suffix is scanned as mbox, and its count node keeps the name as
            // written.
            EXPECT_EQ(ChildrenOf(host, 1).at(0).text, u"INBOX.IMM(2)");
        }
    }
}

TEST_F(ScanWorkerTest, MissingAndEmptyFiles) {
    RecordingHost host;
    const auto missing = U((dir / "gone.mbox").string());
    const auto empty = Write("empty.mbox", "");
    const auto folder = U(dir.string());  // a folder is not a mailbox
    host.selected = {missing, empty, folder};
    tallow::ScanWorker(host);

    // The missing file and the folder keep a bare root and an entry; no lines.
    ASSERT_EQ(host.entries.size(), 3u);
    // The missing file never opened, so its table is empty and its root has no count node.
    EXPECT_TRUE(host.entries[0].file->m_offsets.empty());
    EXPECT_TRUE(ChildrenOf(host, 1).empty());
    // Nodes are: the missing file's root, the empty file's root and count node, and the folder's
    // root.
    ASSERT_EQ(host.nodes.size(), 4u);
    EXPECT_EQ(host.nodes[2].text, u"empty.mbox(0)");
    EXPECT_EQ(host.nodes[2].parent, 2u);
    const std::vector<std::u16string> expectedLines = {
        u"Processing File: " + empty, u"Total number of emails found: (0)", tallow::kScanCompletedText};
    EXPECT_EQ(host.lines, expectedLines);
    EXPECT_EQ(host.nodes[3].text, folder);
}

TEST_F(ScanWorkerTest, EmptySelectionRunsOnlyTheCompletion) {
    RecordingHost host;
    tallow::ScanWorker(host);
    EXPECT_TRUE(host.nodes.empty());
    EXPECT_EQ(host.lines, std::vector<std::u16string>{tallow::kScanCompletedText});
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_FALSE(host.running);
}

TEST_F(ScanWorkerTest, StopDuringSecondOfThreeFiles) {
    RecordingHost host;
    host.selected = {Write("a.mbox", Messages(5)), Write("b.mbox", Messages(400)), Write("c.mbox", Messages(5))};
    host.stopInFile = 1;
    // 256-byte buffers give the 400-message file many progress steps, so the stop lands partway
    // through it and the count falls strictly between 0 and 400.
    host.stopAtPerMille = 500;
    host.scanBufferSize = 256;
    tallow::ScanWorker(host);

    // The second keeps its count node with the partial count; the third never starts.
    ASSERT_EQ(host.nodes.size(), 4u);
    const std::u16string partial = host.nodes[3].text;
    ASSERT_EQ(partial.rfind(u"b.mbox(", 0), 0u) << std::string(partial.begin(), partial.end());
    // Skips the 7 characters of 'b.mbox(' and the closing parenthesis to read the partial count.
    const int count = std::stoi(std::string(partial.begin() + 7, partial.end() - 1));
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 400);
    EXPECT_EQ(host.entries.size(), 2u);
    // The first file's count is whole, the second's says it stopped short,
    // and the scan ends saying it was stopped.
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), tallow::TotalEmailsFoundLine(5)), host.lines.end());
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), tallow::StoppedEmailsFoundLine(count)), host.lines.end());
    EXPECT_EQ(host.lines.back(), tallow::kScanStoppedText);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], tallow::kScanStoppedText);
    EXPECT_TRUE(host.selected.empty());
}

// Stop between the busy-flag test and the moment the file becomes current:
// the file in hand still ends at once instead of being read to the end.
TEST_F(ScanWorkerTest, StopBeforeTheFileIsCurrentEndsItsScanAtOnce) {
    RecordingHost host;
    host.selected = {Write("a.mbox", Messages(2)), Write("b.mbox", Messages(400)), Write("c.mbox", Messages(2))};
    host.stopAtNode = 3;  // b's root node
    tallow::ScanWorker(host);
    ASSERT_EQ(host.nodes.size(), 4u);
    const std::u16string text = host.nodes[3].text;
    ASSERT_EQ(text.rfind(u"b.mbox(", 0), 0u);
    // The count node still appears, but with fewer than 400 messages, so b was not read to its
    // end.
    EXPECT_NE(text, u"b.mbox(400)");
    EXPECT_EQ(host.entries.size(), 2u);
    EXPECT_EQ(host.boxes.size(), 1u);
}

// The worker on its own thread, stopped from another one as the UI would.
TEST_F(ScanWorkerTest, StopFromAnotherThreadEndsTheScan) {
    RecordingHost host;
    // Two 20,000-message files keep the worker busy. Either may be the one the Stop catches, and
    // the checks below allow both.
    std::string big = Messages(20000);
    host.selected = {Write("big1.mbox", big), Write("big2.mbox", big)};
    std::thread worker([&] { tallow::ScanWorker(host); });
    // Waits until the worker has registered a file, reading current under the same lock
    // RegisterMailbox sets it under.
    for (;;) {
        {
            std::lock_guard g(host.lock);
            if (host.current) break;
        }
        std::this_thread::yield();
    }
    {
        std::lock_guard g(host.lock);
        // Stop runs under the lock so that current cannot change between reading it and clearing
        // its run flag.
        host.Stop();
    }
    worker.join();
    // Whichever file the Stop caught, nothing runs after it but the completion.
    EXPECT_LE(host.entries.size(), 2u);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_FALSE(host.running);
}

}  // namespace
