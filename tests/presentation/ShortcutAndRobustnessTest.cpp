// The listing reads leaf headers without decoding content; these tests hold
// that shortcut to the full parse, and feed the summary hostile input.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mime/MimeMessage.h"
#include "presentation/AttachmentNames.h"
#include "presentation/BrowserDocument.h"
#include "presentation/LineEnds.h"
#include "presentation/SummaryExtractor.h"

namespace {

using tallow::MessageSummary;

// The summary as the plain full load gives it.
MessageSummary FullParseSummary(std::string bytes) {
    // Bytes with no CR LF pair before the first 0 byte are rewritten to CR LF ends, as the
    // extractor does to its own buffer; a message that already holds a pair is loaded as it
    // stands.
    if (!tallow::HasCrLfBeforeNul(bytes)) tallow::NormalizeLineEnds(bytes);
    // After that rewrite, a leading bare LF has become CR LF, so this one check skips both a
    // leading "\n" and a leading "\r\n" and the parse starts at the "From " line.
    const bool skip = bytes.size() >= 2 && bytes[0] == '\r' && bytes[1] == '\n';
    tallow::mime::CMimeMessage message;
    message.Load(bytes.data() + (skip ? 2 : 0), bytes.size() - (skip ? 2 : 0));
    MessageSummary s;
    // A missing field gives empty text; a present one goes from raw bytes to display text the same
    // way for all four fields.
    auto text = [&](const char* name) {
        const std::string* v = message.FieldValue(name);
        return v ? tallow::mime::BytesToDisplayText(*v) : std::u16string();
    };
    s.To = text("To");
    s.From = text("From");
    s.Subject = text("Subject");
    s.Date = text("Date");
    // Only leaf parts are asked, so a multipart container never sets the flag by itself.
    std::vector<const tallow::mime::CMimeBody*> leaves;
    message.CollectLeafParts(leaves);
    // OR-ing 0 or 1 leaves the flag at 1 once any leaf is an attachment, whatever the later leaves
    // say.
    for (auto* leaf : leaves) s.hasAttachments |= leaf->IsAttachment() ? 1 : 0;
    return s;
}

// Varied messages: nesting, missing and repeated boundaries, damaged
// encodings, names and filenames, LF and CR LF, truncation at random points.
std::string RandomMessage(std::mt19937& rng) {
    // Each pick draws from rng, so the whole sequence of messages is fixed by the seed.
    auto pick = [&](std::initializer_list<const char*> options) {
        std::uniform_int_distribution<size_t> d(0, options.size() - 1);
        return std::string(*(options.begin() + d(rng)));
    };
    // std::function lets the lambda call itself for the nested parts.
    std::function<std::string(int)> part = [&](int depth) -> std::string {
        std::string h =
            pick({"", "Content-Transfer-Encoding: base64\n", "Content-Transfer-Encoding: quoted-printable\n",
                  "Content-Disposition: attachment; filename=\"f.bin\"\n", "Content-ID: <x@y>\n"});
        // From depth 4 on a part is always a leaf, so nesting stops at five levels; "broken" makes
        // a multipart whose boundary parameter is unclosed, missing or empty.
        const std::string kind = depth < 4 ? pick({"leaf", "leaf", "multi", "multi", "broken"}) : "leaf";
        if (kind == "leaf") {
            h += pick({"Content-Type: text/plain\n", "Content-Type: image/png; name=p.png\n",
                       "Content-Type: application/pdf; name=\"a, b.pdf\"\n", "", "Content-Type: message/rfc822\n",
                       "Content-Type: text/html; name=\n"});
            // Bodies include damaged encodings, an unfinished "=?" and a stray "--b0" line that
            // can pass for a delimiter of the outermost multipart.
            return h + "\n" + pick({"SGVsbG8=", "=41=4a=\n", "plain text\nmore", "", "=?", "--b0\n"}) + "\n";
        }
        // The boundary is named after the depth, so each level has its own; a broken multipart
        // still separates its children with it, though its header declares none or another.
        const std::string b = "b" + std::to_string(depth);
        h += "Content-Type: multipart/" + pick({"mixed", "alternative", "related"}) +
             (kind == "broken" ? pick({"; boundary=\"unclosed\n", "\n", "; boundary=\n"}) : "; boundary=" + b + "\n");
        std::string body = h + "\n" + pick({"", "preamble\n"});
        std::uniform_int_distribution<int> n(0, 3);
        // Zero to three children, so empty multiparts occur too.
        for (int i = n(rng); i > 0; --i) body += "--" + b + "\n" + part(depth + 1);
        const std::string close = "--" + b + "--\n";
        // One time in three the closing delimiter is left out.
        return body + (rng() % 3 == 0 ? "" : close) + pick({"", "epilogue\n"});
    };
    // Half the messages start with the LF before "From " that the listing hands over; the picked
    // line adds a second From, a folded line with nothing to continue, a repeated Subject or a
    // lone CR.
    std::string m = std::string(rng() % 2 ? "\n" : "") +
                    "From x@y Mon Jan  1 10:00:00 2024\nTo: t\nSubject: =?UTF-8?B?w6k=?=\n" +
                    pick({"From: f\n", " folded start\n", "Subject: second\n", "\r"}) + part(0);
    // Half are turned to CR LF before the damage, so an inserted pair or CR can mix both kinds of
    // line end.
    if (rng() % 2) {
        std::string crlf;
        for (char c : m) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
        m.swap(crlf);
    }
    // Damage: a CR LF pair, a lone CR, a 0 byte or a cut at a random place.
    switch (rng() % 8) {
    // The position ranges over 0 to size inclusive, so the end of the message can be hit.
    case 0: m.insert(rng() % (m.size() + 1), "\r\n"); break;
    case 1: m.insert(rng() % (m.size() + 1), "\r"); break;
    case 2: m.insert(rng() % (m.size() + 1), std::string(1, '\0')); break;
    // The cut can leave anything from an empty string to the whole message.
    case 3: m.resize(rng() % (m.size() + 1)); break;
    default: break;
    }
    return m;
}

TEST(Shortcut, SummaryEqualsTheFullParseOnVariedMessages) {
    std::mt19937 rng(12345);
    int withAttachments = 0;
    // Reused across all iterations as the buffer SummarizeUnixMessage is given.
    std::string scratch;
    for (int i = 0; i < 4000; ++i) {
        const std::string message = RandomMessage(rng);
        // The extractor rewrites the string it is given, so it gets a copy and the original stays
        // intact for the reference parse and the failure message.
        std::string buffer = message;
        const MessageSummary reference = FullParseSummary(message);
        const MessageSummary fast = tallow::ExtractMessageSummary(buffer, false, {});
        ASSERT_EQ(fast, reference) << "message " << i << ":\n" << message;
        ASSERT_EQ(tallow::SummarizeUnixMessage(message, scratch), reference) << "message " << i << ":\n" << message;
        withAttachments += fast.hasAttachments;
    }
    // Between 300 and 3600 of the 4000 messages must have the flag set.
    EXPECT_GT(withAttachments, 300);  // both outcomes are exercised
    EXPECT_LT(withAttachments, 3600);
}

// The copy is what the extractor may rewrite.
MessageSummary Summarize(std::string bytes) { return tallow::ExtractMessageSummary(bytes, false, {}); }

// 5000 multiparts nested under the same boundary "b" with a named image at the bottom; all three
// readers must return, and the top-level subject must still read.
TEST(Robustness, DeepNestingIsBounded) {
    std::string m = "Subject: deep\r\n";
    for (int i = 0; i < 5000; ++i) m += "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n";
    m += "Content-Type: image/gif; name=deep.gif\r\n\r\nx\r\n";
    EXPECT_EQ(Summarize(m).Subject, u"deep");
    // Only its returning is checked.
    tallow::AttachmentNamesOf(m);
    EXPECT_FALSE(tallow::BuildBrowserDocument(m).empty());
}

TEST(Robustness, HostileShapesFinishQuickly) {
    // Each input is one shape: long runs with no line break, an unterminated field, unfinished
    // encoded words, many empty parts, all-0 or all-CR buffers, and a quoted name that never
    // closes.
    const std::vector<std::string> inputs = {
        std::string(4 << 20, '='),                             // lone "=" runs
        "Subject: " + std::string(2 << 20, '?') + "\r\n\r\n",  // megabyte-long header line
        "Subject: " + std::string(1 << 20, 'x'),               // unterminated megabyte field
        [] {
            std::string s;
            // 200000 encoded-word openings that never close, 800000 bytes in all.
            for (int i = 0; i < 200000; ++i) s += "=?a?";
            return s;
        }(),
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n" +
            [] {
                std::string s;
                // 100000 empty parts under a single boundary.
                for (int i = 0; i < 100000; ++i) s += "--b\r\n\r\n";
                return s;
            }(),
        std::string(1 << 20, '\0'),
        std::string(1 << 20, '\r'),
        "Content-Type: text/plain; name=\"" + std::string(1 << 20, 'n'),
    };
    // A quadratic walk over a megabyte would take many minutes; processor
    // time keeps a busy or sanitized build from counting against the bound.
    for (const std::string& input : inputs) {
        const std::clock_t start = std::clock();
        Summarize(input);
        tallow::AttachmentNamesOf(input);
        tallow::BuildBrowserDocument(input);
        // The first 40 bytes name the input that was too slow.
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 30.0) << input.substr(0, 40);
    }
}

