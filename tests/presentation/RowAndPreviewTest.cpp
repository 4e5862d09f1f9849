/*
 * Tests listing rows and rendering previews from mailboxes written to temporary folders by
 * OpenMailbox. Listing a row must leave no file behind, while a preview writes one ".mht" file
 * into a TallowMboxViewer folder under the given temp path and removes the one before it. The
 * cases cover offset tables that point outside the file, lister read-ahead windows of any size,
 * the raw-scanner fallback and reference clearing for ".imm" mailboxes, the leading-break skip,
 * and the forced HTML type that only Unix mailboxes get.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TempMailbox.h"
#include "presentation/MessagePreview.h"
#include "presentation/MessageRow.h"
#include "presentation/SummaryExtractor.h"

using tallow::ListMessageRow;
using tallow::RenderMessagePreview;
using tallow::testing::OpenMailbox;
using tallow::testing::ReadFile;
using tallow::testing::TempFolder;

namespace {

// The second message's offset points at the blank separator LF before its From line.
const std::string kTwoMessages =
    "From a@b Mon Jan  1 10:00:00 2024\nFrom: A <a@b>\nSubject: first\n\none\n"
    "\nFrom c@d Mon Jan  1 11:00:00 2024\nFrom: C <c@d>\nSubject: second\n\ntwo\n";

std::string MhtOf(const tallow::PreviewResult& r) { return ReadFile(tallow::text::Utf16ToUtf8(r.strMhtPath)); }

size_t FilesIn(const std::u16string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tallow::text::Utf16ToUtf8(folder))) ++n;
    return n;
}

TEST(ListRow, EveryMessageGetsItsRowAndNothingIsWritten) {
    TempFolder folder, temp;
    auto file = OpenMailbox(folder, kTwoMessages);
    ASSERT_EQ(file->m_offsets.size(), 3u);
    // TMPDIR points at an empty folder, so any per-message copy made while listing would show up
    // in the count below.
    setenv("TMPDIR", temp.Path().c_str(), 1);
    for (uint64_t i = 0; i < 2; ++i) EXPECT_EQ(ListMessageRow(*file, i, false).item, i);
    EXPECT_EQ(ListMessageRow(*file, 1, false).summary.Subject, u"second");
    EXPECT_EQ(FilesIn(temp.Path16()), 0u);  // no per-message copies anywhere
    unsetenv("TMPDIR");
}

TEST(ListRow, ExtentsOutsideTheFileReadNothingOrTheRest) {
    TempFolder folder;
    const std::string bytes = "Subject: only\r\n\r\nbody\r\n";
    // A negative extent, an extent past the end, and an index past the table.
    auto file = OpenMailbox(folder, bytes, {0, 0, 10, 5, 1000});
    EXPECT_EQ(ListMessageRow(*file, 0, false).summary, tallow::MessageSummary{});
    EXPECT_EQ(ListMessageRow(*file, 2, false).summary, tallow::MessageSummary{});
    // The part of the extent past the end is cut off, so message 3 reads from byte 5 to the end of
    // the file.
    EXPECT_EQ(tallow::ReadMessageBytes(*file, 3), bytes.substr(5));
    EXPECT_EQ(tallow::ReadMessageBytes(*file, 4), "");
    EXPECT_EQ(ListMessageRow(*file, 9, false).summary, tallow::MessageSummary{});
}

TEST(ListRow, ReadAheadWindowGivesTheSameRows) {
    TempFolder folder;
    std::string bytes;
    // Each body is 37 bytes longer than the one before, so messages fall on different sides of the
    // read-ahead windows.
    for (int i = 0; i < 40; ++i)
        bytes += "\nFrom a Mon Jan  1 10:00:00 2024\nSubject: m" + std::to_string(i) + "\n\n" +
                 std::string(i * 37, 'x') + "\n";
    auto file = OpenMailbox(folder, bytes);
    ASSERT_GE(file->m_offsets.size(), 41u);
    // Then entries that go backwards, repeat, and run past the end.
    for (uint64_t extra : {uint64_t{5}, uint64_t{300}, uint64_t{5}, uint64_t{bytes.size() + 500}})
        file->m_offsets.push_back(extra);
    // Windows of 0, 7, 1000 and the default must each match the extraction of every message read
    // on its own.
    for (size_t readAhead : {size_t{0}, size_t{7}, size_t{1000}, tallow::MessageLister::kDefaultReadAhead}) {
        tallow::MessageLister lister(readAhead);
        for (uint64_t i = 0; i + 1 < file->m_offsets.size(); ++i) {
            std::string alone = tallow::ReadMessageBytes(*file, i);
            const tallow::MessageSummary expected = tallow::ExtractMessageSummary(alone, false, {});
            EXPECT_EQ(lister.Row(*file, i, false).summary, expected) << readAhead << " " << i;
        }
    }
}

TEST(ListRow, ImmFallsBackToRawScannersAndClearsReferences) {
    TempFolder folder;
    const std::string bytes = "Subject: s\r\n\r\nbody\r\n[%ImFilePath%]C:\\A\\Attachments\\x.pdf\r\nFrom: quoted@x\r\n";
    auto file = OpenMailbox(folder, bytes, {0, bytes.size()}, "box.imm");
    const tallow::MessageRow row = ListMessageRow(*file, 0, true);
    // Like the raw scanner's output, the value keeps the blank after the colon and the CR before
    // the LF.
    EXPECT_EQ(row.summary.From, u" quoted@x\r");
    EXPECT_EQ(row.summary.To, u"");
    // The "[%ImFilePath%]" reference line counts as an attachment, and the stored paths are empty
    // after the row is built.
    EXPECT_EQ(row.summary.hasAttachments, 1);
    EXPECT_TRUE(file->m_attachmentPaths.empty());
    // A Unix mailbox gets no raw fallback.
    EXPECT_EQ(ListMessageRow(*file, 0, false).summary.From, u"");
}

TEST(Preview, DropsTheLeadingBreakAndLeavesOnlyTheMhtFile) {
    TempFolder folder, temp;
    auto file = OpenMailbox(folder, kTwoMessages);
    const auto first = RenderMessagePreview(*file, 0, false, temp.Path16());
    ASSERT_TRUE(first.bWritten);
    EXPECT_EQ(MhtOf(first), kTwoMessages.substr(0, file->m_offsets[1]));  // offset 0: whole

    const auto second = RenderMessagePreview(*file, 1, false, temp.Path16());
    ASSERT_TRUE(second.bWritten);
    // The separator LF at the second message's offset is dropped, while the LF line ends inside it
    // are kept unchanged.
    EXPECT_EQ(MhtOf(second), kTwoMessages.substr(file->m_offsets[1] + 1));  // LF dropped, LF ends kept
    EXPECT_EQ(second.summary.Subject, u"second");
    EXPECT_EQ(second.summary.From, u"C <c@d>");
    const std::u16string work = temp.Path16() + u"/TallowMboxViewer/";
    EXPECT_EQ(second.strMhtPath.substr(0, work.size()), work);
    // After two previews, only the second one's ".mht" file remains in the work folder.
    EXPECT_EQ(FilesIn(work), 1u);  // the previous preview is gone
}

TEST(Preview, LeadingBreakSkipNeverGoesBelowZero) {
    TempFolder folder, temp;
    // Message 0 is one CR (skip would be 2), message 1 is empty at a LF,
    // message 2 has a negative extent.
    auto file = OpenMailbox(folder, "\r\nabc", {0, 1, 1, 0, 5});
    for (uint64_t i : {0, 1, 2}) {
        const auto r = RenderMessagePreview(*file, i, false, temp.Path16());
        ASSERT_TRUE(r.bWritten) << i;
        EXPECT_EQ(MhtOf(r), "") << i;
        EXPECT_EQ(r.summary, tallow::MessageSummary{}) << i;
    }
    // CR-only line ends: the skip takes the "F" of "From " too.
    auto crOnly = OpenMailbox(folder, "x\rFrom a\rSubject: s\r\rb\r", {0, 1, 22}, "cr.mbox");
    const auto r = RenderMessagePreview(*crOnly, 1, false, temp.Path16());
    EXPECT_EQ(MhtOf(r).substr(0, 6), "rom a\r");
}

TEST(Preview, ForcesHtmlOnlyForUnixMailboxes) {
    TempFolder folder, temp;
    const std::string gif = "X: y\r\nContent-Type: image/gif\r\n\r\nGIF89a\r\n";
    auto file = OpenMailbox(folder, gif, {0, gif.size()});
    EXPECT_EQ(MhtOf(RenderMessagePreview(*file, 0, false, temp.Path16())),
              "X: y\r\nContent-Type: text/html; charset=\"ISO-8859-1\"\n\r\nGIF89a\r\n");
    // With the ".imm" flag set, the GIF type is left as it stands.
    EXPECT_EQ(MhtOf(RenderMessagePreview(*file, 0, true, temp.Path16())), gif);
}

TEST(Preview, MessageWithoutLineBreaksIsWrittenAsIs) {
    TempFolder folder, temp;
    auto file = OpenMailbox(folder, "Subject: x", {0, 10});
    EXPECT_EQ(MhtOf(RenderMessagePreview(*file, 0, false, temp.Path16())), "Subject: x");
}

TEST(Preview, ImmListsReferenceNamesAndEmptiesThem) {
    TempFolder folder, temp;
    const std::string bytes = "Subject: s\r\n\r\n[%ImFilePath%]C:\\x\\Attachments\\1.jpg\r\n";
    auto file = OpenMailbox(folder, bytes, {0, bytes.size()}, "a.imm");
    file->m_attachmentPaths.push_back(u"left over");
    const auto r = RenderMessagePreview(*file, 0, true, temp.Path16());
    EXPECT_EQ(r.attachmentItems, std::vector<std::u16string>{u"1.jpg"});
    EXPECT_TRUE(file->m_attachmentPaths.empty());
}

TEST(Preview, UnusableWorkFolderGivesUp) {
    TempFolder folder, temp;
    auto file = OpenMailbox(folder, kTwoMessages);
    // The work folder's name is taken by a file: nothing can be written.
    temp.Write("TallowMboxViewer", "not a folder");
    EXPECT_FALSE(RenderMessagePreview(*file, 0, false, temp.Path16()).bWritten);
    EXPECT_FALSE(RenderMessagePreview(*file, 0, false, temp.Path16() + u"/missing").bWritten);
}

}  // namespace
