#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "mime/MimeMessage.h"
#include "presentation/BrowserDocument.h"

using tallow::BuildBrowserDocument;
using tallow::mime::CMimeBody;
using tallow::mime::CMimeMessage;

namespace {

struct Shown {
    std::string bodyType;  // the first part's Content-Type value
    std::string body;      // its decoded bytes
    std::vector<std::string> inlineIds;
};

// Reads the document back with the MIME library: it must be a CR LF
// multipart/related whose parts are all base64.
Shown Parse(const std::string& doc) {
    Shown shown;
    EXPECT_EQ(doc.find("\n"), doc.find("\r\n") + 1);
    for (size_t p = doc.find('\n'); p != std::string::npos; p = doc.find('\n', p + 1))
        EXPECT_EQ(doc[p - 1], '\r') << "bare LF at " << p;
    CMimeMessage message;
    EXPECT_GT(message.Load(doc.data(), doc.size()), 0);
    EXPECT_EQ(message.MediaTypeIndex(), tallow::mime::kMediaMultipart);
    const auto& parts = message.Children();
    if (parts.empty()) return shown;
    shown.bodyType = *parts[0]->FieldValue("Content-Type");
    shown.body = std::string(parts[0]->ContentView());
    for (size_t i = 1; i < parts.size(); ++i) {
        EXPECT_EQ(*parts[i]->FieldValue("Content-Transfer-Encoding"), "base64");
        shown.inlineIds.push_back(*parts[i]->FieldValue("Content-ID"));
    }
    return shown;
}

struct DocCase {
    const char* name;
    std::string mht;
    std::string expectedType;  // Content-Type of the body part
    std::string mustShow;      // text the body part must contain
    std::string mustNotShow;   // text it must not contain ("" for none)
};

class BrowserDocumentCases : public ::testing::TestWithParam<DocCase> {};

TEST_P(BrowserDocumentCases, ShowsTheMessageText) {
    const DocCase& c = GetParam();
    const Shown shown = Parse(BuildBrowserDocument(c.mht));
    EXPECT_EQ(shown.bodyType, c.expectedType);
    EXPECT_NE(shown.body.find(c.mustShow), std::string::npos) << shown.body;
    if (!c.mustNotShow.empty()) {
        EXPECT_EQ(shown.body.find(c.mustNotShow), std::string::npos) << shown.body;
    }
}

const std::string kAlt =
    "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: text/plain\n\nplain version\n"
    "--a\nContent-Type: text/html; charset=utf-8\n\n<p>html version</p>\n--a--\n";

INSTANTIATE_TEST_SUITE_P(
    Table, BrowserDocumentCases,
    ::testing::Values(
        // Plain text is escaped into a <pre>, its charset kept.
        DocCase{"PlainLf", "Subject: s\nContent-Type: text/plain; charset=iso-8859-1\n\na < b & c\n",
                "text/html; charset=\"iso-8859-1\"", "<pre>a &lt; b &amp; c", ""},
        DocCase{"NoContentTypeCrLf", "Subject: s\r\n\r\nhello\r\n", "text/html; charset=\"utf-8\"", "hello", ""},
        // The "From " line of a Unix mailbox is not taken for a header.
        DocCase{"FromSeparator", "From a@b Mon Jan  1 10:00:00 2024\nSubject: s\n\nbody text\n",
                "text/html; charset=\"utf-8\"", "body text", "From a@b"},
        DocCase{"HtmlQuotedPrintable",
                "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                "<b>caf=C3=A9</b>\n",
                "text/html; charset=\"utf-8\"", "<b>caf\xC3\xA9</b>", ""},
        DocCase{"Base64Plain", "Content-Type: text/plain\nContent-Transfer-Encoding: base64\n\naGVsbG8gd29ybGQ=\n",
                "text/html; charset=\"utf-8\"", "hello world", ""},
        // Undeclared 8bit Latin-1 is not UTF-8: read as Windows-1252.
        DocCase{"EightBitLatin1", "Content-Transfer-Encoding: 8bit\n\ncaf\xE9\n", "text/html; charset=\"windows-1252\"",
                "caf\xE9", ""},
        DocCase{"AlternativePrefersHtml", kAlt, "text/html; charset=\"utf-8\"", "html version", "plain"},
        DocCase{"MixedWithAttachment",
                "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\nsee file\n"
                "--m\nContent-Type: application/pdf; name=a.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
                "--m--\n",
                "text/html; charset=\"utf-8\"", "see file", "%PDF"},
        DocCase{"NestedAlternativeInMixed",
                "Content-Type: multipart/mixed; boundary=m\n\n--m\n" + kAlt +
                    "\n--m\nContent-Type: text/plain; name=n.txt\nContent-Disposition: attachment\n\nnotes\n--m--\n",
                "text/html; charset=\"utf-8\"", "html version", "notes"},
        DocCase{"CrOnly", "Subject: s\r\rcr body\r", "text/html; charset=\"utf-8\"", "cr body", ""},
        // A header that never ends still shows the text it holds.
        DocCase{"BrokenHeader", "Subject: no end", "text/html; charset=\"utf-8\"", "Subject: no end", ""},
        // A multipart whose delimiter never comes shows its body as text.
        DocCase{"MissingDelimiter", "Content-Type: multipart/mixed; boundary=zz\n\nonly a preamble\n",
                "text/html; charset=\"utf-8\"", "only a preamble", ""},
        // Header injection through the charset is cut down to a token.
        DocCase{"HostileCharset", "Content-Type: text/plain; charset=\"x\r\n X-Evil: 1\"\n\nbody\n",
                "text/html; charset=\"xX-Evil1\"", "body", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserDocument, RelatedCarriesOnlyReferencedInlineParts) {
    const std::string mht =
        "Content-Type: multipart/related; boundary=r\n\n--r\nContent-Type: text/html\n\n"
        "<img src=\"cid:logo@x\"><img src='CID:pic%201'>\n"
        "--r\nContent-Type: image/png\nContent-ID: <logo@x>\nContent-Transfer-Encoding: base64\n\niVBORw==\n"
        "--r\nContent-Type: image/gif\nContent-ID: <unused@x>\n\nGIF\n"
        "--r\nContent-Type: image/jpeg\nContent-ID: <pic 1>\n\nJPEG\n--r--\n";
    const Shown shown = Parse(BuildBrowserDocument(mht));
    EXPECT_NE(shown.body.find("cid:logo@x"), std::string::npos);
    EXPECT_EQ(shown.inlineIds, (std::vector<std::string>{"<logo@x>", "<pic 1>"}));
}

// Repeated references, ids shared by several parts and percent-encoded
// references: each reference takes the first part in text order not yet
// taken whose id is the reference or its decoded form.
TEST(BrowserDocument, ReferencesTakeTheFirstPartNotYetTaken) {
    const std::string mht =
        "Content-Type: multipart/related; boundary=r\n\n--r\nContent-Type: text/html\n\n"
        "<img src=cid:a><img src=cid:%61><img src=cid:a><img src=cid:b%20c><img src=cid:b%20c>"
        "<img src='cid:b c'><img src=cid:%62%20c>\n"
        "--r\nContent-Type: image/png\nContent-ID: <b c>\n\n1\n"
        "--r\nContent-Type: image/png\nContent-ID: <a>\n\n2\n"
        "--r\nContent-Type: image/png\nContent-ID: <b%20c>\n\n3\n"
        "--r\nContent-Type: image/png\nContent-ID: <a>\n\n4\n"
        "--r\nContent-Type: image/png\nContent-ID: <b c>\n\n5\n--r--\n";
    const Shown shown = Parse(BuildBrowserDocument(mht));
    // "a" takes part 2; "%61" decodes to "a" and takes part 4; "b%20c" takes
    // part 1 (its decoded form comes first), then "b c" part 5; "%62%20c"
    // finds nothing left.
    EXPECT_EQ(shown.inlineIds, (std::vector<std::string>{"<a>", "<a>", "<b c>", "<b c>"}));
}

TEST(BrowserDocument, ManyDistinctReferencesCostLinearTime) {
    std::string mht = "Content-Type: multipart/related; boundary=r\n\n--r\nContent-Type: text/html\n\n";
    for (int i = 0; i < 60000; ++i) mht += "<img src=\"cid:n" + std::to_string(i) + "\">";
    mht += "\n--r\nContent-Type: image/png\nContent-ID: <n59999>\n\nx\n--r--\n";
    const std::clock_t start = std::clock();
    const Shown shown = Parse(BuildBrowserDocument(mht));
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 1.0);  // a list search per reference: seconds
    EXPECT_EQ(shown.inlineIds, (std::vector<std::string>{"<n59999>"}));
}

// Each level is a "related" whose start part is its only child: a search
// that tries the start part and then every child again doubles per level.
TEST(BrowserDocument, NestedRelatedStartPartsAreSearchedOnce) {
    std::string mht = "Subject: deep\n";
    const int depth = 26;
    for (int i = 0; i < depth; ++i) {
        const std::string n = std::to_string(100000 + i);  // none a prefix of another
        mht += "Content-Type: multipart/related; boundary=\"r" + n + "\"; start=\"<p" + n + ">\"\n\n--r" + n +
               "\nContent-ID: <p" + n + ">\n";
    }
    mht += "Content-Type: image/png\n\nx\n";
    for (int i = depth - 1; i >= 0; --i) mht += "--r" + std::to_string(100000 + i) + "--\n";
    const std::clock_t start = std::clock();
    const std::string doc = BuildBrowserDocument(mht);
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
    EXPECT_EQ(Parse(doc).bodyType, "text/html; charset=\"utf-8\"");
}

TEST(BrowserDocument, LoneImageIsShownAsAnImage) {
    const Shown shown =
        Parse(BuildBrowserDocument("Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"));
    EXPECT_NE(shown.body.find("<img src=\"cid:"), std::string::npos);
    ASSERT_EQ(shown.inlineIds.size(), 1u);
}

TEST(BrowserDocument, EmptyAndZeroBytesDoNotBreakIt) {
    EXPECT_EQ(Parse(BuildBrowserDocument("")).bodyType, "text/html; charset=\"utf-8\"");
    EXPECT_EQ(Parse(BuildBrowserDocument(std::string("\0\0\n\0", 4))).bodyType.substr(0, 9), "text/html");
}

}  // namespace

// Marks: every occurrence of one ASCII word, ignoring case (the search's own
// matching is tested with it; here only where marks may go).
tallow::MarkRanges MarkWord(std::u16string word) {
    return [word](std::u16string_view text) {
        std::vector<std::pair<size_t, size_t>> ranges;
        std::u16string lower(text);
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        for (size_t at = lower.find(word); at != std::u16string::npos; at = lower.find(word, at + word.size()))
            ranges.emplace_back(at, at + word.size());
        return ranges;
    };
}

TEST(BrowserDocument, MarksWordsOnlyInTheBodyText) {
    const struct {
        const char* name;
        std::string mht;
        std::u16string word;
        std::string expected;  // the marked body from its first '<body' or '<pre' on, up to what follows
    } cases[] = {
        {"plain text in Latin-1 becomes UTF-8 with its marks",
         "Content-Type: text/plain; charset=iso-8859-1\n\nHarvest & caf\xe9 harvest\n", u"harvest",
         "<pre><mark>Harvest</mark> &amp; caf\xc3\xa9 <mark>harvest</mark>"},
        {"attributes, scripts and styles keep the word unmarked",
         "Content-Type: text/html; charset=utf-8\n\n<html><body><p title=\"harvest\">The <b>harvest</b></p>"
         "<script>var harvest = 1;</script><style>.harvest{}</style></body></html>\n",
         u"harvest",
         "<body><p title=\"harvest\">The <b><mark>harvest</mark></b></p><script>var harvest = 1;</script>"
         "<style>.harvest{}</style></body>"},
        {"a word inside a character reference is not text", "Content-Type: text/html\n\n<p>&amp; amp &#35;</p>\n",
         u"amp", "<p>&amp; <mark>amp</mark> &#35;</p>"},
        {"an unclosed script ends the marks", "Content-Type: text/html\n\n<p>amp</p><script>amp\n", u"amp",
         "<p><mark>amp</mark></p><script>amp"},
    };
    for (const auto& c : cases) {
        const Shown shown = Parse(tallow::BuildMarkedDocument(c.mht, MarkWord(c.word)));
        EXPECT_NE(shown.bodyType.find("charset=\"utf-8\""), std::string::npos) << c.name;
        EXPECT_NE(shown.body.find(c.expected), std::string::npos) << c.name << "\n" << shown.body;
    }
}
