/*
 * Finds the Desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs when it gives an absolute path,
 * else $HOME/Desktop, with /tmp standing in for an unset HOME. Trailing slashes are trimmed, each
 * missing folder on the path is made, and then one slash is added back.
 */
#include "host/DesktopFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "text/TextCodec.h"

namespace tallow {

namespace {

// Unset and empty both give the empty string, so callers fall back alike.
std::string EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string();
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: a quoted path that may
// start with "$HOME".
std::string XdgDesktopDir(const std::string& home) {
    std::string config = EnvFolder("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading "$HOME" is expanded; any other value left relative fails the
        // absolute-path test below.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

void MakeFolders(const std::string& path) {
    // Calls mkdir on each prefix: "/a/b" makes "/a" then "/a/b"; failures, such as an existing
    // folder, are ignored.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) break;
    }
}

}  // namespace

std::u16string DesktopFolder() {
    std::string home = EnvFolder("HOME");
    if (home.empty()) home = "/tmp";
    std::string folder = XdgDesktopDir(home);
    if (folder.empty()) folder = home + "/Desktop";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    MakeFolders(folder);
    folder += '/';
    return text::Utf8ToUtf16(folder);
}

}  // namespace tallow
