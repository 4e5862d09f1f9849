/*
 * Drives SaveSnapshot and LoadSnapshot against real files in a per-test scratch folder.
 * ScannedEntry opens and scans a mailbox, optionally cutting the scan short, and the round-trip
 * test saves those entries, reloads them and compares tables, open state and flags. Other tests
 * write hand-built records with EncodeSnapshot. They check that loading takes the flags from the
 * path and the disk, keeps tables of mailboxes it cannot open, and keeps reads inside each
 * mailbox. They also check that truncated or non-regular snapshot files are reported, and that a
 * save never writes over one of the mailboxes.
 */
#include "snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SnapshotTestFiles.h"
#include "scan/PathText.h"

using namespace tallow;
using namespace tallow::snapshot;
using snapshot_test::ReadFile;
using snapshot_test::ScratchFolder;
using snapshot_test::WriteFile;

namespace {

// Each message starts with a From line, so a full scan records one start per message plus the file
// length: four entries for these three messages.
const std::string kThreeMessages =
    "From a@x Mon Jan  1 00:00:00 2024\nSubject: one\n\nbody one\n"
    "From b@x Mon Jan  1 00:00:00 2024\nSubject: two\n\nbody two\n"
    "From c@x Mon Jan  1 00:00:00 2024\nSubject: three\n\nbody three\n";

// Clears the run flag once the scan has passed the first hundred bytes, the
// way the Stop command does from the UI thread.
class StopAfterFirstStep : public ProgressSink {
  public:
    explicit StopAfterFirstStep(MailboxFile& file) : m_file(file) {}
    void ProgressReset(uint64_t, uint64_t) override {}
    void ProgressStep(uint64_t perMille) override {
        // Steps of 0 and 1000 are ignored, so only a step reported part-way through the scan
        // clears the flag.
        if (perMille > 0 && perMille < 1000) m_file.m_bRun = 0;
    }

  private:
    // Held by reference, so the sink must not outlive the MailboxFile it stops.
    MailboxFile& m_file;
};

// Builds an entry the way a scan would: the imm flag comes from the path, and for imm paths so do
// the attachments folder and whether it exists on disk. With stop set, the scan ends early and
// leaves a table without its final file-length entry.
MailboxEntry ScannedEntry(const std::u16string& path, bool stop = false) {
    MailboxEntry entry;
    entry.strPath = path;
    entry.pFile = std::make_unique<MailboxFile>();
    entry.bIsImm = IsImmPath(path);
    if (entry.bIsImm) {
        entry.pFile->m_strAttachmentsFolder = AttachmentsFolderOf(path);
        entry.bHasAttachmentsDir = FolderExists(entry.pFile->m_strAttachmentsFolder);
    }
    StopAfterFirstStep stopper(*entry.pFile);
    if (stop) {
        // The stopper is the progress owner only for this call. The tiny buffer splits the scan
        // into many reads, so a mid-scan step arrives and the flag is cleared before the end of
        // the file.
        entry.pFile->m_hOwner = &stopper;
        entry.pFile->SetScanBufferSize(16);  // the flag is seen between reads
    }
    // Imm paths go through ScanMimeVersion and others through ScanFromLines. If Open fails, no
    // scan runs and the table stays as the new MailboxFile left it.
    if (entry.pFile->Open(path)) entry.bIsImm ? entry.pFile->ScanMimeVersion(path) : entry.pFile->ScanFromLines();
    // The stopper is a local of this function, so the owner pointer is cleared rather than
    // returned pointing at a destroyed object.
    entry.pFile->m_hOwner = nullptr;
    return entry;
}

class SnapshotFileTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, removed with everything in it when the fixture is destroyed.
    ScratchFolder dir;
};

}  // namespace

