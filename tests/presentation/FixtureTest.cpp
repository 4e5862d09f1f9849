// Whole mailboxes under tests/data/presentation with their expected rows and
// previews (".rows.jsonl", ".previews.jsonl"), checked against the core.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TempMailbox.h"
#include "presentation/MessagePreview.h"
#include "presentation/MessageRow.h"
#include "scan/PathText.h"

namespace {

using nlohmann::json;
using tallow::text::Utf16ToUtf8;

// TALLOW_TEST_DATA comes from the build. The trailing '/' lets file names be appended directly.
const std::string kData = std::string(TALLOW_TEST_DATA) + "/presentation/";

// Reads one JSON value per non-empty line. A missing file gives an empty vector, and a malformed
// line makes json::parse throw, failing the test.
std::vector<json> ReadJsonLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

// The scanner is chosen by path kind: IMM paths go through ScanMimeVersion, all others through
// ScanFromLines. A failed Open is reported, but the scan still runs.
std::unique_ptr<tallow::MailboxFile> Scan(const std::string& name) {
    auto file = std::make_unique<tallow::MailboxFile>();
    const std::u16string path = tallow::text::Utf8ToUtf16(kData + name);
    EXPECT_TRUE(file->Open(path));
    if (tallow::IsImmPath(path)) file->ScanMimeVersion(path);
    else file->ScanFromLines();
    return file;
}

class Fixture : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixture, RowsMatch) {
    const std::string name = GetParam();
    auto file = Scan(name);
    const bool imm = tallow::IsImmPath(tallow::text::Utf8ToUtf16(name));
    const auto expected = ReadJsonLines(kData + name + ".rows.jsonl");
    // Stops on a count mismatch before expected[i] could be read past its end.
    ASSERT_EQ(tallow::MessageCount(file->m_offsets), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const tallow::MessageRow row = tallow::ListMessageRow(*file, i, imm);
        // The JSON object is compared whole, so its keys must match those in ".rows.jsonl"
        // exactly. hasAttachments becomes a bool, so any nonzero value reads as true.
        const json got = {{"item", row.item},
                          {"to", Utf16ToUtf8(row.summary.To)},
                          {"from", Utf16ToUtf8(row.summary.From)},
                          {"subject", Utf16ToUtf8(row.summary.Subject)},
                          {"date", Utf16ToUtf8(row.summary.Date)},
                          {"attachments", row.summary.hasAttachments != 0}};
        EXPECT_EQ(got, expected[i]) << name << " row " << i;
    }
}

TEST_P(Fixture, PreviewsMatch) {
    const std::string name = GetParam();
    auto file = Scan(name);
    const bool imm = tallow::IsImmPath(tallow::text::Utf8ToUtf16(name));
    tallow::testing::TempFolder temp;
    const auto expected = ReadJsonLines(kData + name + ".previews.jsonl");
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto r = tallow::RenderMessagePreview(*file, i, imm, temp.Path16());
        // Stops here because an unwritten preview gives no file to read below.
        ASSERT_TRUE(r.bWritten);
        json items = json::array();
        for (const auto& item : r.attachmentItems) items.push_back(Utf16ToUtf8(item));
        // The item here is the loop index, while the row check above uses row.item.
        const json got = {{"item", i},
                          {"subject", Utf16ToUtf8(r.summary.Subject)},
                          {"from", Utf16ToUtf8(r.summary.From)},
                          {"to", Utf16ToUtf8(r.summary.To)},
                          {"date", Utf16ToUtf8(r.summary.Date)},
                          {"attachments", items}};
        EXPECT_EQ(got, expected[i]) << name << " preview " << i;

        // The preview file holds the message's own bytes, leading break
        // dropped; only the CR LF message with a lone image type is rewritten.
        const std::string mht = tallow::testing::ReadFile(Utf16ToUtf8(r.strMhtPath));
        if (name == "crlf.mbox" && i == 0) {
            EXPECT_EQ(mht, tallow::testing::ReadFile(kData + "crlf.mbox.preview0.mht"));
        } else {
            std::string message = tallow::ReadMessageBytes(*file, i);
            // A leading "\n" drops one byte. A leading '\r' drops two, on the assumption that it
            // starts a "\r\n".
            if (!message.empty() && message[0] == '\n') message.erase(0, 1);
            else if (!message.empty() && message[0] == '\r') message.erase(0, 2);
            EXPECT_EQ(mht, message) << name << " preview " << i;
        }
    }
}

// Dots are not allowed in test names, so "sample.mbox" becomes "sample_mbox".
INSTANTIATE_TEST_SUITE_P(Mailboxes, Fixture, ::testing::Values("sample.mbox", "crlf.mbox", "sample.imm"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

}  // namespace
