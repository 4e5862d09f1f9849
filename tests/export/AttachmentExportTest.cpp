/*
 * Tests the attachment saving path, from a mailbox entry to files in an output folder.
 * SaveMessageAttachments decodes each part and turns hostile names into names inside the folder.
 * It numbers clashes as "name (n).ext" and never overwrites what is there. SaveAttachment must
 * choose the same names whether or not it is given a TakenNames memory. BackgroundAttachmentWrites
 * must leave the same files and reports as saving one after the other, even when writes fail.
 * ReadAttachmentsInOrder must hand messages to its callback in the order of the item list for any
 * job count, and stop once the callback returns false. Each test works in fresh TempFolder
 * directories.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <set>
#include <string>

#include "TempMailbox.h"
#include "export/AttachmentExport.h"
#include "export/BackgroundAttachmentWrites.h"
#include "export/OrderedAttachments.h"
#include "export/SafeFileName.h"
#include "scan/PathText.h"

namespace tallow::exporting {
namespace {

using tallow::testing::ReadFile;
using tallow::testing::TempFolder;

// One part of a multipart body with boundary "b": the delimiter line, the headers, a blank line,
// then the body and a CRLF.
std::string Part(const std::string& headers, const std::string& body) {
    return "--b\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

// One message whose attachments carry every kind of hostile name.
std::string HostileMessage() {
    std::string m =
        "From x@y Mon Jan  6 09:15:00 2025\r\nSubject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    // The text/plain part is not saved as an attachment: the 14 results below are the 4 hostile
    // names plus the 10 copies of same.pdf.
    m += Part("Content-Type: text/plain", "hello");
    m += Part("Content-Type: application/pdf; name=\"../../.bashrc\"\r\nContent-Transfer-Encoding: base64", "cGRm");
    m += Part("Content-Type: application/pdf; name=\"/etc/passwd\"", "p");
    m += Part("Content-Type: application/pdf; name=\"=?utf-8?Q?line=0Abreak.txt?=\"", "q");
    // 300 + 4 characters, longer than a file name may be, so SafeFileName must cut it.
    m += Part("Content-Type: application/pdf; name=\"" + std::string(300, 'n') + ".bin\"", "l");
    for (int i = 0; i < 10; ++i)
        m += Part("Content-Type: application/pdf; name=same.pdf\r\nContent-Transfer-Encoding: quoted-printable",
                  "n=3D" + std::to_string(i));
    return m + "--b--\r\n";
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    // Only file names are kept, in a set, so its size counts entries in the folder.
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

TEST(SaveMessageAttachments, HostileNamesLandInTheFolderAndNothingIsOverwritten) {
    TempFolder box;
    TempFolder out;
    // same.pdf is already taken, so the ten copies become "same (2).pdf" through "same (11).pdf".
    const std::string existing = out.Write("same.pdf", "keep me");
    MailboxEntry entry;
    entry.pFile = std::make_unique<MailboxFile>();
    entry.strPath = text::Utf8ToUtf16(box.Write("h.mbox", HostileMessage()));
    ASSERT_TRUE(entry.pFile->Open(entry.strPath));
    entry.pFile->ScanFromLines();

    const auto saved = SaveMessageAttachments(entry, 0, out.Path());
    ASSERT_EQ(saved.size(), 14u);
    for (const SavedAttachment& a : saved) {
        EXPECT_EQ(a.error, "");
        ASSERT_FALSE(a.file.empty());
        // Every file lands directly in out, whatever ".." or "/" its name held.
        EXPECT_EQ(std::filesystem::path(a.file).parent_path(), std::filesystem::path(out.Path()));
    }
    EXPECT_EQ(ReadFile(out.Path() + "/_._.._.bashrc"), "pdf");  // base64 undone
    EXPECT_EQ(ReadFile(out.Path() + "/_etc_passwd"), "p");
    EXPECT_EQ(ReadFile(out.Path() + "/line_break.txt"), "q");
    EXPECT_EQ(ReadFile(existing), "keep me");
    EXPECT_EQ(ReadFile(out.Path() + "/same (2).pdf"), "n=0");  // quoted-printable undone
    EXPECT_EQ(ReadFile(out.Path() + "/same (11).pdf"), "n=9");
    // 14 saved files plus the existing same.pdf.
    EXPECT_EQ(FolderEntries(out.Path()).size(), 15u);

    // A second run numbers on; the first run's files stay as they are.
    const auto again = SaveMessageAttachments(entry, 0, out.Path());
    // The number goes before the last dot, which here is the one before "bashrc"; 29 = 15 + 14 new
    // files.
    EXPECT_EQ(again[0].file, out.Path() + "/_._.._ (2).bashrc");
    EXPECT_EQ(ReadFile(out.Path() + "/_._.._.bashrc"), "pdf");
    EXPECT_EQ(FolderEntries(out.Path()).size(), 29u);
}

TEST(MessageAttachments, StripItemsMapToPartsAndSaveAsReplacesOnlyThePathChosen) {
    std::vector<MessageAttachment> list(3);
    list[0].name = u"a, b.pdf";
    list[0].stripItems = 2;
    list[1].name = u"c.pdf";
    list[2].name = u"d.pdf";
    list[2].content = "new";
    // list[0] spans two strip items (0 and 1), so item 2 is list[1] and item 4 lies past every
    // attachment.
    EXPECT_EQ(AttachmentAtStripItem(list, 1), &list[0]);
    EXPECT_EQ(AttachmentAtStripItem(list, 2), &list[1]);
    EXPECT_EQ(AttachmentAtStripItem(list, 4), nullptr);

    TempFolder out;
    const std::string victim = out.Write("victim", "keep");
    // link.pdf is a symbolic link to victim, so writing through it would change victim.
    ASSERT_EQ(::symlink(victim.c_str(), (out.Path() + "/link.pdf").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteAttachmentTo(list[2], out.Path() + "/link.pdf", error)) << error;
    EXPECT_EQ(ReadFile(out.Path() + "/link.pdf"), "new");
    EXPECT_EQ(ReadFile(victim), "keep");  // the link was replaced, not followed
    // No temporary or extra file is left beside the two names.
    EXPECT_EQ(FolderEntries(out.Path()), (std::set<std::string>{"link.pdf", "victim"}));
}

TEST(SaveMessageAttachments, ImmReferencesAreCopiedFromTheAttachmentsFolder) {
    TempFolder box;
    TempFolder out;
    // The test expects each "[%ImFilePath%]" path to be found by its last component in an
    // "Attachments" folder beside the mailbox; photo.jpg exists there and gone.doc does not.
    ASSERT_EQ(::mkdir((box.Path() + "/Attachments").c_str(), 0755), 0);
    box.Write("Attachments/photo.jpg", "JPEGDATA");
    // An ".imm" message names its attachments in "[%ImFilePath%]" lines.
    const std::string message =
        "MIME-Version: 1.0\r\nSubject: s\r\n\r\nbody\r\n[%ImFilePath%]C:\\Mail\\Attachments\\photo.jpg\r\n"
        "[%ImFilePath%]C:\\Mail\\Attachments\\gone.doc\r\n";
    MailboxEntry entry;
    entry.pFile = std::make_unique<MailboxFile>();
    entry.strPath = text::Utf8ToUtf16(box.Write("m.imm", message));
    entry.bIsImm = true;
    ASSERT_TRUE(entry.pFile->Open(entry.strPath));
    // Set by hand as one message spanning the whole file, since an ".imm" file has no "From "
    // lines to scan.
    entry.pFile->m_offsets = {0, message.size()};
    const auto saved = SaveMessageAttachments(entry, 0, out.Path());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].name, u"photo.jpg");
    // The 8 bytes of "JPEGDATA".
    EXPECT_EQ(saved[0].bytes, 8u);
    EXPECT_EQ(ReadFile(out.Path() + "/photo.jpg"), "JPEGDATA");
    EXPECT_EQ(saved[1].name, u"gone.doc");  // missing from the folder: an error, no file
    EXPECT_TRUE(saved[1].file.empty());
    EXPECT_FALSE(saved[1].error.empty());
    EXPECT_EQ(FolderEntries(out.Path()), std::set<std::string>{"photo.jpg"});
}

TEST(TakenNames, NumbersAsTheFolderAlone) {
    // The names a run remembers give the files the folder alone gives, with
    // files there before the run, and a name that looks numbered itself.
    const std::vector<std::u16string> names = {u"same.pdf", u"same.pdf", u"same (2).pdf", u"same.pdf",
                                               u"other",    u"same.pdf", u"other",        u"same (2) (2).pdf"};
    // Indexed by remember (false 0, true 1), so both runs can be compared at the end.
    std::vector<std::string> files[2];
    for (const bool remember : {false, true}) {
        TempFolder out;
        out.Write("same.pdf", "before");
        out.Write("same (3).pdf", "before");
        TakenNames taken;
        for (const std::u16string& name : names) {
            MessageAttachment a;
            a.name = name;
            a.content = "x";
            // Passing nullptr makes SaveAttachment rely on the folder alone; passing taken shares
            // one memory across the whole run.
            const SavedAttachment saved = SaveAttachment(a, out.Path(), remember ? &taken : nullptr);
            ASSERT_EQ(saved.error, "");
            files[remember].push_back(std::filesystem::path(saved.file).filename().string());
        }
        EXPECT_EQ(ReadFile(out.Path() + "/same (3).pdf"), "before");
    }
    EXPECT_EQ(files[1], files[0]);
    // The trace, with same.pdf and same (3).pdf already there: the first same.pdf becomes (2); the
    // second skips the taken (3) and gets (4). "same (2).pdf" is now taken, so it becomes "same
    // (2) (2).pdf". The later same.pdf copies get (5) and (6), and the second "other" gets "other
    // (2)".
    EXPECT_EQ(files[1], (std::vector<std::string>{"same (2).pdf", "same (4).pdf", "same (2) (2).pdf", "same (5).pdf",
                                                  "other", "same (6).pdf", "other (2)", "same (2) (2) (2).pdf"}));
}

TEST(IsNameOf, TheNameAndItsNumberedNamesOnly) {
    const std::string longStem(260, 's');
    // 260 + 4 bytes is over the limit, so longSafe is cut, and NumberedFileName must cut it
    // further to fit " (12)".
    const std::string longSafe = SafeFileName(text::Utf8ToUtf16(longStem + ".pdf"));
    const struct {
        std::string safe;
        std::string file;
        bool expected;
    } cases[] = {
        {"same.pdf", "same.pdf", true},
        {"same.pdf", "same (2).pdf", true},
        {"same.pdf", "same (1000000).pdf", true},
        {"same.pdf", "same (02).pdf", false},
        {"same.pdf", "same (2) (2).pdf", false},
        {"same (2).pdf", "same (2) (2).pdf", true},
        {"same.pdf", "same (2).txt", false},
        {"same.pdf", "other (2).pdf", false},
        {"same.pdf", "same ().pdf", false},
        {"noext", "noext (3)", true},
        {"a.tar.gz", "a.tar (2).gz", true},
        {"same.pdf", "same (x).pdf", false},
        {longSafe, NumberedFileName(longSafe, 12), true},
    };
    // A file counts as a name of safe when it is safe itself, or safe with " (n)" before the last
    // extension. Here n is digits without a leading zero, and one number is added exactly once:
    // "same (2) (2).pdf" belongs to "same (2).pdf", not to "same.pdf".
    for (const auto& c : cases) EXPECT_EQ(IsNameOf(c.safe, c.file), c.expected) << c.safe << " / " << c.file;
}

// Saves the attachments one after the other, or through the background
// writes, into a fresh folder; gives the reports in order.
std::vector<std::string> SaveAll(const std::vector<MessageAttachment>& attachments, bool background,
                                 const TempFolder& out) {
    std::vector<std::string> reports;
    // Each line reads "item name bytes" on success or "item error: message" on failure, so the two
    // ways of saving can be compared as plain strings.
    const auto report = [&](uint64_t item, const SavedAttachment& a) {
        reports.push_back(std::to_string(item) + " " +
                          (a.file.empty()
                               ? "error: " + a.error
                               : std::filesystem::path(a.file).filename().string() + " " + std::to_string(a.bytes)));
    };
    TakenNames taken;
    if (!background) {
        // One TakenNames is shared by every save in the run, as BackgroundAttachmentWrites is
        // given the same memory below.
        for (size_t i = 0; i < attachments.size(); ++i) report(i, SaveAttachment(attachments[i], out.Path(), &taken));
        return reports;
    }
    BackgroundAttachmentWrites writes(out.Path(), taken, report);
    for (size_t i = 0; i < attachments.size(); ++i) {
        MessageAttachment copy = attachments[i];
        // Save gets a fresh copy of each attachment rather than the caller's element.
        writes.Save(i, copy);
    }
    writes.ReportAll();
    return reports;
}

TEST(BackgroundAttachmentWrites, SameFilesAndReportsAsOneAfterTheOther) {
    // Writes past a file size limit fail, so a file is made and removed again:
    // a later attachment of that name, or of a name that could have been it,
    // gets the name it would get one after the other.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const std::string big(5000, 'b');
    std::vector<MessageAttachment> attachments;
    // Every 5000-byte content exceeds the 1000-byte limit set below. Item 0 (big.pdf) therefore
    // fails and is removed, so item 1 gets the plain big.pdf with 5 bytes. Item 3's "x (2).pdf"
    // fails too, so item 4, the second x.pdf, gets "x (2).pdf" with 1 byte.
    for (const auto& [name, content] : std::vector<std::pair<std::u16string, std::string>>{{u"big.pdf", big},
                                                                                           {u"big.pdf", "small"},
                                                                                           {u"x.pdf", "1"},
                                                                                           {u"x (2).pdf", big},
                                                                                           {u"x.pdf", "2"},
                                                                                           {u"x.pdf", "3"},
                                                                                           {u"y", big},
                                                                                           {u"y", big},
                                                                                           {u"y", "4"},
                                                                                           {u"", "5"}}) {
        MessageAttachment a;
        a.name = name;
        a.content = content;
        attachments.push_back(a);
    }
    // The ten attachments repeat three more times, 40 in all, so later rounds number on from files
    // that the earlier rounds left.
    for (int i = 0; i < 30; ++i) attachments.push_back(attachments[static_cast<size_t>(i % 10)]);

    std::vector<std::string> reports[2];
    std::set<std::string> files[2];
    for (const bool background : {false, true}) {
        TempFolder out;
        // An existing "x (3).pdf" must be skipped and kept in both runs.
        out.Write("x (3).pdf", "before");
        rlimit limit = saved;
        limit.rlim_cur = 1000;
        // The limit is in force only around SaveAll, so out.Write and FolderEntries are not
        // affected by it.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        reports[background] = SaveAll(attachments, background, out);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        files[background] = FolderEntries(out.Path());
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(reports[0][0], "0 error: File too large");
    EXPECT_EQ(reports[0][1], "1 big.pdf 5");
    EXPECT_EQ(reports[0][4], "4 x (2).pdf 1");
}

TEST(ReadAttachmentsInOrder, HandsOverInItemOrderWithAnyThreadCountAndStops) {
    TempFolder box;
    std::string mailbox;
    // Message i holds one attachment, "a<i>.bin", whose body is (i % 7) * 5000 bytes.
    for (int i = 0; i < 300; ++i) {
        // Sizes vary so that readers finish out of order.
        mailbox +=
            "From x@y Mon Jan  6 09:15:00 2025\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
            "Content-Type: application/octet-stream; name=\"a" +
            std::to_string(i) + ".bin\"\n\n" + std::string(static_cast<size_t>(i % 7) * 5000, 'z') + "\n--b--\n";
    }
    MailboxEntry entry;
    entry.pFile = std::make_unique<MailboxFile>();
    entry.strPath = text::Utf8ToUtf16(box.Write("o.mbox", mailbox));
    ASSERT_TRUE(entry.pFile->Open(entry.strPath));
    entry.pFile->ScanFromLines();
    std::vector<uint64_t> items;
    // 7 and 300 share no factor, so this is a permutation of 0..299: 0, 7, ..., 294, then 1, 8,
    // and so on.
    for (uint64_t i = 0; i < 300; ++i) items.push_back((i * 7) % 300);  // not in file order

    for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
        for (const size_t stopAfter : {size_t{300}, size_t{1}, size_t{37}}) {
            std::vector<uint64_t> delivered;
            // Each call must see the attachment named after its own item, so a message is never
            // paired with another's attachments.
            ReadAttachmentsInOrder(entry, items, jobs, [&](MessageAttachments& m) {
                EXPECT_EQ(m.attachments.size(), 1u);
                if (!m.attachments.empty()) {
                    EXPECT_EQ(m.attachments[0].name, u"a" + text::Utf8ToUtf16(std::to_string(m.item)) + u".bin");
                }
                delivered.push_back(m.item);
                // Returning false once stopAfter messages have arrived must end delivery, so
                // exactly the first stopAfter items of the list are delivered.
                return delivered.size() < stopAfter;
            });
            EXPECT_EQ(delivered, std::vector<uint64_t>(items.begin(), items.begin() + static_cast<long>(stopAfter)))
                << jobs << " jobs";
        }
    }
}

}  // namespace
}  // namespace tallow::exporting
