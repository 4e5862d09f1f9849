#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/SummaryExtractor.h"

using tallow::ExtractMessageSummary;
using tallow::MessageSummary;
using namespace std::string_literals;

namespace {

MessageSummary Summarize(std::string bytes, bool imm = false, std::vector<std::u16string> paths = {}) {
    return ExtractMessageSummary(bytes, imm, paths);
}

struct SummaryCase {
    const char* name;
    std::string message;
    MessageSummary expected;
};

class SummaryCases : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryCases, ReadsTheTopLevelFields) { EXPECT_EQ(Summarize(GetParam().message), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, SummaryCases,
    ::testing::Values(
        SummaryCase{"Empty", "", {}},
        // The listing hands over the LF before "From "; the parse starts after it.
        SummaryCase{"LeadingLfAndFromLine",
                    "\nFrom a@b Mon Jan  1 10:00:00 2024\nFrom: A <a@b>\nTo: c@d\nSubject: s\n"
                    "Date: Mon, 1 Jan 2024 10:00:00 +0000\n\nbody\n",
                    {u"c@d", u"A <a@b>", u"s", u"Mon, 1 Jan 2024 10:00:00 +0000", 0}},
        // Names are matched ignoring case; the first of two fields wins.
        SummaryCase{
            "CaseAndDuplicates", "subject: lower\r\nTO: one\r\nTo: two\r\n\r\n", {u"one", u"", u"lower", u"", 0}},
        // Folding keeps its CR LF and blank, also when the mailbox had bare LF.
        SummaryCase{"FoldedValue", "Subject: a\n b\n\n", {u"", u"", u"a\r\n b", u"", 0}},
        SummaryCase{"Utf8EncodedWord", "Subject: =?UTF-8?B?w6nDqQ==?=\r\n\r\n", {u"", u"", u"\u00E9\u00E9", u"", 0}},
        // Latin-1 bytes are read in Windows-1252; "_" stays "_" in Q words.
        SummaryCase{"Latin1QWord",
                    "Subject: =?iso-8859-1?q?caf=E9_au_lait?=\r\n\r\n",
                    {u"", u"", u"caf\u00E9 au lait", u"", 0}},
        // The date is the field's text, not reformatted.
        SummaryCase{"DateVerbatim", "Date: yesterday-ish\r\n\r\n", {u"", u"", u"", u"yesterday-ish", 0}},
        // Bare CR line ends get LFs from the second pass and parse.
        SummaryCase{"BareCr", "To: x\rFrom: y\r\r", {u"x", u"y", u"", u"", 0}},
        // A field with no closing line break fails the header; fields before it stay.
        SummaryCase{"UnterminatedHeader", "From: kept\r\nSubject: cut off", {u"", u"kept", u"", u"", 0}},
        // Text before a 0 byte has no CR LF: the whole buffer is rewritten. A
        // 0 byte inside a value ends its display text; one at a line start
        // ends the header.
        SummaryCase{"ZeroBytes", "To: a\nFrom: b\0x\n\0Subject: c\n\n"s, {u"a", u"b", u"", u"", 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AttachmentCase {
    const char* name;
    std::string message;
    uint8_t expected;
};

class AttachmentFlagCases : public ::testing::TestWithParam<AttachmentCase> {};

TEST_P(AttachmentFlagCases, LooksAtEveryLeafPart) {
    EXPECT_EQ(Summarize(GetParam().message).hasAttachments, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttachmentFlagCases,
    ::testing::Values(
        AttachmentCase{"PlainText", "Content-Type: text/plain\r\n\r\nhi\r\n", 0},
        // A text part with a filename counts.
        AttachmentCase{"TextWithFilename",
                       "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=n.txt\r\n\r\nx\r\n", 1},
        AttachmentCase{"SinglePartWithName", "Content-Type: image/gif; name=\"a b.gif\"\r\n\r\nx\r\n", 1},
        // An empty name is no name.
        AttachmentCase{"EmptyName", "Content-Type: image/gif; name=\"\"\r\n\r\nx\r\n", 0},
        AttachmentCase{"NestedLeaf",
                       "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n"
                       "Content-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n"
                       "Content-Type: text/plain\r\n\r\nx\r\n--i\r\n"
                       "Content-Type: application/pdf; name=r.pdf\r\n\r\n%PDF\r\n--i--\r\n--o--\r\n",
                       1},
        // Without a boundary a multipart has no parts, so no leaves either.
        AttachmentCase{"MultipartWithoutBoundary",
                       "Content-Type: multipart/mixed\r\n\r\n--x\r\nContent-Type: a/b; name=n\r\n\r\ny\r\n", 0},
        // "filename" is not "name".
        AttachmentCase{"FilenameOnContentType", "Content-Type: image/gif; filename=a.gif\r\n\r\nx\r\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Summary, ImmFlagComesFromReferencesOnly) {
    const std::string withName = "Content-Type: image/gif; name=a.gif\r\n\r\nx\r\n";
    EXPECT_EQ(Summarize(withName, true, {}).hasAttachments, 0);
    EXPECT_EQ(Summarize("Subject: s\r\n\r\nbody\r\n", true, {u"C:\\x\\1.jpg"}).hasAttachments, 1);
}

TEST(Summary, HandsBackTheNormalizedBuffer) {
    std::string bytes = "\nSubject: s\n\nbody";
    ExtractMessageSummary(bytes, false, {});
    EXPECT_EQ(bytes, "\r\nSubject: s\r\n\r\nbody");
    std::string crlf = "Subject: s\r\nX: y\n";  // has a pair: left as it is
    ExtractMessageSummary(crlf, false, {});
    EXPECT_EQ(crlf, "Subject: s\r\nX: y\n");
}

}  // namespace
