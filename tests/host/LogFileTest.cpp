/*
 * Checks LogFile. Open on a new path writes the UTF-16LE byte order mark and a banner line, and
 * each WriteLine appends its text plus CR LF in UTF-16LE, already on disk before the object is
 * destroyed. Reopening an existing file appends a fresh banner with no second mark. Utf16Le and
 * ReadAll build the expected bytes and read the file back for a byte-for-byte comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/LogFile.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

namespace fs = std::filesystem;

// Writes each UTF-16 unit low byte first, so u"A" becomes 0x41 0x00; units are copied as they are,
// so a surrogate pair stays two units.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LogFile, NewFileGetsAMarkTheBannerAndCrLfLinesAndASecondRunAppends) {
    std::string pattern = fs::temp_directory_path().string() + "/tallow-log-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path path = fs::path(pattern) / "TallowMboxFileViewer_log_26-7-2018-3-49-46.txt";
    // 149 asterisks then CR LF, all as UTF-16LE: 151 units, 302 bytes.
    const std::string banner = Utf16Le(std::u16string(149, u'*') + u"\r\n");
    {
        LogFile log;
        ASSERT_TRUE(log.Open(text::Utf8ToUtf16(path.string())));
        log.WriteLine(u"Processing File: /m/\u00e9.mbox");
        log.WriteLine(u"");
        // Each line is on disk at once, without closing.
        EXPECT_EQ(ReadAll(path),
                  "\xFF\xFE" + banner + Utf16Le(u"Processing File: /m/\u00e9.mbox\r\n") + Utf16Le(u"\r\n"));
    }
    {
        LogFile log;  // a run in the same second: same name
        ASSERT_TRUE(log.Open(text::Utf8ToUtf16(path.string())));
        log.WriteLine(u"Application has been closed.");
    }
    // The second banner follows the first run's lines directly with no mark before it, because the
    // mark is written only when the file is new.
    EXPECT_EQ(ReadAll(path), "\xFF\xFE" + banner + Utf16Le(u"Processing File: /m/\u00e9.mbox\r\n") + Utf16Le(u"\r\n") +
                                 banner + Utf16Le(u"Application has been closed.\r\n"));

    LogFile unopened;
    // Open fails when a folder on the path is missing; WriteLine on a log that never opened must
    // then do nothing.
    EXPECT_FALSE(unopened.Open(text::Utf8ToUtf16(pattern + "/no/such/folder/log.txt")));
    unopened.WriteLine(u"ignored");  // no crash
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace tallow
