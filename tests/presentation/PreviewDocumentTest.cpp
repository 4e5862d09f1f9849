// The preview's one value: one read and one parse must give what reading
// the ".mht" file back would give (names, browser document), whatever the
// message's line ends.

#include <gtest/gtest.h>

#include "presentation/AttachmentNames.h"
#include "presentation/BrowserDocument.h"
#include "presentation/PreviewDocument.h"
#include "tests/presentation/TempMailbox.h"
#include "text/TextCodec.h"

namespace {

using tallow::BuildPreviewDocument;
using tallow::PreviewOptions;
using tallow::testing::OpenMailbox;
using tallow::testing::ReadFile;
using tallow::testing::TempFolder;

// The search goes on past the inserted text, so replacing "\n" with "\r\n" never finds its own LF
// again: "a\nb" becomes "a\r\nb".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// A multipart message whose HTML body points at "cid:pic@x", which the PNG part's Content-ID
// names. A PDF attachment has a comma in its name, and a text part carries a file name.
const std::string kMessage =
    "From a@example.com Mon Jan  1 00:00:00 2024\n"
    "From: Ann <a@example.com>\nTo: b@example.com\nSubject: parts\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
    "--m\nContent-Type: text/html; charset=utf-8\n\n<p>Body <img src=\"cid:pic@x\"></p>\n"
    "--m\nContent-Type: image/png; name=\"p.png\"\nContent-ID: <pic@x>\nContent-Transfer-Encoding: base64\n\n"
    "iVBORw0KGgo=\n"
    "--m\nContent-Type: application/pdf; name=\"a,b.pdf\"\nContent-Disposition: attachment\n\nPDF\n"
    "--m\nContent-Type: text/plain; name=\"notes.txt\"\n\nnotes\n--m--\n";

struct LineEndCase {
    const char* name;
    std::string bytes;  // one message, as the mailbox holds it
};

class PreviewDocumentCases : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(PreviewDocumentCases, OneParseGivesWhatTheFileGives) {
    TempFolder temp;
    // Table {0, size} makes the whole case one message at index 0.
    auto file = OpenMailbox(temp, GetParam().bytes, {0, GetParam().bytes.size()});
    PreviewOptions options;
    options.withBrowserDocument = true;
    const tallow::PreviewDocument doc = BuildPreviewDocument(*file, 0, false, temp.Path16(), options);
    ASSERT_TRUE(doc.bWritten);
    const std::string mht = ReadFile(tallow::text::Utf16ToUtf8(doc.strMhtPath));
    // The document, attachment items and stored attachment names built from one read and parse
    // must each equal what is derived again from the written ".mht" file.
    EXPECT_EQ(doc.browserDocument, tallow::BuildBrowserDocument(mht));
    EXPECT_EQ(doc.attachmentItems, tallow::SplitAttachmentNames(tallow::AttachmentNamesOf(mht)));
    EXPECT_EQ(file->m_preview.strAttachmentNames, tallow::AttachmentNamesOf(mht));

    // Without the document the rest is the same.
    const tallow::PreviewDocument plain = BuildPreviewDocument(*file, 0, false, temp.Path16(), PreviewOptions{});
    EXPECT_TRUE(plain.browserDocument.empty());
    EXPECT_EQ(plain.summary, doc.summary);
    EXPECT_EQ(plain.attachmentItems, doc.attachmentItems);
    EXPECT_EQ(ReadFile(tallow::text::Utf16ToUtf8(plain.strMhtPath)), mht);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewDocumentCases,
    ::testing::Values(LineEndCase{"bare_lf", kMessage}, LineEndCase{"crlf", Replace(kMessage, "\n", "\r\n")},
                      LineEndCase{"cr_only", Replace(kMessage, "\n", "\r")},
                      LineEndCase{"mixed", Replace(kMessage, "PDF\n", "PDF\r\n")},
                      LineEndCase{"leading_blank_line", "\n\n" + kMessage},
                      LineEndCase{"nul_before_breaks", std::string("Subject: x\0y\r\n\r\nbody\r\n", 23)},
                      LineEndCase{"nul_then_bare_lf", std::string("\0Subject: x\nbody\n", 17)},
                      LineEndCase{"no_line_break", "Subject: only a line"},
                      LineEndCase{"from_line_only", "From a@example.com Mon Jan  1 00:00:00 2024\n"},
                      LineEndCase{"empty", ""}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

TEST(PreviewDocument, MarksTheWordsOfASearch) {
    TempFolder temp;
    auto file = OpenMailbox(temp, kMessage, {0, kMessage.size()});
    PreviewOptions options;
    options.withBrowserDocument = true;
    options.marks = [](std::u16string_view text) {
        std::vector<std::pair<size_t, size_t>> ranges;
        // Ranges are half-open start and end positions in the text: [at, at + 4) covers exactly
        // "Body".
        if (const size_t at = text.find(u"Body"); at != std::u16string_view::npos) ranges.emplace_back(at, at + 4);
        return ranges;
    };
    const tallow::PreviewDocument doc = BuildPreviewDocument(*file, 0, false, temp.Path16(), options);
    const std::string mht = ReadFile(tallow::text::Utf16ToUtf8(doc.strMhtPath));
    EXPECT_EQ(doc.browserDocument, tallow::BuildMarkedDocument(mht, options.marks));
    // The comma in "a,b.pdf" splits it into the items "a" and "b.pdf"; the named text part
    // "notes.txt" is not listed.
    EXPECT_EQ(doc.attachmentItems, (std::vector<std::u16string>{u"p.png", u"a", u"b.pdf"}));
    EXPECT_EQ(doc.summary.Subject, u"parts");
}

// The parts the browser is served: the body first, then each inline part
// under the address the body names it by, decoded.
TEST(PreviewDocument, SplitGivesTheServedParts) {
    const std::string doc = tallow::BuildBrowserDocument(kMessage);
    const std::vector<tallow::BrowserDocumentPart> parts = tallow::SplitBrowserDocument(doc);
    // Two parts only: the HTML body and the PNG it refers to by cid; the PDF and the text part are
    // not served.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].contentType, "text/html");
    EXPECT_EQ(parts[0].charset, "utf-8");
    EXPECT_EQ(parts[0].content, "<p>Body <img src=\"cid:pic@x\"></p>");
    EXPECT_EQ(parts[1].contentType, "image/png");
    EXPECT_EQ(parts[1].location, "cid:pic@x");
    // The PNG content is the base64 body decoded into its 8 raw bytes.
    EXPECT_EQ(parts[1].content, std::string("\x89PNG\r\n\x1a\n", 8));

    // A document cut short gives the whole parts before the cut only.
    EXPECT_EQ(tallow::SplitBrowserDocument(doc.substr(0, doc.rfind("\r\n--"))).size(), parts.size() - 1);
    EXPECT_TRUE(tallow::SplitBrowserDocument("").empty());
}

}  // namespace
