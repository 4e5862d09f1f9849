// tallow-mbox export and attachments: what lands where, and that nothing
// that exists is ever replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RunCommand.h"

namespace tallow::test {
namespace {

using nlohmann::json;

// Every test here reads this one fixture mailbox, so item numbers such as 3 and 6 and the offset
// 3475 below are positions in that file.
const std::string kBox = std::string(TALLOW_TEST_DATA) + "/presentation/sample.mbox";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, which
// the existence checks below rely on.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same fixture goes through all three formats; eml writes one file per requested item, named
// by item number, into the --out folder.
TEST(ExportCommand, EmlMboxAndCsvFromTheSameMessages) {
    const std::string folder = CliScratchFolder() + "/eml";
    const CommandResult eml = RunTallowMbox({"export", "--format", "eml", "--out", folder, kBox, "3", "0"});
    ASSERT_EQ(eml.status, 0);
    // One JSON line per exported item, and item 3 comes first because output follows the order of
    // the arguments, not item order.
    ASSERT_EQ(eml.lines.size(), 2u);
    EXPECT_EQ(json::parse(eml.lines[0]), json({{"path", kBox}, {"item", 3}, {"out", folder + "/3.eml"}}));
    const std::string box = ReadAll(kBox);
    // Item 0's file must appear byte for byte inside the mailbox, starting where the second line
    // of the mailbox starts.
    const std::string first = ReadAll(folder + "/0.eml");
    EXPECT_EQ(box.find(first), box.find('\n') + 1);  // the bytes after the first "From " line
    // rfind with position 0 is a prefix test: the exported file must not begin with a "From "
    // separator line.
    EXPECT_EQ(first.rfind("From ", 0), std::string::npos);

    const CommandResult mbox =
        RunTallowMbox({"export", "--format", "mbox", "--out", CliScratchFolder() + "/a.mbox", kBox});
    EXPECT_EQ(mbox.status, 0);
    // With no item arguments every message is exported, one line each: 8, matching item 8 being
    // one past the last elsewhere.
    EXPECT_EQ(mbox.lines.size(), 8u);
    const CommandResult csv =
        RunTallowMbox({"export", "--format", "csv", "--out", CliScratchFolder() + "/a.csv", kBox, "6"});
    EXPECT_EQ(csv.status, 0);
    // Rows end in CRLF, and fields holding a comma or a line break are quoted. The folded subject
    // keeps its CRLF plus space inside the quotes, and names are written as UTF-8 text.
    EXPECT_EQ(ReadAll(CliScratchFolder() + "/a.csv"),
              "item,offset,to,from,subject,date,attachments\r\n"
              "6,3475,Olivia <olivia@example.de>,J\xC3\xBCrgen Gro\xC3\x9F <jg@example.de>,"
              "\"Gr\xC3\xBC\xC3\x9F"
              "e aus Berlin,\r\n mit Folgezeile\",\"Sun, 12 Jan 2025 14:00:00 +0100\",false\r\n");
}

TEST(ExportCommand, NothingIsOverwrittenAndBadItemsAreUsageErrors) {
    const std::string taken = WriteCliFile("taken.mbox", "mine");
    const std::string folder = CliScratchFolder() + "/eml-again";
    // The first run creates the folder with 1.eml so that the cases below meet a folder that
    // already has content.
    ASSERT_EQ(RunTallowMbox({"export", "--format", "eml", "--out", folder, kBox, "1"}).status, 0);
    // Plants a file where item 2's export would go, so the eml case for item 2 must refuse rather
    // than replace it.
    std::ofstream(folder + "/2.eml") << "mine";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 1 means an output file already exists. Status 2 is a usage error: item 8 past the
    // end, a non-number, an unknown format or a negative item.
    const std::vector<Case> cases = {
        {{"export", "--format", "mbox", "--out", taken, kBox}, 1},
        {{"export", "--format", "csv", "--out", taken, kBox}, 1},
        {{"export", "--format", "eml", "--out", folder, kBox, "2"}, 1},
        {{"export", "--format", "eml", "--out", folder, kBox, "8"}, 2},
        {{"export", "--format", "eml", "--out", folder, kBox, "x"}, 2},
        {{"export", "--format", "pdf", "--out", folder, kBox}, 2},
        {{"attachments", "--out", folder, kBox, "-1"}, 2},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTallowMbox(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << " " << c.args.back();
        // Every refusal prints no result lines at all, even when other output could have been
        // written.
        EXPECT_TRUE(r.lines.empty()) << c.args.back();
        EXPECT_FALSE(r.errors.empty()) << c.args.back();
    }
    // The files created before the run keep their bytes after every refused case.
    EXPECT_EQ(ReadAll(taken), "mine");
    EXPECT_EQ(ReadAll(folder + "/2.eml"), "mine");
}

// Files are created in item order while their bytes are copied alongside:
// a file that exists stops the run exactly there, with the earlier ones
// written and reported and none after it made.
TEST(ExportCommand, AnExistingFileStopsTheRunWhereItIs) {
    const std::string folder = CliScratchFolder() + "/eml-stop";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/2.eml") << "mine";
    // Items 0 to 3 are asked for in order, and 2.eml already exists.
    const CommandResult r = RunTallowMbox({"export", "--format", "eml", "--out", folder, kBox, "0", "1", "2", "3"});
    // Status 1 even though items 0 and 1 were written and reported on standard output.
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(json::parse(r.lines[0])["item"], 0);
    EXPECT_EQ(json::parse(r.lines[1])["item"], 1);
    EXPECT_FALSE(r.errors.empty());
    EXPECT_EQ(ReadAll(folder + "/2.eml"), "mine");
    // The run stopped at item 2, so item 3 was never attempted.
    EXPECT_FALSE(std::filesystem::exists(folder + "/3.eml"));
    // ReadAll gives empty for a missing file, so this shows item 1 was written with content.
    EXPECT_FALSE(ReadAll(folder + "/1.eml").empty());
}

TEST(AttachmentsCommand, WritesTheStripsAttachmentsDecoded) {
    const std::string folder = CliScratchFolder() + "/att";
    // No item arguments: the attachments of every message are written.
    const CommandResult r = RunTallowMbox({"attachments", "--out", folder, kBox});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> names;
    for (const std::string& line : r.lines) {
        const json j = json::parse(line);
        names.push_back(j["name"]);
        // The reported byte count must equal the size of the decoded file on disk.
        EXPECT_EQ(ReadAll(j["file"]).size(), j["bytes"].get<uint64_t>());
    }
    // Names are kept as given, including the comma and space in one of them.
    EXPECT_EQ(names, (std::vector<std::string>{"report.pdf", "notes, final.doc", "chart.png", "logo.png"}));
    // Run twice: the second run numbers its files and the first ones stay.
    const CommandResult again = RunTallowMbox({"attachments", "--out", folder, kBox, "4"});
    ASSERT_EQ(again.lines.size(), 1u);
    EXPECT_EQ(json::parse(again.lines[0])["file"], folder + "/logo (2).png");
}

}  // namespace
}  // namespace tallow::test
