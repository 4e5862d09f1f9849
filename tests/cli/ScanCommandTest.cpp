// tallow-mbox scan: JSON Lines, exit statuses, error lines, and the JSON text itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "RunCommand.h"
#include "cli/JsonWriter.h"
#include "text/TextCodec.h"

namespace tallow::test {
namespace {

using nlohmann::json;

TEST(ScanCommand, PrintsOneObjectPerPathInOrderWithKeysInOrder) {
    // Bytes 0 to 6 are "From a\n", 7 and 8 are "x\n", and "From b" starts at 9. The second offset
    // is 8, the line break before it, and the last is the file size 18.
    const std::string mbox = WriteCliFile("a.mbox", "From a\nx\nFrom b\ny\n");
    const std::string empty = WriteCliFile("empty.mbox", "");
    const CommandResult r = RunTallowMbox({"scan", mbox, empty});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.lines.size(), 2u);
    // The exact text fixes key order and the ", " and ": " separators, not just the values.
    EXPECT_EQ(r.lines[0], "{\"path\": \"" + mbox +
                              "\", \"imm\": false, \"attachments_dir\": false, \"opened\": true, "
                              "\"offsets\": [0, 8, 18], \"count\": 2}");
    const json second = json::parse(r.lines[1]);
    // An empty file still has the single offset 0 and a count of 0: offsets always hold one entry
    // more than count here.
    EXPECT_EQ(second["offsets"], json::array({0}));
    EXPECT_EQ(second["count"], 0);
}

TEST(ScanCommand, UnopenablePathsArePrintedAndTheOthersStillScanned) {
    const std::string good = WriteCliFile("good.mbox", "From a\n");
    // A folder and a FIFO that merely carry the .mbox name must be reported as unopenable, just
    // like a missing path.
    const std::string folder = CliScratchFolder() + "/folder.mbox";
    ::mkdir(folder.c_str(), 0700);
    const std::string fifo = CliScratchFolder() + "/fifo.mbox";
    ::mkfifo(fifo.c_str(), 0600);
    const std::string missing = CliScratchFolder() + "/missing.mbox";
    // A 20-second limit instead of the default 60 bounds the run should the FIFO block.
    const CommandResult r = RunTallowMbox({"scan", missing, folder, good, fifo}, "", 20);
    // Status 1 because some paths failed, yet all four are printed in argument order and the good
    // one is still scanned.
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 4u);
    const std::string expectedPaths[] = {missing, folder, good, fifo};
    for (size_t i = 0; i < 4; ++i) {
        const json line = json::parse(r.lines[i]);
        EXPECT_EQ(line["path"], expectedPaths[i]);
        EXPECT_EQ(line["opened"], i == 2) << i;
        if (i != 2) {
            // Unopened paths give an empty offsets array, unlike the [0] of an opened empty file.
            EXPECT_EQ(line["offsets"], json::array());
            EXPECT_EQ(line["count"], 0);
        }
    }
    ASSERT_EQ(r.errors.size(), 3u) << "one line per unopenable file";
    EXPECT_NE(r.errors[0].find(missing), std::string::npos);
    EXPECT_NE(r.errors[1].find(folder), std::string::npos);
    EXPECT_NE(r.errors[2].find(fifo), std::string::npos);
}

