/*
 * Drives CMimeHeader through Load and its lookups. Load parses name: value fields up to the empty
 * line, keeps folded continuation lines inside the value and decodes encoded words. It returns the
 * bytes consumed, or 0 in the failing cases the table lists. Later tests look up fields by name,
 * read Content-Type parameters in plain and extended forms and classify the media type; the last
 * two check MimeRegistry's field coders and MimeCharClass's bits. LoadHeader and ContentTypeParam
 * wrap a fresh load, so each table row is one call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/FieldCode.h"
#include "mime/MimeCharClass.h"
#include "mime/MimeHeader.h"
#include "mime/MimeRegistry.h"

namespace tallow::mime {
namespace {

// Keeps Load's result next to the fields as name and value pairs, so a row can compare both at
// once.
struct Loaded {
    int64_t result;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value
};

// A fresh header for each call; the text needs no terminating zero byte, because its size is
// passed.
Loaded LoadHeader(std::string_view text) {
    CMimeHeader h;
    Loaded r{h.Load(text.data(), text.size()), {}};
    for (const HeaderField& f : h.Fields()) r.fields.emplace_back(f.name, f.value);
    return r;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

TEST(HeaderLoad, Table) {
    struct Case {
        std::string text;
        int64_t result;
        Fields fields;
    };
    // The result counts bytes through the blank line's CR LF. In the first row, "Subject: a" is
    // 10, CR LF is 2, " b" is 2, CR LF is 2 and the blank CR LF is 2, giving 18. Blanks around a
    // value are dropped and inner folding is kept. A header that ends at the end of the data or at
    // a 0 byte still succeeds with the bytes read so far.
    const Case cases[] = {
        {"Subject: a\r\n b\r\n\r\n", 18, {{"Subject", "a\r\n b"}}},
        {"X-Test:value\r\n\r\n", 16, {{"X-Test", "value"}}},
        {"X-Test:   \r\n\r\n", 14, {{"X-Test", ""}}},
        {"A: 1\r\nB:\t2\r\n\r\nbody", 14, {{"A", "1"}, {"B", "2"}}},
        {"A: 1\r\n\tx\r\n  y\r\nB: 2\r\n\r\n", 23, {{"A", "1\r\n\tx\r\n  y"}, {"B", "2"}}},
        // A message read from the line break before its "From " line.
        {"\nFrom a@b Mon Jan  1 00:00:00 2024\r\nTo: x\r\n\r\n", 45, {{"To", "x"}}},
        // The "From " line itself: a colon in the time makes a name of the text before it.
        {"From a@b Mon Jan  1 00:00:00 2024\r\n\r\n", 37, {{"From a@b Mon Jan  1 00", "00:00 2024"}}},
        {"From a@b\r\n\r\n", 12, {{"", "From a@b"}}},
        // No final CR LF: earlier fields stay, the load fails.
        {"A: 1\r\nB: 2", 0, {{"A", "1"}}},
        {"A: 1\r\nB: 2\r\n", 12, {{"A", "1"}, {"B", "2"}}},        // ends at the end of the data
        {std::string("A: 1\r\n\0B: 2\r\n", 13), 6, {{"A", "1"}}},  // ends at a 0 byte
        {"A: 1\r\n\r", 7, {{"A", "1"}}},                           // a lone CR at the end never reaches past it
        {"", 0, {}},
        {"A: 1\r\n \r\nB: 2\r\n\r\n", 17, {{"A", "1\r\n "}, {"B", "2"}}},
        // A bare-LF header has no field end.
        {"A: 1\nB: 2\n\n", 0, {}},
        {"Subject: =?UTF-8?B?SGk=?=\r\n\r\n", 29, {{"Subject", "Hi"}}},
        {"X: =?a?Q?1?= \r\n =?a?Q?2?=\r\n\r\n", 29, {{"X", "12"}}},  // folding between words goes
    };
    for (const Case& c : cases) {
        const Loaded r = LoadHeader(c.text);
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.fields, c.fields) << c.text;
    }
}

// FieldValue and FindField ignore case and return the first field with a name, so the later TO is
// never seen; FindField keeps the name as it was written.
TEST(HeaderLoad, FirstFieldWinsAndCaseIsIgnored) {
    CMimeHeader h;
    const std::string text = "To: first\r\nsubject: s\r\nTO: second\r\n\r\n";
    h.Load(text.data(), text.size());
    ASSERT_NE(h.FieldValue("to"), nullptr);
    EXPECT_EQ(*h.FieldValue("to"), "first");
    EXPECT_EQ(*h.FieldValue("Subject"), "s");
    EXPECT_EQ(h.FieldValue("Cc"), nullptr);
    EXPECT_EQ(h.FindField("Subject")->name, "subject");
}

// Each encoded word is decoded to its own bytes with no conversion, so the value mixes bytes from
// two charsets; the field's charset is the first word's.
TEST(HeaderLoad, EncodedSubjectKeepsFirstCharset) {
    CMimeHeader h;
    const std::string text = "Subject: x =?ISO-8859-1?Q?caf=E9?= =?UTF-8?B?w6k=?=\r\n\r\n";
    h.Load(text.data(), text.size());
    const HeaderField* f = h.FindField("subject");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->value, "x caf\xE9\xC3\xA9");
    EXPECT_EQ(f->charset, "ISO-8859-1");
}

// Builds a one-field header around the given Content-Type and returns the plain parameter; a
// parameter that is not found gives an empty string.
std::string ContentTypeParam(std::string_view contentType, std::string_view param) {
    CMimeHeader h;
    const std::string text = "Content-Type: " + std::string(contentType) + "\r\n\r\n";
    h.Load(text.data(), text.size());
    return std::string(h.FieldParameter("content-type", param));
}

TEST(HeaderParameters, Table) {
    struct Case {
        const char* contentType;
        const char* param;
        const char* value;
    };
    // A parameter is found only after a ';', by a name that starts the item, with case ignored. A
    // quoted value runs to the next quote with no escapes; an unquoted one ends at '=', ',' or
    // ';'. An unclosed quote gives an empty value.
    const Case cases[] = {
        {"text/plain; name=\"a b.txt\"", "name", "a b.txt"},
        {"text/plain; name=a.txt;", "name", "a.txt"},
        {"text/plain; NAME=x", "name", "x"},
        {"text/plain; filename=x", "name", ""},
        {"text/plain; name = x", "name", "x"},  // blanks around "="
        {"text/plain; charset=us-ascii; name=r.pdf", "name", "r.pdf"},
        {"multipart/mixed;\r\n\tboundary=\"XYZ\"", "boundary", "XYZ"},
        {"multipart/mixed; boundary=----=_Part_1", "boundary", "----"},  // "=" ends a token
        {"multipart/mixed; boundary=\"a\\\"b\"", "boundary", "a\\"},     // no escapes
        {"text/plain; name=\"unclosed", "name", ""},                     // unclosed quote: empty token
        {"text/plain; name=a,b.pdf", "name", "a"},                       // "," ends a token
        {"text/plain; name=\"a,b.pdf\"", "name", "a,b.pdf"},
        {"text/plain; name=r\xE9sum\xE9.pdf", "name", "r\xE9sum\xE9.pdf"},
        {"text/plain; name=\"\"", "name", ""},
        {"text/plain name=x", "name", ""},  // no ";" at all
        {"text/plain; name*=x", "name", ""},
        {"text/plain; x=\"; name=y\"", "name", ""},  // inside a quoted value
        {"text/plain; junk name=x", "name", ""},     // the name must start the item
        {"text/plain;;; name=v.txt", "name", "v.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentTypeParam(c.contentType, c.param), c.value) << c.contentType;
    }
}

TEST(HeaderParameters, ExtendedForms) {
    struct Case {
        const char* contentType;
        bool found;
        std::string bytes;
        const char* charset;
    };
    // Extended name*= values may carry charset''text with percent escapes. Numbered sections join
    // in number order up to the first gap, and the first of each number counts. Any plain name=
    // wins, even when empty. The charset is empty when none was given, and a decoded 0 byte ends
    // the text.
    const Case cases[] = {
        {"a/b; name*=UTF-8''R%C3%A9sum%C3%A9.docx", true, "R\xC3\xA9sum\xC3\xA9.docx", "UTF-8"},
        {"a/b; name*0*=utf-8''%C3%A9t; name*1=\"e report\"; name*2*=.pdf", true, "\xC3\xA9te report.pdf", "utf-8"},
        {"a/b; name*1=b; name*0=a", true, "ab", ""},              // sections out of order
        {"a/b; name*0=a; name*2=c", true, "a", ""},               // a gap ends them
        {"a/b; name*1=b", false, "", ""},                         // no section 0
        {"a/b; name*0=a; name*0=z; name*1=b", true, "ab", ""},    // the first of a number counts
        {"a/b; name*01=x; name*0=a", true, "a", ""},              // leading zeros are no number
        {"a/b; name*=x''plain; name=\"p\"", true, "p", ""},       // the plain form wins ...
        {"a/b; name=\"\"; name*=x''ext", true, "", ""},           // ... even empty
        {"a/b; NAME*=utf-8'en'%41%4a%4", true, "AJ%4", "utf-8"},  // case ignored; bad escapes stay
        {"a/b; name*=%41%zz", true, "A%zz", ""},                  // no apostrophes: all text
        {"a/b; name*=\"utf-8''a%20b\"", true, "a b", "utf-8"},    // quoted
        {"a/b; name*0=\"''%41\"", true, "''%41", ""},             // unencoded section 0: literal
        {"a/b; name*=utf-8''a%00b", true, "a", "utf-8"},          // a decoded 0 ends it
        {"a/b; names*=x''y", false, "", ""},
        {"a/b; name*x=y", false, "", ""},
    };
    for (const Case& c : cases) {
        CMimeHeader h;
        const std::string text = std::string("Content-Type: ") + c.contentType + "\r\n\r\n";
        h.Load(text.data(), text.size());
        // FindField is dereferenced without a check because every row loads a Content-Type field.
        const ParameterText p = h.FindField("Content-Type")->DecodedParameter("name");
        EXPECT_EQ(p.found, c.found) << c.contentType;
        EXPECT_EQ(p.bytes, c.bytes) << c.contentType;
        EXPECT_EQ(p.charset, c.charset) << c.contentType;
    }
}

// A plain name that holds an encoded word gives that word's raw bytes, unconverted, and reports
// the word's charset.
TEST(HeaderParameters, PlainNameTakesTheEncodedWordCharset) {
    CMimeHeader h;
    const std::string text = "Content-Type: a/b; name=\"=?koi8-r?B?8NLJ18XU?=\"\r\n\r\n";
    h.Load(text.data(), text.size());
    const ParameterText p = h.AttachmentName();
    EXPECT_EQ(p.bytes, "\xF0\xD2\xC9\xD7\xC5\xD4");
    EXPECT_EQ(p.charset, "koi8-r");
}

// ContentTypeName reads only Content-Type's name parameter, so it is empty here, while
// DispositionFilename finds filename in Content-Disposition. An attachment disposition makes
// IsAttachment true; a header never loaded has no boundary and is no attachment.
TEST(HeaderParameters, AttachmentAccessors) {
    CMimeHeader h;
    const std::string text =
        "Content-Type: application/pdf\r\n"
        "Content-Disposition: attachment; filename=\"r.pdf\"\r\n\r\n";
    h.Load(text.data(), text.size());
    EXPECT_EQ(h.ContentTypeName(), "");
    EXPECT_EQ(h.DispositionFilename(), "r.pdf");
    EXPECT_TRUE(h.IsAttachment());
    CMimeHeader none;
    EXPECT_FALSE(none.IsAttachment());
    EXPECT_EQ(none.Boundary(), "");
}

TEST(HeaderMediaType, Table) {
    struct Case {
        const char* contentType;  // nullptr: no Content-Type field
        int index;
        const char* mainType;
    };
    // Without Content-Type the index is text and MainType is "text". Otherwise the start of the
    // value is compared, case ignored, with each known type name, so "textual" counts as text
    // while "tex" and the empty value fall to other. MainType gives the text before '/', or the
    // whole value, as written.
    const Case cases[] = {
        {nullptr, kMediaText, "text"},
        {"Text/HTML", kMediaText, "Text"},
        {"x-unknown/y", kMediaOther, "x-unknown"},
        {"image/gif", kMediaImage, "image"},
        {"AUDIO/x", kMediaAudio, "AUDIO"},
        {"video/mp4", kMediaVideo, "video"},
        {"application/pdf; name=a", kMediaApplication, "application"},
        {"multipart/mixed;\r\n\tboundary=\"XYZ\"", kMediaMultipart, "multipart"},
        {"message/rfc822", kMediaMessage, "message"},
        {"textual", kMediaText, "textual"},  // a prefix test, as the table says
        {"tex", kMediaOther, "tex"},
        {"", kMediaOther, ""},
    };
    for (const Case& c : cases) {
        CMimeHeader h;
        // An X field follows in every row, so each header holds at least one field even without
        // Content-Type.
        std::string text = c.contentType ? "Content-Type: " + std::string(c.contentType) + "\r\n" : "";
        text += "X: y\r\n\r\n";
        h.Load(text.data(), text.size());
        EXPECT_EQ(h.MediaTypeIndex(), c.index) << text;
        EXPECT_EQ(h.MainType(), c.mainType) << text;
    }
}

// Cuts at ';' and drops the blanks and tabs before it; without a ';' the value comes back whole,
// trailing blanks included.
TEST(HeaderField, ValueWithoutParameters) {
    HeaderField f;
    f.value = "text/plain \t; charset=x";
    EXPECT_EQ(f.ValueWithoutParameters(), "text/plain");
    f.value = "text/plain  ";
    EXPECT_EQ(f.ValueWithoutParameters(), "text/plain  ");
}

// The coder is picked by field name, case ignored. Subject and Content-Description start at quote
// state 255. To and Resent-Reply-To split at ',' and ':', and Content-Disposition splits at ';'
// but not ','. An empty name gets a coder that splits at neither and starts at 0.
TEST(FieldCoderRegistry, ClassesByFieldName) {
    MimeRegistry& r = MimeRegistry::Instance();
    EXPECT_EQ(r.CreateFieldCoder("subject")->InitialQuoteState(), 255);
    EXPECT_EQ(r.CreateFieldCoder("Content-Description")->InitialQuoteState(), 255);
    EXPECT_TRUE(r.CreateFieldCoder("RESENT-REPLY-TO")->IsDelimiter(','));
    EXPECT_TRUE(r.CreateFieldCoder("To")->IsDelimiter(':'));
    EXPECT_TRUE(r.CreateFieldCoder("Content-Disposition")->IsDelimiter(';'));
    EXPECT_FALSE(r.CreateFieldCoder("Content-Disposition")->IsDelimiter(','));
    auto plain = r.CreateFieldCoder("");
    EXPECT_FALSE(plain->IsDelimiter(','));
    EXPECT_FALSE(plain->IsDelimiter(';'));
    EXPECT_EQ(plain->InitialQuoteState(), 0);
}

// Each byte maps to OR-ed class bits. Only the upper-case letter carries the hex-digit bit, tab is
// both control and space, and the quote is both special and printable. Byte 127 is control only,
// and 0xE9, outside ASCII, has no class.
TEST(MimeCharClass, Bits) {
    EXPECT_EQ(MimeCharClass('A'), kMimeAlnum | kMimeHexDigit);
    EXPECT_EQ(MimeCharClass('a'), kMimeAlnum);  // lower case is no hex digit here
    EXPECT_EQ(MimeCharClass('\t'), kMimeControl | kMimeSpace);
    EXPECT_EQ(MimeCharClass(' '), kMimeSpace);
    EXPECT_EQ(MimeCharClass('"'), kMimeSpecial | kMimePrintable);
    EXPECT_EQ(MimeCharClass('_'), kMimePrintable);
    EXPECT_EQ(MimeCharClass(127), kMimeControl);
    EXPECT_EQ(MimeCharClass(0xE9), 0);
}

}  // namespace
}  // namespace tallow::mime