TEST(Robustness, LargeAttachmentScalesLinearly) {
    // One big base64 attachment: twice the size must not take four times as long.
    auto message = [](size_t lines) {
        std::string m =
            "Subject: big\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
            "Content-Type: application/octet-stream; name=big.bin\n"
            "Content-Transfer-Encoding: base64\n\n";
        // With its LF each line is 77 bytes, which is what the reserve counts on.
        const std::string line(76, 'A');
        m.reserve(m.size() + lines * 77 + 16);
        for (size_t i = 0; i < lines; ++i) m += line + "\n";
        return m + "--b--\n";
    };
    // Processor time, best of three, so that a busy machine does not count.
    auto timeOf = [&](size_t lines) {
        const std::string m = message(lines);
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const std::clock_t start = std::clock();
            // Every run must still find the attachment.
            EXPECT_EQ(Summarize(m).hasAttachments, 1);
            tallow::AttachmentNamesOf(m);
            best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return best;
    };
    // 100000 lines of 77 bytes are 7.7 MB and 200000 are 15.4 MB.
    const double small = timeOf(100000), large = timeOf(200000);  // about 8 and 16 MB
    // Linear work gives about twice the time and quadratic about four times; 3.5 leaves slack, and
    // 0.05 seconds covers clock granularity when both times are tiny.
    EXPECT_LT(large, small * 3.5 + 0.05);
}

}  // namespace