TEST(ScanCommand, ImmPathsAndTheirAttachmentsFolder) {
    // "X: 1\n" is 5 bytes and "MIME-Version: 1.0\n" 18, so "A" sits at 23. The offset 24 is the
    // line break before the second MIME-Version line, and the first one at 5 gets no offset of its
    // own.
    const std::string imm = "X: 1\nMIME-Version: 1.0\nA\nMIME-Version: 1.0\nTo: b\n";
    WriteCliFile("store.imm", imm);
    // Only the lowercase .imm extension counts, so this copy is scanned as an mbox even though an
    // Attachments folder exists.
    WriteCliFile("upper.IMM", imm);
    ::mkdir((CliScratchFolder() + "/Attachments").c_str(), 0700);
    // A bare name: its Attachments folder is the one in the current folder.
    const CommandResult r = RunTallowMbox({"scan", "store.imm", "upper.IMM"}, CliScratchFolder());
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    const json lower = json::parse(r.lines[0]);
    EXPECT_EQ(lower["path"], "store.imm");
    EXPECT_EQ(lower["imm"], true);
    EXPECT_EQ(lower["attachments_dir"], true);
    // The last offset is the file's end, as in the mbox case.
    EXPECT_EQ(lower["offsets"], json::array({0, 24, imm.size()}));
    const json upper = json::parse(r.lines[1]);
    EXPECT_EQ(upper["imm"], false);
    EXPECT_EQ(upper["attachments_dir"], false);
    EXPECT_EQ(upper["count"], 1) << "scanned for From lines: none";
}

TEST(ScanCommand, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"scan"}, {"scan", "--bogus", "x"}, {"nonsense"}}) {
        const CommandResult r = RunTallowMbox(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_FALSE(r.errors.empty());
    }
}

TEST(ScanCommand, HelpVersionAndProgress) {
    const CommandResult help = RunTallowMbox({"--help"});
    EXPECT_EQ(help.status, 0);
    std::string text;
    for (const auto& line : help.lines) text += line + "\n";
    EXPECT_NE(text.find("scan"), std::string::npos);
    EXPECT_NE(text.find("--progress"), std::string::npos);

    const CommandResult version = RunTallowMbox({"--version"});
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.lines.size(), 1u);
    EXPECT_NE(version.lines[0].find("18.0"), std::string::npos);

    // 5000 bytes with no From line still count as one message.
    const std::string mbox = WriteCliFile("progress.mbox", std::string(5000, 'x'));
    for (const auto& arguments :
         {std::vector<std::string>{"--progress", "scan", mbox}, std::vector<std::string>{"scan", "--progress", mbox}}) {
        const CommandResult r = RunTallowMbox(arguments);
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(json::parse(r.lines[0])["count"], 1);
        ASSERT_FALSE(r.errors.empty());
        EXPECT_NE(r.errors.back().find("100%"), std::string::npos);
    }
}

TEST(ScanCommand, PathsWithQuotesAndControlCharactersRoundTrip) {
    // The name holds a quote, a backslash, a tab and a control byte; the run uses the scratch
    // folder as current folder, so the bare name is the path printed.
    const std::string name = "we\"ird\\ name\t\x01.mbox";
    WriteCliFile(name, "From a\n");
    const CommandResult r = RunTallowMbox({"scan", name}, CliScratchFolder());
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("\\t\\u0001"), std::string::npos) << r.lines[0];
    EXPECT_EQ(json::parse(r.lines[0])["path"], name);
}

// A UTF-16 input and the exact JSON bytes expected for it.
struct JsonCase {
    std::u16string text;
    std::string json;
};

TEST(JsonWriter, EscapesAndEncodesUtf16Text) {
    const JsonCase cases[] = {
        {u"plain", "\"plain\""},
        {u"q\"b\\", "\"q\\\"b\\\\\""},
        {u"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::u16string(1, u'\0') + u"\u001f", "\"\\u0000\\u001f\""},
        {u"\u00e9\u20ac", "\"\xC3\xA9\xE2\x82\xAC\""},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {u"\u007f\u0080\u07ff\u0800\uffff", "\"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\""},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\"\\ud800x\""},
        {u"x" + std::u16string(1, char16_t(0xDC00)), "\"x\\udc00\""},
        {std::u16string(2, char16_t(0xDBFF)), "\"\\udbff\\udbff\""},
    };
    for (const JsonCase& c : cases) {
        std::string out;
        cli::AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

TEST(JsonWriter, Utf8TextPrintsAsItsUtf16Reading) {
    // Covers invalid bytes, an encoded surrogate, a sequence cut short and empty text: the direct
    // UTF-8 path must give the same bytes as decoding to UTF-16 first.
    const std::string cases[] = {
        "plain ascii",
        "q\"b\\",
        std::string("\n\r\t\b\f\x01\x1f\x7f", 8),
        std::string(1, '\0'),
        "caf\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "\xFF\xFE bad",
        "\xED\xA0\x80 surrogate",
        "cut \xE2\x82",
        "",
    };
    for (const std::string& bytes : cases) {
        std::string direct, viaUtf16;
        cli::AppendJsonUtf8(direct, bytes);
        cli::AppendJsonString(viaUtf16, text::Utf8ToUtf16(bytes));
        EXPECT_EQ(direct, viaUtf16) << bytes;
    }
}

}  // namespace
}  // namespace tallow::test

