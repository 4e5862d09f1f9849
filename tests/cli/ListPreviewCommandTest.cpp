// tallow-mbox list and preview: rows and preview objects, the work folder
// left behind, and the exit statuses.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "RunCommand.h"

namespace tallow::test {
namespace {

using nlohmann::json;

// Ends in a slash, so file names are appended directly.
const std::string kData = std::string(TALLOW_TEST_DATA) + "/presentation/";

// Parses each non-empty line of a JSON Lines fixture; blank lines such as a trailing one are
// skipped so they never count as rows.
std::vector<json> ExpectedLines(const std::string& name) {
    std::vector<json> lines;
    std::ifstream in(kData + name);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

// Lists a folder's entries without "." and ".."; a folder that cannot be opened gives an empty
// list.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(ListCommand, PrintsTheFixtureRowsInOrder) {
    for (const std::string name : {"sample.mbox", "crlf.mbox", "sample.imm"}) {
        const CommandResult r = RunTallowMbox({"list", kData + name});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_TRUE(r.errors.empty()) << name;
        const auto expected = ExpectedLines(name + ".rows.jsonl");
        ASSERT_EQ(r.lines.size(), expected.size()) << name;
        // Compared as parsed objects, so spacing and key order do not matter here; the next line
        // checks order on the raw text.
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(json::parse(r.lines[i]), expected[i]) << name;
        // rfind at position 0 is a prefix test: the printed row must start with "item" followed by
        // "to".
        EXPECT_EQ(r.lines[0].rfind("{\"item\": 0, \"to\": ", 0), 0u);  // keys in order
    }
}

TEST(ListCommand, UnopenablePathPrintsNoRows) {
    const CommandResult r = RunTallowMbox({"list", CliScratchFolder() + "/missing.mbox"});
    // A missing mailbox gives status 1 and one error line naming the path, with no rows printed.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.lines.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("missing.mbox"), std::string::npos);
}

TEST(PreviewCommand, WritesTheMhtAndPrintsTheHeaderBox) {
    const std::string temp = CliScratchFolder() + "/preview-temp";
    ::mkdir(temp.c_str(), 0700);
    // Indexed by item number, so the fixture must hold a preview object for each of items 0
    // through 3.
    const auto expected = ExpectedLines("sample.mbox.previews.jsonl");
    for (size_t i : {size_t{0}, size_t{3}}) {
        const CommandResult r = RunTallowMbox({"preview", kData + "sample.mbox", std::to_string(i), "--temp", temp});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), 1u);
        json got = json::parse(r.lines[0]);
        const std::string mht = got["mht"];
        // The file sits in a TallowMboxViewer subfolder of --temp, named Tmp plus one to four
        // uppercase hex digits and .mht.
        EXPECT_TRUE(std::regex_match(mht, std::regex(temp + "/TallowMboxViewer/Tmp[0-9A-F]{1,4}\\.mht"))) << mht;
        // After each preview the folder holds only this run's file, so nothing from item 0's run
        // remains beside item 3's.
        EXPECT_EQ(FolderEntries(temp + "/TallowMboxViewer"), std::vector<std::string>{mht.substr(mht.rfind('/') + 1)});
        // The mht name differs from run to run, so it is removed before the object is compared
        // with the fixture.
        got.erase("mht");
        EXPECT_EQ(got, expected[i]);
        EXPECT_EQ(r.lines[0].rfind("{\"item\": " + std::to_string(i) + ", \"mht\": ", 0), 0u);
    }
}

TEST(PreviewCommand, ExitStatuses) {
    const std::string temp = CliScratchFolder() + "/status-temp";
    ::mkdir(temp.c_str(), 0700);
    const std::string box = kData + "sample.mbox";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Any bad item number, including overflow and hex, is a usage error (2). A missing mailbox
    // wins with 1 over the bad item "x", since the path is checked first.
    const std::vector<Case> cases = {
        {{"preview", box, "8", "--temp", temp}, 2},  // one past the last message
        {{"preview", box, "-1", "--temp", temp}, 2},
        {{"preview", box, "0x1", "--temp", temp}, 2},
        {{"preview", box, "99999999999999999999999", "--temp", temp}, 2},
        {{"preview", CliScratchFolder() + "/none.mbox", "x", "--temp", temp}, 1},  // path first
        {{"preview", box, "0", "--temp", CliScratchFolder() + "/no-such-folder"}, 1},
        {{"preview", box}, 2},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTallowMbox(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2];
        EXPECT_TRUE(r.lines.empty()) << c.args[2];
        EXPECT_FALSE(r.errors.empty()) << c.args[2];
    }
}

}  // namespace
}  // namespace tallow::test
