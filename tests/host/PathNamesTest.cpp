// Names that are not valid UTF-8, and paths that may stand for one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/PathNames.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

namespace fs = std::filesystem;

// Each case pairs raw name bytes with whether IsUtf8Name should accept them; the empty name is
// accepted.
TEST(PathNames, Utf8NamesAreToldApart) {
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"plain.mbox", true}, {"caf\xC3\xA9.mbox", true}, {"\xEF\xBF\xBD.mbox", true}, {"\xFF.mbox", false},
        {"\xC3.mbox", false}, {"\xC0\xAF", false},        {"\xED\xA0\x80", false},     {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8Name(c.bytes), c.utf8) << c.bytes;
}

// "\xff.mbox" reads as U+FFFD ".mbox", the text of another, real name.
TEST(PathNames, ATextPathMayStandForANonUtf8NameBesideIt) {
    std::string pattern = fs::temp_directory_path().string() + "/tallow-names-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    ::mkdir((root + "/both").c_str(), 0700);
    ::mkdir((root + "/genuine").c_str(), 0700);
    ::mkdir((root + "/\xFE"
                    "dir")
                .c_str(),
            0700);
    // The folder both holds a non-UTF-8 name next to the real name it reads as, genuine holds only
    // the real name, and a folder whose own name is not UTF-8 holds a plain file.
    for (const std::string name : {"/both/\xFF.mbox", "/both/\xEF\xBF\xBD.mbox", "/genuine/\xEF\xBF\xBD.mbox",
                                   "/\xFE"
                                   "dir/a.mbox"})
        std::ofstream(root + name) << "x";
    const std::u16string base = text::Utf8ToUtf16(root);
    // The text path matches a real file in both, yet another name in that folder reads the same,
    // so it may stand for the non-UTF-8 file.
    EXPECT_TRUE(MayNameANonUtf8File(base + u"/both/\uFFFD.mbox"));
    // Nothing beside the real file reads as the same text, so the path can name only that file.
    EXPECT_FALSE(MayNameANonUtf8File(base + u"/genuine/\uFFFD.mbox"));
    // Every folder on the way is checked, not only the last name.
    EXPECT_TRUE(MayNameANonUtf8File(base + u"/\uFFFDdir/a.mbox")) << "a folder on the way";
    // A path without U+FFFD gives false, here even for a file that does not exist.
    EXPECT_FALSE(MayNameANonUtf8File(base + u"/both/plain.mbox"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace tallow