namespace tallow::test {
namespace {

// "\xff.mbox" reads as "\uFFFD.mbox"; the file of that name beside it is
// another one and must not be listed, previewed or saved in its place.
TEST(ScanCommand, NamesThatAreNotUtf8AreRefusedNeverOpenedAsALookAlike) {
    const std::string folder = CliScratchFolder() + "/utf8";
    ::mkdir(folder.c_str(), 0700);
    // This file exists and reads as the refused name would, so a lossy conversion would open it
    // instead.
    const std::string lookAlike = folder + "/\xEF\xBF\xBD.mbox";
    WriteCliFile("utf8/\xEF\xBF\xBD.mbox", "From a\nSubject: look-alike\n\nx\n");
    // No file of this name exists, whereas the \xFE name below does; both must be refused the same
    // way.
    const std::string missing = folder + "/\xFF.mbox";
    const std::string present = folder + "/\xFE.mbox";
    WriteCliFile("utf8/\xFE.mbox", "From a\nSubject: real\n\nx\n");
    const std::string snapshot = folder + "/s.MBOX2PSTKVR";
    // Every command gets a name that is not UTF-8, missing or present, and each must end with
    // status 1 and exactly one error line.
    const std::vector<std::vector<std::string>> commands = {
        {"scan", missing},
        {"scan", present},
        {"list", missing},
        {"preview", present, "0"},
        {"snapshot", "save", snapshot, missing},
        {"search", "--index", folder + "/index", "real", present},
        {"export", "--format", "csv", "--out", folder + "/rows.csv", present},
        {"attachments", "--out", folder + "/attachments", present},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const CommandResult r = RunTallowMbox(arguments, "", 20);
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find(": the name is not valid UTF-8"), std::string::npos) << r.errors[0];
        // Some commands still print lines (scan reports the path as not opened), but none may
        // carry the look-alike's subject.
        for (const std::string& line : r.lines) {
            EXPECT_EQ(line.find("look-alike"), std::string::npos);
            if (arguments[0] == "scan") {
                EXPECT_EQ(json::parse(line)["opened"], false);
            }
        }
    }
    // A snapshot whose own file name is not UTF-8 is refused even when the mailbox name given is
    // valid, and loading one is refused too.
    const std::vector<std::vector<std::string>> refusedSnapshots = {
        {"snapshot", "save", folder + "/\xFF.MBOX2PSTKVR", lookAlike},
        {"snapshot", "load", folder + "/\xFF.MBOX2PSTKVR"},
    };
    for (const auto& arguments : refusedSnapshots) {
        SCOPED_TRACE(arguments[1]);
        const CommandResult r = RunTallowMbox(arguments, "", 20);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.lines.empty());
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find(": the name is not valid UTF-8"), std::string::npos) << r.errors[0];
    }
    struct stat st {};
    // stat failing means no such file: neither the look-alike snapshot name nor the raw one was
    // created.
    EXPECT_NE(::stat((folder + "/\xEF\xBF\xBD.MBOX2PSTKVR").c_str(), &st), 0) << "no look-alike snapshot written";
    EXPECT_NE(::stat((folder + "/\xFF.MBOX2PSTKVR").c_str(), &st), 0);
}

}  // namespace
}  // namespace tallow::test
