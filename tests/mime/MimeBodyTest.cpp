/*
 * Tests how CMimeMessage::Load turns raw bytes into a tree of CMimeBody parts. Headers are read
 * first, then the body, and a multipart body is split at its boundary lines into Children.
 * CollectLeafParts gathers the parts that are not multipart, depth first. The tests cover the
 * returned byte count, the preamble kept as root content, decoded leaf content, boundary edge
 * cases, LoadStructure giving the same tree as Load, and child bodies built through the
 * process-wide MimeRegistry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/MimeMessage.h"
#include "tests/mime/MimeTestMessages.h"

namespace tallow::mime {
namespace {

using testing::Crlf;

// Copies each leaf's content into strings so that a whole tree can be checked with one vector
// comparison, in the order CollectLeafParts gives.
std::vector<std::string> LeafContents(const CMimeBody& body) {
    std::vector<const CMimeBody*> leaves;
    body.CollectLeafParts(leaves);
    std::vector<std::string> out;
    for (const CMimeBody* b : leaves) out.emplace_back(b->ContentView());
    return out;
}

TEST(MimeBodyLoad, SinglePartIsItsOwnLeaf) {
    CMimeMessage msg;
    // For a single-part message Load consumes the whole input, so it returns the input size.
    EXPECT_EQ(msg.Load(testing::kPlain.data(), testing::kPlain.size()), static_cast<int64_t>(testing::kPlain.size()));
    EXPECT_TRUE(msg.Children().empty());
    EXPECT_EQ(msg.ContentView(), "Caf\xC3\xA9 at noon? See you.\r\n");  // soft break joined
    // Content is stored with a NUL after its last byte, so it can also be read as a C string.
    EXPECT_EQ(msg.Content()[msg.ContentLength()], '\0');
    std::vector<const CMimeBody*> leaves;
    // A message that is not multipart counts as one leaf, and that leaf is the message itself.
    EXPECT_EQ(msg.CollectLeafParts(leaves), 1u);
    EXPECT_EQ(leaves.front(), &msg);
}

TEST(MimeBodyLoad, MixedWithPreambleAndEpilogue) {
    const std::string& m = testing::kMixed;
    CMimeMessage msg;
    // The return value stops after the close-delimiter line.
    EXPECT_EQ(msg.Load(m.data(), m.size()), static_cast<int64_t>(m.find("--XYZ--\r\n") + 9));
    ASSERT_EQ(msg.Children().size(), 2u);
    // For a multipart message the root's own content is the preamble, the text before the first
    // delimiter.
    EXPECT_EQ(msg.ContentView(), "This is a preamble.\r\n");
    EXPECT_EQ(msg.Children()[0]->ContentView(), "Hello");  // the CR LF before "--" is not the part's
    EXPECT_EQ(msg.Children()[1]->ContentView(), "%PDF-1.4\n");
    EXPECT_EQ(msg.Children()[1]->ContentTypeName(), "r.pdf");
    EXPECT_EQ(LeafContents(msg), (std::vector<std::string>{"Hello", "%PDF-1.4\n"}));
}

TEST(MimeBodyLoad, NestedLeavesComeDepthFirst) {
    CMimeMessage msg;
    msg.Load(testing::kNested.data(), testing::kNested.size());
    EXPECT_EQ(msg.ContentLength(), 0u);  // delimiter right after the blank line
    ASSERT_EQ(msg.Children().size(), 3u);
    std::vector<const CMimeBody*> leaves;
    msg.CollectLeafParts(leaves);
    // There are three children but four leaves, because one child is itself multipart and
    // CollectLeafParts descends into it before going on to the next sibling.
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0]->ContentView(), "plain");
    EXPECT_EQ(leaves[1]->ContentView(), "<p>html</p>");
    EXPECT_EQ(leaves[2]->ContentView(), "\x89PNG\r\n");
    EXPECT_TRUE(leaves[2]->IsAttachment());
    // message/rfc822 is a leaf: the embedded message stays bytes.
    EXPECT_EQ(leaves[3]->MediaTypeIndex(), kMediaMessage);
    EXPECT_TRUE(leaves[3]->Children().empty());
    // The leaf's bytes begin with the embedded message's own header.
    EXPECT_EQ(leaves[3]->ContentView().substr(0, 13), "Content-Type:");
}

TEST(MimeBodyLoad, MultipartEdgeCases) {
    struct Case {
        std::string name;
        std::string message;
        size_t children;
        size_t leaves;
        std::string rootContent;
    };
    // Each row gives the expected child count, leaf count and root content. For example, with
    // boundary=ab the line "--abc" still counts as a delimiter, so one child is built. "pre --b"
    // has no CR LF before the dashes, so nothing is split and the whole body stays root content.
    const Case cases[] = {
        {"no boundary parameter", testing::kNoBoundary, 0, 0, Crlf("--XYZ\nContent-Type: text/plain\n\nx\n")},
        {"no delimiter found", Crlf("Content-Type: multipart/mixed; boundary=Q\n\nonly text\n"), 0, 0,
         Crlf("only text\n")},
        {"no close delimiter", testing::kNoClose, 2, 2, ""},
        {"delimiter line without CR LF", Crlf("Content-Type: multipart/mixed; boundary=q\n\n--q\nX: 1\n\n--q"), 1, 1,
         ""},
        {"longer boundary still matches", Crlf("Content-Type: multipart/mixed; boundary=ab\n\n--abc\n\nx\n--ab--\n"), 1,
         1, ""},
        {"delimiter needs the CR LF before it", Crlf("Content-Type: multipart/mixed; boundary=b\n\npre --b\nx\n"), 0, 0,
         Crlf("pre --b\nx\n")},
        {"quoted boundary with a blank",
         Crlf("Content-Type: multipart/mixed; boundary=\"a b\"\n\n--a b\n\nx\n--a b--\n"), 1, 1, ""},
        {"empty multipart", Crlf("Content-Type: multipart/mixed; boundary=b\n\n--b--\n"), 0, 0, ""},
    };
    // A fresh message per case keeps one case's tree out of the next.
    for (const Case& c : cases) {
        CMimeMessage msg;
        msg.Load(c.message.data(), c.message.size());
        std::vector<const CMimeBody*> leaves;
        msg.CollectLeafParts(leaves);
        EXPECT_EQ(msg.Children().size(), c.children) << c.name;
        EXPECT_EQ(leaves.size(), c.leaves) << c.name;
        EXPECT_EQ(msg.ContentView(), c.rootContent) << c.name;
    }
}

TEST(MimeBodyLoad, LastPartWithoutCloseRunsToTheEnd) {
    CMimeMessage msg;
    msg.Load(testing::kNoClose.data(), testing::kNoClose.size());
    ASSERT_EQ(msg.Children().size(), 2u);
    EXPECT_EQ(msg.Children()[1]->ContentView(), "GIF89a");
    // Without a close delimiter the last part runs to the end of the input.
    EXPECT_EQ(msg.Children()[1]->ContentTypeName(), "1.gif");
}

TEST(MimeBodyLoad, HeaderFailureKeepsEarlierFields) {
    const std::string m = Crlf("A: 1\nB: 2");
    CMimeMessage msg;
    // "B: 2" has no line end, so header parsing fails and Load returns 0. The field "A" read
    // before the failure is kept, and no content is set.
    EXPECT_EQ(msg.Load(m.data(), m.size()), 0);
    EXPECT_EQ(msg.Fields().size(), 1u);
    EXPECT_EQ(msg.Content(), nullptr);
    EXPECT_TRUE(msg.Children().empty());
}

TEST(MimeBodyLoad, ClearEmptiesEverything) {
    CMimeMessage msg;
    msg.Load(testing::kMixed.data(), testing::kMixed.size());
    msg.Clear();
    EXPECT_TRUE(msg.Fields().empty());
    EXPECT_TRUE(msg.Children().empty());
    EXPECT_EQ(msg.ContentLength(), 0u);
    EXPECT_EQ(msg.Content(), nullptr);
}

// What LoadStructure must give exactly as Load does: every field, the tree,
// the return value; only the content is missing.
void ExpectSameStructure(const CMimeBody& full, const CMimeBody& shape, const std::string& where) {
    ASSERT_EQ(full.Fields().size(), shape.Fields().size()) << where;
    for (size_t i = 0; i < full.Fields().size(); ++i) {
        EXPECT_EQ(full.Fields()[i].name, shape.Fields()[i].name) << where;
        EXPECT_EQ(full.Fields()[i].value, shape.Fields()[i].value) << where;
        EXPECT_EQ(full.Fields()[i].charset, shape.Fields()[i].charset) << where;
    }
    // LoadStructure builds the fields and the tree but keeps no content, so the length is always
    // zero.
    EXPECT_EQ(shape.ContentLength(), 0u) << where;
    EXPECT_EQ(full.IsAttachment(), shape.IsAttachment()) << where;
    ASSERT_EQ(full.Children().size(), shape.Children().size()) << where;
    for (size_t i = 0; i < full.Children().size(); ++i)
        ExpectSameStructure(*full.Children()[i], *shape.Children()[i], where + "/" + std::to_string(i));
}

TEST(MimeBodyLoadStructure, MatchesFullLoadOnVariedMessages) {
    for (const std::string& m : testing::VariedMessages()) {
        CMimeMessage full, shape;
        // Both loads must report the same number of consumed bytes.
        EXPECT_EQ(full.Load(m.data(), m.size()), shape.LoadStructure(m.data(), m.size())) << m;
        ExpectSameStructure(full, shape, m.substr(0, 40));
        std::vector<const CMimeBody*> a, b;
        full.CollectLeafParts(a);
        shape.CollectLeafParts(b);
        EXPECT_EQ(a.size(), b.size());
    }
}

// Counts every construction in a static shared by the whole process, so the registry test can see
// how many bodies its factory built.
struct CountingBody : CMimeBody {
    static inline int created = 0;
    CountingBody() { ++created; }
};

TEST(MimeRegistryBodyParts, RegisteredMainTypeBuildsTheChild) {
    MimeRegistry& r = MimeRegistry::Instance();
    // The factory is registered under the mixed-case name "Application", yet it is used for the
    // PDF part.
    r.RegisterBodyPart("Application", [] { return std::unique_ptr<CMimeBody>(new CountingBody); });
    CMimeMessage msg;
    msg.Load(testing::kMixed.data(), testing::kMixed.size());
    // The registry is reset right after loading so the factory does not carry over into other
    // tests. Children that were already built keep their type.
    r.ResetToDefaults();
    EXPECT_EQ(CountingBody::created, 1);
    ASSERT_EQ(msg.Children().size(), 2u);
    // The factory built child 1, and its content is still loaded like any other part.
    EXPECT_NE(dynamic_cast<const CountingBody*>(msg.Children()[1].get()), nullptr);
    EXPECT_EQ(msg.Children()[1]->ContentView(), "%PDF-1.4\n");
}

}  // namespace
}  // namespace tallow::mime
