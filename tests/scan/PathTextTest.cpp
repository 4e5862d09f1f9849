/*
 * Pins down the path helpers. A file name is the text after the last '/', and a path with no '/'
 * gives an empty name. A '.imm' mailbox is recognised only by that exact lowercase suffix. Its
 * attachments folder is the 'Attachments/' folder beside it. A count node reads as the name
 * followed by the message count in parentheses.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestFiles.h"
#include "scan/PathText.h"

namespace tallow::test {
namespace {

TEST(PathText, FileNameIsTheTextAfterTheLastSlash) {
    EXPECT_EQ(FileNameFromPath(u"/home/u/mail/Inbox.mbox"), u"Inbox.mbox");
    EXPECT_EQ(FileNameFromPath(u"/home/u/"), u"");
    // No separator gives empty text rather than the whole string, so a bare relative name has no
    // file name here.
    EXPECT_EQ(FileNameFromPath(u"Inbox.mbox"), u"") << "no separator: empty";
    // Only '/' separates, so a backslash stays inside the name and this path counts as having no
    // separator.
    EXPECT_EQ(FileNameFromPath(u"a\\b.mbox"), u"") << "a backslash is part of a Linux name";
}

TEST(PathText, ImmIsTheExactLastFourCharacters) {
    EXPECT_TRUE(IsImmPath(u"/x/Store.imm"));
    EXPECT_TRUE(IsImmPath(u".imm"));
    EXPECT_FALSE(IsImmPath(u"/x/Store.IMM"));
    EXPECT_FALSE(IsImmPath(u"/x/Store.imm.bak"));
    EXPECT_FALSE(IsImmPath(u"imm"));
    EXPECT_FALSE(IsImmPath(u""));
}

TEST(PathText, AttachmentsFolderLiesBesideTheMailbox) {
    EXPECT_EQ(AttachmentsFolderOf(u"/x/y/Store.imm"), u"/x/y/Attachments/");
    EXPECT_EQ(AttachmentsFolderOf(u"Store.imm"), u"Attachments/");
    // mkdir failing because the folder already exists is ignored, since only its existence on disk
    // matters to FolderExists.
    const std::string folder = ScratchFolder() + "/Attachments";
    ::mkdir(folder.c_str(), 0700);
    EXPECT_TRUE(FolderExists(AttachmentsFolderOf(U16(ScratchFolder() + "/Store.imm"))));
    EXPECT_FALSE(FolderExists(AttachmentsFolderOf(U16(ScratchFolder() + "/none/Store.imm"))));
}

TEST(PathText, CountNodeTextAndMessageCount) {
    EXPECT_EQ(CountNodeText(u"/m/Inbox.mbox", 3), u"Inbox.mbox(3)");
    EXPECT_EQ(CountNodeText(u"/m/Empty.mbox", 0), u"Empty.mbox(0)");
    // The largest uint64_t value checks that all 20 digits are written.
    EXPECT_EQ(DecimalText(18446744073709551615u), u"18446744073709551615");
    // The count is one less than the table size, because the table ends with the file length. So
    // {0, 5, 9} gives 2, and an empty table gives 0 instead of wrapping below zero.
    EXPECT_EQ(MessageCount({}), 0u);
    EXPECT_EQ(MessageCount({0}), 0u);
    EXPECT_EQ(MessageCount({0, 5, 9}), 2u);
}

}  // namespace
}  // namespace tallow::test
