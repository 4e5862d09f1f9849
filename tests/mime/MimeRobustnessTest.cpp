// Hostile input: the parser must finish quickly, keep its stack bounded and
// never read outside the bytes it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mime/MimeMessage.h"
#include "tests/mime/MimeTestMessages.h"

namespace tallow::mime {
namespace {

using testing::Crlf;

// Loads from an exactly sized heap copy so that ASan sees any read past the end.
struct Parsed {
    CMimeMessage msg;
    int64_t result = 0;
};
std::unique_ptr<Parsed> LoadExact(const std::string& bytes, bool structureOnly = false) {
    auto copy = std::make_unique<char[]>(bytes.size() ? bytes.size() : 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    auto p = std::make_unique<Parsed>();
    p->result = structureOnly ? p->msg.LoadStructure(copy.get(), bytes.size()) : p->msg.Load(copy.get(), bytes.size());
    return p;
}

std::string NestedMultiparts(int levels, std::string_view payload = "x") {
    std::string m;
    std::vector<std::string> closes;
    for (int i = 0; i < levels; ++i) {
        // Same-width names: no boundary is a prefix of another.
        const std::string b = std::to_string(100000 + i);
        m.append("Content-Type: multipart/mixed; boundary=").append(b);
        m.append("\r\n\r\n--").append(b).append("\r\n");
        closes.push_back(std::string("\r\n--").append(b).append("--\r\n"));
    }
    m.append("Content-Type: text/plain; name=deep.txt\r\n\r\n").append(payload);
    for (auto it = closes.rbegin(); it != closes.rend(); ++it) m.append(*it);
    return m;
}

// Processor time, so that a busy machine does not fail the timing checks.
double CpuSecondsSince(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

int Depth(const CMimeBody& body) {
    int d = 0;
    for (const CMimeBody* b = &body; !b->Children().empty(); b = b->Children()[0].get()) ++d;
    return d;
}

TEST(MimeRobustness, NestingStopsAtTheDepthBound) {
    for (int levels : {kMaxMimeDepth, kMaxMimeDepth + 1, 5000}) {
        auto p = LoadExact(NestedMultiparts(levels));
        // Levels 0 .. kMaxMimeDepth - 1 have a child; the part at kMaxMimeDepth keeps none.
        EXPECT_EQ(Depth(p->msg), std::min(levels, kMaxMimeDepth)) << levels;
        std::vector<const CMimeBody*> leaves;
        p->msg.CollectLeafParts(leaves);
        EXPECT_EQ(leaves.size(), levels == kMaxMimeDepth ? 1u : 0u) << levels;
    }
}

TEST(MimeRobustness, DeepNestingAroundALargePartIsNotScannedPerLevel) {
    std::string payload;
    while (payload.size() < (8u << 20)) payload += std::string(76, 'A') + "\r\n";
    const std::string m = NestedMultiparts(kMaxMimeDepth, payload);
    const std::clock_t start = std::clock();
    CMimeMessage msg;
    msg.LoadStructure(m.data(), m.size());
    const double seconds = CpuSecondsSince(start);
    EXPECT_EQ(Depth(msg), kMaxMimeDepth);
    EXPECT_LT(seconds, 3.0);  // a search per level over 8 MB would be 8 GB of reading
}

// Around "--" lines every delimiter search meets a candidate every four
// bytes; a walk over them per level would be levels x candidates.
TEST(MimeRobustness, DeepNestingAroundDashLinesIsNotWalkedPerLevel) {
    std::string payload;
    while (payload.size() < (4u << 20)) payload += "--\r\n";
    const std::string m = NestedMultiparts(kMaxMimeDepth, payload);
    const std::clock_t start = std::clock();
    CMimeMessage msg;
    msg.LoadStructure(m.data(), m.size());
    const double seconds = CpuSecondsSince(start);
    EXPECT_EQ(Depth(msg), kMaxMimeDepth);
    EXPECT_LT(seconds, 1.5);
}

// Boundaries may hold a CR (an encoded word can put any byte there); such a
// boundary can run on into the next "\r\n--", and is indexed all the same.
TEST(MimeRobustness, BoundariesEndingInACarriageReturnAreIndexedToo) {
    std::string m;
    std::vector<std::string> closes;
    for (int i = 0; i < kMaxMimeDepth; ++i) {
        const std::string b = std::to_string(100000 + i);
        m += "Content-Type: multipart/mixed; boundary=\"=?us-ascii?Q?" + b + "=0D?=\"\r\n\r\n--" + b + "\r\r\n";
        closes.push_back("\r\n--" + b + "\r--\r\n");
    }
    m += "Content-Type: text/plain\r\n\r\n";
    while (m.size() < (4u << 20)) m += "--\r\n";
    for (auto it = closes.rbegin(); it != closes.rend(); ++it) m += *it;
    const std::clock_t start = std::clock();
    CMimeMessage msg;
    msg.LoadStructure(m.data(), m.size());
    const double seconds = CpuSecondsSince(start);
    EXPECT_EQ(Depth(msg), kMaxMimeDepth);
    EXPECT_LT(seconds, 1.5);
}

TEST(MimeRobustness, LargeBase64AttachmentIsLinear) {
    // 24 MB of base64 in 76-character lines inside a two-part message.
    std::string line(76, 'A');
    line += "\r\n";
    std::string body;
    body.reserve(24u << 20);
    while (body.size() < (24u << 20)) body += line;
    const std::string m =
        Crlf(
            "Content-Type: multipart/mixed; boundary=z\n\n--z\nContent-Type: text/plain\n\nhi\n--z\n"
            "Content-Type: application/octet-stream; name=big.bin\nContent-Transfer-Encoding: base64\n\n") +
        body + Crlf("--z--\n");
    const std::clock_t start = std::clock();
    CMimeMessage msg;
    msg.Load(m.data(), m.size());
    CMimeMessage shape;
    shape.LoadStructure(m.data(), m.size());
    const double seconds = CpuSecondsSince(start);
    ASSERT_EQ(msg.Children().size(), 2u);
    EXPECT_EQ(msg.Children()[1]->ContentLength(), body.size() / 78 * 57);
    EXPECT_TRUE(shape.Children()[1]->IsAttachment());
    EXPECT_LT(seconds, 10.0);  // linear work is well under a second even under sanitizers
}

TEST(MimeRobustness, PathologicalHeadersFinish) {
    const std::string megabyte(1u << 20, 'x');
    std::string manyFolds = "Subject: a";
    for (int i = 0; i < 100000; ++i) manyFolds += "\r\n b";
    manyFolds += "\r\n\r\nbody";
    std::string loneMarkers = "Subject: ";
    for (int i = 0; i < 200000; ++i) loneMarkers += "=?";
    loneMarkers += "\r\n\r\n";
    std::string words = "Subject: ";
    for (int i = 0; i < 50000; ++i) words += "=?a?Q?x?= ";
    words += "\r\n\r\n";
    std::string params = "Content-Type: text/plain";
    for (int i = 0; i < 100000; ++i) params += "; a=\"";
    params += "\r\n\r\n";

    const std::vector<std::string> inputs = {
        "Subject: " + megabyte + "\r\n\r\nbody",
        "X-" + megabyte + ": v\r\n\r\n",
        megabyte,                     // no line end at all
        std::string(1u << 20, '\n'),  // blank-looking lines without CR
        std::string(1u << 20, '\r'),
        std::string(1u << 20, '\0'),
        manyFolds,
        loneMarkers,
        words,
        params,
        "Content-Type: multipart/mixed; boundary=\"unclosed\r\n\r\n--unclosed\r\n\r\nx",
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + std::string(100000, '\n') + "--b",
        "",
        "\r",
        "\r\n",
    };
    const std::clock_t start = std::clock();
    for (const std::string& in : inputs) {
        auto full = LoadExact(in);
        auto shape = LoadExact(in, true);
        EXPECT_EQ(full->result, shape->result);
        std::vector<const CMimeBody*> leaves;
        full->msg.CollectLeafParts(leaves);
        (void)full->msg.IsAttachment();
        (void)full->msg.MediaTypeIndex();
    }
    const double seconds = CpuSecondsSince(start);
    EXPECT_LT(seconds, 20.0);
}

TEST(MimeRobustness, BreadthIsCappedWithoutChangingTheExtent) {
    // 100,000 empty parts: one pass over the body, and only the first
    // kMaxMimeChildren are kept.
    std::string m = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (int i = 0; i < 100000; ++i) m += "--b\r\n\r\n\r\n";
    m += "--b--\r\nepilogue";
    auto p = LoadExact(m);
    EXPECT_EQ(p->msg.Children().size(), kMaxMimeChildren);
    EXPECT_EQ(p->result, static_cast<int64_t>(m.size() - 8));  // through the close line

    std::string h = "Subject: first\r\n";
    for (int i = 0; i < 20000; ++i) h += "a:\r\n";
    h += "X-Late: y\r\n\r\nbody";
    CMimeHeader header;
    EXPECT_EQ(header.Load(h.data(), h.size()), static_cast<int64_t>(h.size() - 4));
    EXPECT_EQ(header.Fields().size(), kMaxHeaderFields);
    EXPECT_NE(header.FindField("Subject"), nullptr);
    EXPECT_EQ(header.FindField("X-Late"), nullptr);
}

TEST(MimeRobustness, MutatedMessagesNeverReadOutOfBounds) {
    // A cheap deterministic fuzz run over the sample messages; the real fuzz
    // target runs the same entry points longer.
    std::mt19937 rng(12345);
    const std::string alphabet = "\r\n-=?\";: \t\0bB=qQ/";
    for (const std::string& base : testing::VariedMessages()) {
        for (int round = 0; round < 300; ++round) {
            std::string m = base;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 3) {
                case 0: m[at] = alphabet[rng() % alphabet.size()]; break;
                case 1: m.erase(at, 1 + rng() % 8); break;
                default: m.resize(at); break;
                }
            }
            auto full = LoadExact(m);
            auto shape = LoadExact(m, true);
            ASSERT_EQ(full->result, shape->result) << m;
        }
    }
}

}  // namespace
}  // namespace tallow::mime
