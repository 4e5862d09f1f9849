// tallow-mbox search: hits with the row texts `list` prints, PATH by PATH,
// the index kept in its own folder, and the usage errors of the query.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RunCommand.h"

namespace tallow::test {
namespace {

using nlohmann::json;

const std::string kData = std::string(TALLOW_TEST_DATA) + "/presentation";
const std::string kBox = kData + "/sample.mbox";
// The .imm fixture is searched alongside the mbox so that hits from two paths can be told apart.
const std::string kImm = kData + "/sample.imm";

// The index files in a folder (lock files beside them are not counted).
long IndexFiles(const std::string& folder) {
    long n = 0;
    // The comparison adds 0 or 1, counting only entries whose extension is exactly .sqlite.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".sqlite";
    return n;
}

// The rows `list` prints for a mailbox, by item.
std::vector<json> ListRows(const std::string& path) {
    std::vector<json> rows;
    for (const std::string& line : RunTallowMbox({"list", path}).lines) rows.push_back(json::parse(line));
    return rows;
}

TEST(SearchCommand, HitsCarryTheListTextsPathByPath) {
    const std::string index = CliScratchFolder() + "/index";
    // Both mailboxes are searched in one run; hits come path by path in argument order, then by
    // item.
    const CommandResult result = RunTallowMbox({"search", "--index", index, "has:attachment OR berlin", kBox, kImm});
    ASSERT_EQ(result.status, 0);
    const std::vector<json> boxRows = ListRows(kBox), immRows = ListRows(kImm);
    std::vector<std::pair<std::string, uint64_t>> seen;
    for (const std::string& line : result.lines) {
        const json hit = json::parse(line);
        const std::string path = hit["path"];
        const uint64_t item = hit["item"];
        // at() throws if a hit names an item that list does not print, which fails the test.
        const json& row = (path == kBox ? boxRows : immRows).at(item);
        EXPECT_EQ(hit["subject"], row["subject"]);
        EXPECT_EQ(hit["from"], row["from"]);
        EXPECT_EQ(hit["date"], row["date"]);
        seen.emplace_back(path, item);
    }
    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {kBox, 3}, {kBox, 4}, {kBox, 5}, {kBox, 6}, {kImm, 0}};
    EXPECT_EQ(seen, expected);
    // The fourth hit is item 6 of sample.mbox, whose offset matches the one in the CSV export row.
    EXPECT_EQ(json::parse(result.lines[3])["offset"], 3475);
    // The index lives in its folder, nothing beside the mailboxes.
    EXPECT_EQ(IndexFiles(index), 2);
    for (const auto& entry : std::filesystem::directory_iterator(kData))
        EXPECT_EQ(entry.path().extension().string().find("sqlite"), std::string::npos) << entry.path();
}

TEST(SearchCommand, UsageAndFileErrors) {
    const std::string index = CliScratchFolder() + "/index-errors";
    struct Case {
        std::vector<std::string> args;
        int status;
        size_t lines;
    };
    // An invalid month, an unknown has: value, an empty phrase and a missing mailbox path are
    // usage errors with no hits. An unopenable path or a folder gives 1, yet sample.mbox is still
    // searched for its one hit. A query matching nothing exits with 0.
    const std::vector<Case> cases = {
        {{"search", "--index", index, "before:2025-13-01", kBox}, 2, 0},
        {{"search", "--index", index, "has:everything", kBox}, 2, 0},
        {{"search", "--index", index, "\"\"", kBox}, 2, 0},
        {{"search", "--index", index, "Berlin"}, 2, 0},
        {{"search", "--index", index, "Berlin", CliScratchFolder() + "/missing.mbox", kBox}, 1, 1},
        {{"search", "--index", index, "Berlin", kData, kBox}, 1, 1},  // a folder is no mailbox
        {{"search", "--index", index, "nosuchwordanywhere", kBox}, 0, 0},
    };
    for (const Case& c : cases) {
        const CommandResult result = RunTallowMbox(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[3];
        EXPECT_EQ(result.lines.size(), c.lines) << c.args[3];
        if (c.status != 0) {
            EXPECT_FALSE(result.errors.empty()) << c.args[3];
        }
    }
}

TEST(SearchCommand, DefaultIndexFolderIsTheUserCache) {
    const std::string cache = CliScratchFolder() + "/cache";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const CommandResult result = RunTallowMbox({"search", "caf\xC3\xA9", kBox});
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(json::parse(result.lines[0])["item"], 2);
    // Without --index the index goes under $XDG_CACHE_HOME/TallowMboxViewer/search.
    EXPECT_EQ(IndexFiles(cache + "/TallowMboxViewer/search"), 1);
}

TEST(SearchCommand, DamagedIndexIsDiscardedWithALine) {
    const std::string index = CliScratchFolder() + "/index-damaged";
    // The first run builds the index that is then overwritten.
    ASSERT_EQ(RunTallowMbox({"search", "--index", index, "logo", kBox}).lines.size(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(index))
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "not a database at all";
    const CommandResult result = RunTallowMbox({"search", "--index", index, "logo", kBox});
    // The damaged index does not fail the search: the hit is still found, and one error line
    // reports the discard.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines.size(), 1u);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("discarded"), std::string::npos) << result.errors[0];
}

}  // namespace
}  // namespace tallow::test