TEST_F(SnapshotFileTest, RoundTripsScannedMailboxesExactly) {
    WriteFile(dir.Path("three.mbox"), kThreeMessages);
    WriteFile(dir.Path("empty.mbox"), "");
    WriteFile(dir.Path("stopped.mbox"), kThreeMessages);
    std::vector<MailboxEntry> entries;
    entries.push_back(ScannedEntry(dir.Path16("three.mbox")));
    entries.push_back(ScannedEntry(dir.Path16("empty.mbox")));
    entries.push_back(ScannedEntry(dir.Path16("stopped.mbox"), /*stop=*/true));
    // Three messages give four entries; the empty mailbox gives the single entry 0.
    ASSERT_EQ(entries[0].pFile->m_offsets.size(), 4u);
    ASSERT_EQ(entries[1].pFile->m_offsets, std::vector<uint64_t>{0});
    // The stopped scan's table lacks its final entry (the file length).
    ASSERT_FALSE(entries[2].pFile->m_offsets.empty());
    ASSERT_NE(entries[2].pFile->m_offsets.back(), kThreeMessages.size());

    const std::u16string snapshot = dir.Path16("s.MBOX2PSTKVR");
    ASSERT_TRUE(SaveSnapshot(snapshot, entries).bSaved);
    const std::string saved = ReadFile(dir.Path("s.MBOX2PSTKVR"));
    // The file on disk is exactly the encoding of the entries, with nothing added before or after
    // it.
    EXPECT_EQ(saved, EncodeMailboxes(entries));

    SnapshotLoadResult loaded = LoadSnapshot(snapshot);
    ASSERT_EQ(loaded.status, SnapshotLoadStatus::Loaded) << std::string(loaded.strError.begin(), loaded.strError.end());
    EXPECT_TRUE(loaded.strError.empty());
    ASSERT_EQ(loaded.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.entries[i].strPath, entries[i].strPath);
        EXPECT_EQ(loaded.entries[i].pFile->m_offsets, entries[i].pFile->m_offsets);
        // Loading reopens each mailbox at its stored path. bIsImm is false because none of these
        // paths is an imm path.
        EXPECT_TRUE(loaded.entries[i].pFile->IsOpen());
        EXPECT_FALSE(loaded.entries[i].bIsImm);
    }
    // Four entries give 3 messages and the lone 0 gives none, one fewer than the table size in
    // both cases.
    EXPECT_EQ(MessageCount(loaded.entries[0].pFile->m_offsets), 3u);
    EXPECT_EQ(MessageCount(loaded.entries[1].pFile->m_offsets), 0u);
    // Reading through the loaded table must give the same bytes as reading through the scanned
    // one.
    EXPECT_EQ(loaded.entries[0].pFile->ReadMessage(1), entries[0].pFile->ReadMessage(1));

    // Saving what was loaded gives the same bytes again.
    ASSERT_TRUE(SaveSnapshot(dir.Path16("again.MBOX2PSTKVR"), loaded.entries).bSaved);
    EXPECT_EQ(ReadFile(dir.Path("again.MBOX2PSTKVR")), saved);
}

// The stored flag bytes are written opposite to the truth, so any entry that matched them would
// show the loader trusting the file.
TEST_F(SnapshotFileTest, FlagsComeFromThePathAndTheDiskNotFromTheFile) {
    WriteFile(dir.Path("kept.imm"), "MIME-Version: 1.0\r\n\r\nx");
    WriteFile(dir.Path("IMM.IMM"), "");
    ASSERT_EQ(::mkdir(dir.Path("Attachments").c_str(), 0700), 0);
    // Flag bytes that contradict the path and the disk.
    const std::vector<SnapshotRecord> records = {
        {dir.Path16("kept.imm"), false, false, {0, 23}},
        {dir.Path16("IMM.IMM"), true, true, {0}},
    };
    WriteFile(dir.Path("s.MBOX2PSTKVR"), EncodeSnapshot(records));

    SnapshotLoadResult first = LoadSnapshot(dir.Path16("s.MBOX2PSTKVR"));
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_TRUE(first.entries[0].bIsImm);
    EXPECT_TRUE(first.entries[0].bHasAttachmentsDir);
    // The folder for kept.imm is the Attachments folder beside it, with a trailing slash.
    EXPECT_EQ(first.entries[0].pFile->m_strAttachmentsFolder, dir.Path16("Attachments/"));
    EXPECT_FALSE(first.entries[1].bIsImm);  // the test is case-sensitive
    EXPECT_FALSE(first.entries[1].bHasAttachmentsDir);
    EXPECT_TRUE(first.entries[1].pFile->m_strAttachmentsFolder.empty());

    // The Attachments folder removed after the save: the flag follows the disk.
    ASSERT_TRUE(SaveSnapshot(dir.Path16("s.MBOX2PSTKVR"), first.entries).bSaved);
    // The save above ran while the folder existed, so a reload that reports no folder shows the
    // flag is looked up again on each load.
    ASSERT_EQ(::rmdir(dir.Path("Attachments").c_str()), 0);
    SnapshotLoadResult second = LoadSnapshot(dir.Path16("s.MBOX2PSTKVR"));
    ASSERT_EQ(second.entries.size(), 2u);
    EXPECT_TRUE(second.entries[0].bIsImm);
    EXPECT_FALSE(second.entries[0].bHasAttachmentsDir);
}

