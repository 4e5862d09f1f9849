/*
 * Checks that DesktopFolder returns the Desktop folder under HOME when no settings file exists,
 * and otherwise the XDG_DESKTOP_DIR entry from user-dirs.dirs with $HOME expanded. In both cases
 * the result ends in a slash and the folder is created. HOME and XDG_CONFIG_HOME point into a
 * fresh mkdtemp folder, so the real user's settings are never read, and HOME is set back
 * afterwards when it had a value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/DesktopFolder.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFolder, UsesTheXdgSettingElseHomeDesktopAndCreatesIt) {
    std::string home = fs::temp_directory_path().string() + "/tallow-home-XXXXXX";
    // mkdtemp replaces the XXXXXX in the string's own buffer, so home then holds the created
    // folder's path; a null result means no folder was made.
    ASSERT_NE(::mkdtemp(home.data()), nullptr);
    const char* savedHome = std::getenv("HOME");
    const std::string savedHomeValue = savedHome ? savedHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);

    EXPECT_EQ(DesktopFolder(), text::Utf8ToUtf16(home + "/Desktop/"));
    EXPECT_TRUE(fs::is_directory(home + "/Desktop"));

    fs::create_directories(home + "/config");
    // The config folder exists only from here on, so the first call found no settings file; the
    // comment line must be skipped and $HOME expanded, giving home + /Schreibtisch/.
    std::ofstream(home + "/config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(DesktopFolder(), text::Utf8ToUtf16(home + "/Schreibtisch/"));
    EXPECT_TRUE(fs::is_directory(home + "/Schreibtisch"));

    ::unsetenv("XDG_CONFIG_HOME");
    if (savedHome) ::setenv("HOME", savedHomeValue.c_str(), 1);
    fs::remove_all(home);
}

}  // namespace
}  // namespace tallow
