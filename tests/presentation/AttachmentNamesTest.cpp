/*
 * Tests how a message becomes its attachment list. AttachmentNamesOf is checked against a table of
 * multipart messages built by Mixed. Each case states which parts are named, in part order, joined
 * by commas, with text parts left out. The other tests cover three more steps:
 * SplitAttachmentNames turning that joined text back into items, AttachmentReferenceName cutting a
 * path down to its last piece, and CollectAttachmentNames reading a message file from disk into
 * the preview record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempMailbox.h"
#include "presentation/AttachmentNames.h"

using tallow::AttachmentNamesOf;
using tallow::AttachmentReferenceName;
using tallow::SplitAttachmentNames;

namespace {

// Each header block becomes one part with the body "content" under boundary b. For example, {"X:
// 1"} yields "--b\r\nX: 1\r\n\r\ncontent\r\n--b--\r\n" after the outer header. A block with
// several fields must separate them with CR LF itself.
std::string Mixed(const std::vector<std::string>& partHeaders) {
    std::string m = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (const std::string& h : partHeaders) m += "--b\r\n" + h + "\r\n\r\ncontent\r\n";
    return m + "--b--\r\n";
}

// The name field becomes the test's name through the generator lambda. The names field is the
// whole expected UTF-16 list.
struct NamesCase {
    const char* name;
    std::string message;
    std::u16string names;
};

class AttachmentNameCases : public ::testing::TestWithParam<NamesCase> {};

// The result is compared as one string, so part order, commas and a trailing comma all count.
TEST_P(AttachmentNameCases, ListsNonTextAttachmentParts) {
    EXPECT_EQ(AttachmentNamesOf(GetParam().message), GetParam().names);
}

// Each name must be unique and made only of letters, digits and underscores, as GoogleTest
// requires of generated names.
INSTANTIATE_TEST_SUITE_P(
    Table, AttachmentNameCases,
    ::testing::Values(
        NamesCase{"TwoFiles",
                  Mixed({"Content-Type: text/plain", "Content-Type: application/pdf; name=a.pdf",
                         "Content-Type: application/msword; name=\"b.doc\""}),
                  u"a.pdf,b.doc"},
        // Text parts are skipped even with a name.
        NamesCase{"TextAttachmentSkipped", Mixed({"Content-Type: text/plain; name=notes.txt"}), u""},
        // A filename names the part when Content-Type has no name.
        NamesCase{"DispositionOnly",
                  Mixed({"Content-Type: image/png\r\nContent-Disposition: attachment; filename=x.png",
                         "Content-Type: image/gif; name=y.gif",
                         "Content-Type: image/png\r\nContent-Disposition: attachment; filename=z.png"}),
                  u"x.png,y.gif,z.png"},
        NamesCase{"NameBeforeFilename",
                  Mixed({"Content-Type: image/png; name=n.png\r\nContent-Disposition: attachment; filename=f.png",
                         "Content-Type: image/png; name=\"\"\r\nContent-Disposition: attachment; filename=g.png"}),
                  u"n.png,g.png"},
        // RFC 2231 forms, each read in its own charset; the plain form wins.
        NamesCase{"ExtendedFilename",
                  Mixed({"Content-Type: application/msword\r\n"
                         "Content-Disposition: attachment; filename*=UTF-8''R%C3%A9sum%C3%A9.docx"}),
                  u"R\u00E9sum\u00E9.docx"},
        NamesCase{"ExtendedSectionsInLatin1",
                  Mixed({"Content-Type: application/pdf; name*1=\" b\"; name*0*=iso-8859-1'fr'%E9t%E9"}),
                  u"\u00E9t\u00E9 b"},
        NamesCase{"EncodedWordNameInKoi8", Mixed({"Content-Type: application/pdf; name=\"=?koi8-r?B?8NLJ18XU?=.pdf\""}),
                  u"\u041F\u0440\u0438\u0432\u0435\u0442.pdf"},
        // An empty RFC 2231 name is no attachment.
        NamesCase{"EmptyExtendedName", Mixed({"Content-Type: image/png; name*=utf-8''"}), u""},
        // Trailing commas are cut, inner empty names stay.
        NamesCase{"EmptyPieces",
                  Mixed({"Content-Type: image/gif; name=\",\"", "Content-Type: image/gif; name=y.gif",
                         "Content-Type: image/gif; name=\",\""}),
                  u",,y.gif"},
        NamesCase{"CommaInName", Mixed({"Content-Type: image/gif; name=\"a,b.gif\""}), u"a,b.gif"},
        NamesCase{"Utf8Name", Mixed({"Content-Type: image/gif; name=\"=?UTF-8?B?w6kuZ2lm?=\""}), u"\u00E9.gif"},
        // Bare LF files are given CR LF before parsing.
        NamesCase{"BareLf", "Content-Type: image/gif; name=lf.gif\n\nGIF\n", u"lf.gif"},
        NamesCase{"NoMime", "just text", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty input gives no items, not one empty item. Splitting is only on commas, so a name that
// contains a comma, as in CommaInName, comes back as two items.
TEST(AttachmentItems, SplitKeepsEmptyPieces) {
    EXPECT_EQ(SplitAttachmentNames(u""), std::vector<std::u16string>{});
    EXPECT_EQ(SplitAttachmentNames(u"a.pdf"), std::vector<std::u16string>{u"a.pdf"});
    EXPECT_EQ(SplitAttachmentNames(u",y.gif"), (std::vector<std::u16string>{u"", u"y.gif"}));
    EXPECT_EQ(SplitAttachmentNames(u"a,b.gif"), (std::vector<std::u16string>{u"a", u"b.gif"}));
}

// Both '\\' and '/' count as separators. A path ending in a separator gives an empty name.
TEST(AttachmentItems, ImmReferenceNameIsTheLastPathPiece) {
    EXPECT_EQ(AttachmentReferenceName(u"C:\\x\\Attachments\\1.jpg"), u"1.jpg");
    EXPECT_EQ(AttachmentReferenceName(u"/home/u/Attachments/2.png"), u"2.png");
    EXPECT_EQ(AttachmentReferenceName(u"plain.txt"), u"plain.txt");
    EXPECT_EQ(AttachmentReferenceName(u"C:\\dir\\"), u"");
}

TEST(AttachmentItems, CollectFromFileFillsThePreviewRecord) {
    tallow::testing::TempFolder folder;
    tallow::MailboxFile file;
    // A stale value is set first so the test shows the call replaces the field rather than keeping
    // or extending it.
    file.m_preview.strAttachmentNames = u"stale";
    // Write returns the file's path in UTF-8, so it is converted before being passed to the call.
    const std::string mht = folder.Write("Tmp1.mht", Mixed({"Content-Type: image/gif; name=a.gif"}));
    EXPECT_EQ(tallow::CollectAttachmentNames(file, tallow::text::Utf8ToUtf16(mht)).strAttachmentNames, u"a.gif");
    // A file that cannot be read gives the emptied record.
    EXPECT_EQ(tallow::CollectAttachmentNames(file, folder.Path16() + u"/missing.mht").strAttachmentNames, u"");
}

}  // namespace