TEST_F(SnapshotFileTest, MailboxesThatCannotBeOpenedKeepTheirTablesButReadNothing) {
    WriteFile(dir.Path("a.mbox"), kThreeMessages);
    std::vector<MailboxEntry> entries;
    entries.push_back(ScannedEntry(dir.Path16("a.mbox")));
    const std::vector<uint64_t> table = entries[0].pFile->m_offsets;
    // A record with an empty path, so loading has no file to open for it.
    std::vector<SnapshotRecord> records = {{u"", false, false, {0, 5}}};
    WriteFile(dir.Path("empty-path.MBOX2PSTKVR"), EncodeSnapshot(records));
    ASSERT_TRUE(SaveSnapshot(dir.Path16("moved.MBOX2PSTKVR"), entries).bSaved);
    // The mailbox moves away after the save.
    ASSERT_EQ(::rename(dir.Path("a.mbox").c_str(), dir.Path("b.mbox").c_str()), 0);

    for (const char* name : {"moved.MBOX2PSTKVR", "empty-path.MBOX2PSTKVR"}) {
        SCOPED_TRACE(name);
        SnapshotLoadResult loaded = LoadSnapshot(dir.Path16(name));
        EXPECT_EQ(loaded.status, SnapshotLoadStatus::Loaded);
        ASSERT_EQ(loaded.entries.size(), 1u);
        const MailboxFile& file = *loaded.entries[0].pFile;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.m_offsets.empty());
        EXPECT_TRUE(file.ReadMessage(0).empty());
        char byte = 'x';
        // ReadAt on a closed file reports zero bytes read.
        EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);
    }
    // The table kept for the moved mailbox is exactly the one scanned before the move.
    EXPECT_EQ(LoadSnapshot(dir.Path16("moved.MBOX2PSTKVR")).entries[0].pFile->m_offsets, table);
}

TEST_F(SnapshotFileTest, OffsetsBeyondTheMailboxNeverReadOutsideIt) {
    WriteFile(dir.Path("small.mbox"), "From a\nbody\n");  // 12 bytes
    // small.mbox is 12 bytes, and message n spans entries n to n+1. [0,7) reads "From a\n". [7,3)
    // ends before it starts. [3, 2^40) is cut to [3,12), nine bytes. [2^40, 2^64-1) starts past
    // the end, so nothing is read.
    const std::vector<SnapshotRecord> records = {
        {dir.Path16("small.mbox"), false, false, {0, 7, 3, 1ULL << 40, UINT64_MAX}},
    };
    WriteFile(dir.Path("s.MBOX2PSTKVR"), EncodeSnapshot(records));
    SnapshotLoadResult loaded = LoadSnapshot(dir.Path16("s.MBOX2PSTKVR"));
    ASSERT_EQ(loaded.entries.size(), 1u);
    const MailboxFile& file = *loaded.entries[0].pFile;
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.ReadMessage(0), "From a\n");
    EXPECT_EQ(file.ReadMessage(1), "");             // a negative extent reads nothing
    EXPECT_EQ(file.ReadMessage(2), "m a\nbody\n");  // clamped to the end of the file
    EXPECT_EQ(file.ReadMessage(3), "");
}

