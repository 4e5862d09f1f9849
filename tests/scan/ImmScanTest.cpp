// The ".imm" scan, its two candidate checks and the attachment references.
#include <gtest/gtest.h>

#include <chrono>

#include "TestFiles.h"

namespace tallow::test {
namespace {

struct ImmCase {
    const char* name;
    std::string bytes;
    std::vector<uint64_t> offsets;
};

class ImmScanTable : public ::testing::TestWithParam<ImmCase> {};

TEST_P(ImmScanTable, GivesTheBoundaryTable) {
    const ImmCase& c = GetParam();
    EXPECT_EQ(ScanBytes(c.bytes, true), c.offsets);
}

// Message 2's header lines with CR LF ends: From at 40, To at 49, Subject at 56,
// its MIME-Version line's LF at 67 (the byte before it is the CR at 66).
const std::string kFirst = "From: a\r\nMIME-Version: 1.0\r\n\r\nbody one\r\n";  // 40 bytes
const std::string kSecondHeader = "From: b\r\nTo: c\r\nSubject: s\r\nMIME-Version: 1.0\r\n\r\nbody\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ImmScanTable,
    ::testing::Values(ImmCase{"Empty", "", {0}}, ImmCase{"SingleMimeLine", "X: 1\nMIME-Version: 1.0\nbody\n", {0, 28}},
                      // The first match is the file's first message's own line: never a boundary.
                      ImmCase{"FirstMatchSkipped", "A\nMIME-Version: 1.0\nB\nMIME-Version: 1.0\nTo: x\n", {0, 21, 46}},
                      // "To:" within eight lines after the candidate: the boundary is its LF.
                      ImmCase{"ForwardCheckFindsTo",
                              "A\nMIME-Version: 1.0\n\nbody\nMIME-Version: 1.0\n1\n2\n3\n4\n5\n6\n7\nTo: x\n",
                              {0, 25, 64}},
                      // Nine lines after the candidate is too far; LF-only: no CR LF pair, so P itself.
                      ImmCase{"ForwardCheckTooFarLfOnly",
                              "A\nMIME-Version: 1.0\n\nbody\nMIME-Version: 1.0\n1\n2\n3\n4\n5\n6\n7\n8\nTo: x\n",
                              {0, 25, 66}},
                      // From, To, Subject above the candidate with CR LF ends: the start of "From:".
                      ImmCase{
                          "BackwardSearchFindsHeaderStart", kFirst + kSecondHeader, {0, 40, 40 + kSecondHeader.size()}},
                      ImmCase{"CrOnlyIsNoCandidate", "A\nMIME-Version: 1.0\nB\rMIME-Version: 1.0\n", {0, 40}},
                      ImmCase{"OtherVersionOrCaseIsNoCandidate",
                              "A\nMIME-Version: 1.0\nB\nMIME-Version: 1.1\nMime-Version: 1.0\nMIME-VERSION: 1.0\n",
                              {0, 76}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImmScan, BackwardSearchWithoutAllThreeStopsAtTheTenthPair) {
    // Message 1, then twelve CR LF lines "Ln" and the candidate's line: no
    // To/From/Subject set above it, so the walk ends at the tenth CR LF pair
    // (the CR of line L3 at 36), inside message 1's lines.
    std::string bytes = "A\r\nMIME-Version: 1.0\r\n";  // 22 bytes; its own match is skipped
    for (int i = 0; i < 12; ++i) bytes += "L" + std::to_string(i % 10) + "\r\n";
    bytes += "X\r\nMIME-Version: 1.0\r\nbody\r\n";  // the candidate LF is at 72
    EXPECT_EQ(ScanBytes(bytes, true), (std::vector<uint64_t>{0, 36, 98}));
}

struct BackwardCase {
    const char* name;
    std::string above;  // bytes before the candidate's LF
    int64_t expected;   // position, or -1 for the candidate itself
};

class FindHeaderStartTable : public ::testing::TestWithParam<BackwardCase> {};

TEST_P(FindHeaderStartTable, FindsTheExpectedStart) {
    const BackwardCase& c = GetParam();
    const std::string bytes = c.above + "\nMIME-Version: 1.0\n";
    const std::string path = WriteScratchFile(std::string(c.name) + ".imm", bytes);
    MailboxFile file;
    ASSERT_TRUE(file.Open(U16(path)));
    const uint64_t candidate = c.above.size();
    const uint64_t expected = c.expected < 0 ? candidate : static_cast<uint64_t>(c.expected);
    EXPECT_EQ(file.FindHeaderStart(candidate, U16(path)), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindHeaderStartTable,
                         ::testing::Values(BackwardCase{"LfOnlyGivesTheCandidate", "x\nFrom: a\nTo: b\nSubject: c", -1},
                                           BackwardCase{"AllThreeGivesTheLineThatCompletesTheSet",
                                                        "junk\r\nSubject: c\r\nTo: b\r\nFrom: a\r", 6},
                                           BackwardCase{"PairBeforeCandidateOnly", "abc\r", 3},
                                           BackwardCase{"LastPairExaminedWins", "q\r\nzz\r", 1},
                                           BackwardCase{"LineAfterLastPairIsTo", "q\r\nTo: b\r", 3},
                                           BackwardCase{"LineAfterLastPairIsSubject", "q\r\nSubject: b\r", 3},
                                           BackwardCase{"CandidateAtZeroIsZero", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImmScan, IsHeaderStartCountsTenLinesFromTheCandidate) {
    const std::string head = "x\nMIME-Version: 1.0\n";
    for (int after = 1; after <= 9; ++after) {
        std::string bytes = head;
        for (int i = 1; i < after; ++i) bytes += "line\r\n";
        bytes += "Subject: s";  // a last line without LF counts
        const std::string path = WriteScratchFile("fwd" + std::to_string(after) + ".imm", bytes);
        MailboxFile file;
        ASSERT_TRUE(file.Open(U16(path)));
        EXPECT_EQ(file.IsHeaderStart(1, U16(path)), after <= 8) << after << " lines after";
    }
}

TEST(ImmScan, LfOnlyFailingCandidatesScanInLinearTime) {
    // 4,000 messages whose header lines follow too far below their MIME line,
    // LF-only: the literal backward walk would go back to 0 for each of them.
    std::string message = "X-Id: 1\nMIME-Version: 1.0\n";
    for (int i = 0; i < 9; ++i) message += "X-Pad: padding\n";
    message += "Subject: s\n\n" + std::string(900, 'b') + "\n";
    std::string bytes;
    for (int i = 0; i < 4000; ++i) bytes += message;
    const auto start = std::chrono::steady_clock::now();
    const auto offsets = ScanBytes(bytes, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(offsets.size(), 4001u);
    EXPECT_EQ(offsets[1], message.size() + 7);  // the candidate LF itself
    EXPECT_LT(seconds, 5.0);
}

struct ReferenceCase {
    const char* name;
    std::string buffer;
    bool found;
    std::vector<std::u16string> paths;
};

class AttachmentReferenceTable : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AttachmentReferenceTable, CollectsThePaths) {
    const ReferenceCase& c = GetParam();
    MailboxFile file;
    file.m_attachmentPaths.push_back(u"kept");
    EXPECT_EQ(file.AppendAttachmentReferences(c.buffer.data(), c.buffer.size()), c.found);
    std::vector<std::u16string> expected{u"kept"};
    expected.insert(expected.end(), c.paths.begin(), c.paths.end());
    EXPECT_EQ(file.m_attachmentPaths, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentReferenceTable,
    ::testing::Values(
        ReferenceCase{"None", "no markers in this message", false, {}},
        ReferenceCase{"ShortBuffer", "[%ImFilePath%]", false, {}},
        ReferenceCase{
            "NameThenCrLf", "a\r\n[%ImFilePath%]C:\\x\\Attachments\\r.pdf\r\nb", true, {u"C:\\x\\Attachments\\r.pdf"}},
        ReferenceCase{"MarkerEndsAtLastByte", "xx[%ImFilePath%]", false, {}},
        ReferenceCase{"MarkerEndsOneBeforeLastByte", "x[%ImFilePath%]y", true, {u"y"}},
        ReferenceCase{"EmptyName", "[%ImFilePath%]\nrest", true, {u""}},
        ReferenceCase{"NameRunsToEndOfBuffer", "[%ImFilePath%]a.doc", true, {u"a.doc"}},
        ReferenceCase{"TwoOnOneLine", "[%ImFilePath%]a[%ImFilePath%]b\n", true, {u"a[%ImFilePath%]b", u"b"}},
        ReferenceCase{"BytesAreWindows1252", "[%ImFilePath%]\xE9t\x80.txt\r", true, {u"\u00E9t\u20AC.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentReferences, LongLinesOfMarkersStayBounded) {
    // 70,000 markers on one line: each path is capped, so this stays small.
    std::string buffer;
    for (int i = 0; i < 70000; ++i) buffer += "[%ImFilePath%]";
    buffer += "end\n";
    MailboxFile file;
    EXPECT_TRUE(file.AppendAttachmentReferences(buffer.data(), buffer.size()));
    ASSERT_EQ(file.m_attachmentPaths.size(), 70000u);
    size_t total = 0;
    for (const auto& p : file.m_attachmentPaths) total += p.size();
    EXPECT_LE(total, 70000u * 260u);
    EXPECT_EQ(file.m_attachmentPaths.back(), u"end");
}

}  // namespace
}  // namespace tallow::test