// Encodes two records of the same three-message mailbox, then loads every prefix of that encoding,
// from the empty file up to one byte short.
TEST_F(SnapshotFileTest, EveryTruncationOfARealSnapshotLoadsInBoundsOrIsRefused) {
    WriteFile(dir.Path("three.mbox"), kThreeMessages);
    std::vector<MailboxEntry> entries;
    entries.push_back(ScannedEntry(dir.Path16("three.mbox")));
    entries.push_back(ScannedEntry(dir.Path16("three.mbox")));
    const std::string full = EncodeMailboxes(entries);

    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteFile(dir.Path("cut.MBOX2PSTKVR"), full.substr(0, cut));
        SnapshotLoadResult loaded = LoadSnapshot(dir.Path16("cut.MBOX2PSTKVR"));
        // The cut file exists and is regular, so it always opens: the status is Loaded or Damaged,
        // never NotOpened.
        ASSERT_NE(loaded.status, SnapshotLoadStatus::NotOpened);
        ASSERT_LE(loaded.entries.size(), 2u);
        // A cut may drop entries or records, but no table may come back longer than the four
        // entries that were saved.
        for (const MailboxEntry& entry : loaded.entries) EXPECT_LE(entry.pFile->m_offsets.size(), 4u);
        if (loaded.status == SnapshotLoadStatus::Damaged) {
            const std::string error(loaded.strError.begin(), loaded.strError.end());
            EXPECT_NE(error.find("cut.MBOX2PSTKVR"), std::string::npos) << error;
            // A damage report names the snapshot file and the byte offset held in damagePosition.
            EXPECT_NE(error.find("byte " + std::to_string(loaded.damagePosition)), std::string::npos) << error;
        }
    }
    // Cut inside the second record's table: refused at its M, the first kept whole.
    WriteFile(dir.Path("cut.MBOX2PSTKVR"), full.substr(0, full.size() - 4));
    SnapshotLoadResult loaded = LoadSnapshot(dir.Path16("cut.MBOX2PSTKVR"));
    EXPECT_EQ(loaded.status, SnapshotLoadStatus::Damaged);
    // The second record ends with its count M (8 bytes) and four 8-byte entries, so M starts 8 +
    // 32 bytes before the end. With 4 bytes cut, M claims 32 bytes where only 28 remain.
    EXPECT_EQ(loaded.damagePosition, full.size() - 8 - 4 * 8);
    ASSERT_EQ(loaded.entries.size(), 1u);
    EXPECT_EQ(loaded.entries[0].pFile->m_offsets, entries[0].pFile->m_offsets);
    EXPECT_TRUE(loaded.entries[0].pFile->IsOpen());
}

// A missing path, a FIFO and a folder each give NotOpened, no entries, and an error naming the
// path.
TEST_F(SnapshotFileTest, SnapshotsThatAreNoRegularFilesAreNotOpened) {
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0700), 0);
    for (const char* name : {"missing", "fifo", "folder"}) {
        SCOPED_TRACE(name);
        SnapshotLoadResult loaded = LoadSnapshot(dir.Path16(name));  // a FIFO must not block
        EXPECT_EQ(loaded.status, SnapshotLoadStatus::NotOpened);
        EXPECT_TRUE(loaded.entries.empty());
        const std::string error(loaded.strError.begin(), loaded.strError.end());
        EXPECT_NE(error.find(dir.Path(name)), std::string::npos) << error;
    }
}

// Saves to either mailbox, to a symlink to b.mbox and to a hard link to it are all refused. The
// two link names differ from b.mbox as text, so the refusal cannot rest on comparing the given
// path strings alone.
TEST_F(SnapshotFileTest, ASnapshotThatIsOneOfTheMailboxesIsNeverWritten) {
    WriteFile(dir.Path("a.mbox"), kThreeMessages);
    WriteFile(dir.Path("b.mbox"), kThreeMessages);
    ASSERT_EQ(::symlink(dir.Path("b.mbox").c_str(), dir.Path("link-to-b").c_str()), 0);
    ASSERT_EQ(::link(dir.Path("b.mbox").c_str(), dir.Path("second-name-of-b").c_str()), 0);
    std::vector<MailboxEntry> entries;
    entries.push_back(ScannedEntry(dir.Path16("a.mbox")));
    entries.push_back(ScannedEntry(dir.Path16("b.mbox")));
    for (const char* name : {"a.mbox", "b.mbox", "link-to-b", "second-name-of-b"}) {
        SCOPED_TRACE(name);
        const SnapshotSaveResult saved = SaveSnapshot(dir.Path16(name), entries);
        EXPECT_FALSE(saved.bSaved);
        EXPECT_NE(saved.strError.find(u"one of the mailboxes"), std::u16string::npos);
    }
    // Both mailboxes keep their original bytes after every refused save, and a name that is not a
    // mailbox saves normally.
    EXPECT_EQ(ReadFile(dir.Path("a.mbox")), kThreeMessages);
    EXPECT_EQ(ReadFile(dir.Path("b.mbox")), kThreeMessages);
    EXPECT_TRUE(SaveSnapshot(dir.Path16("new.MBOX2PSTKVR"), entries).bSaved);
}
