#include "host/WorkFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "text/TextCodec.h"

namespace tallow {

namespace {

constexpr std::u16string_view kWorkFolderName = u"TallowMboxViewer";
// Deeper trees than this are left in place rather than recursed into.
constexpr int kMaxFolderDepth = 256;

bool IsFolder(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string WithTrailingSlash(std::u16string path) {
    if (path.empty() || path.back() != u'/') path += u'/';
    return path;
}

void EmptyFolderAt(int folderFd, int depth, bool keepOpenedAttachments = false) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);

    for (const std::string& name : names) {
        if (keepOpenedAttachments && depth == 0 && name == kOpenedAttachmentsFolderName) continue;
        // Files and symbolic links go at once; a link is never followed.
        if (::unlinkat(folderFd, name.c_str(), 0) == 0) continue;
        if (depth >= kMaxFolderDepth) continue;
        const int sub = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyFolderAt(sub, depth + 1);
        ::close(sub);
        ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    }
}

unsigned NextUniqueNumber() {
    // One counter for the process, so that names handed out one after the
    // other differ even after the ".tmp" file has been deleted again.
    static std::atomic<unsigned> counter{static_cast<unsigned>(std::time(nullptr)) ^
                                         (static_cast<unsigned>(::getpid()) << 4)};
    return counter.fetch_add(1, std::memory_order_relaxed) % 0xFFFFu + 1;
}

}  // namespace

std::u16string SystemTempFolder() {
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        if (IsFolder(value)) return WithTrailingSlash(text::Utf8ToUtf16(value));
    }
    return u"/tmp/";
}

std::u16string WorkFolderPath(std::u16string_view tempFolder) {
    std::u16string root = tempFolder.empty() ? SystemTempFolder() : std::u16string(tempFolder);
    root = WithTrailingSlash(std::move(root));
    root += kWorkFolderName;
    root += u'/';
    return root;
}

std::u16string GetTempWorkFolder(std::u16string_view tempFolder) {
    const std::u16string folder = WorkFolderPath(tempFolder);
    std::string bytes = text::Utf16ToUtf8(folder);
    bytes.pop_back();  // the trailing "/": lstat must see a link as a link
    const bool created = ::mkdir(bytes.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return {};
    // An existing folder is only used when it is really ours: a link, a
    // folder of another user, or one that others may write to (they could
    // plant files or links under our names) could redirect our files.
    struct stat st {};
    if (::lstat(bytes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // The umask cannot add write bits to 0700, but a folder we have just
        // made gets its mode fixed rather than refused all the same.
        if (!created || ::chmod(bytes.c_str(), 0700) != 0) return {};
    }
    return folder;
}

static void EmptyFolder(std::u16string_view folder, bool keepOpenedAttachments) {
    const std::string bytes = text::Utf16ToUtf8(folder);
    if (bytes.empty()) return;
    const int fd = ::open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    EmptyFolderAt(fd, 0, keepOpenedAttachments);
    ::close(fd);
}

void DeleteFolderContents(std::u16string_view folder) { EmptyFolder(folder, true); }

void RemoveTempWorkFolder(std::u16string_view tempFolder) {
    const std::u16string folder = GetTempWorkFolder(tempFolder);
    if (folder.empty()) return;
    EmptyFolder(folder, false);
    std::string bytes = text::Utf16ToUtf8(folder);
    bytes.pop_back();
    ::rmdir(bytes.c_str());
}

std::u16string MakeTempFileName(std::u16string_view folder) {
    const std::u16string base = WithTrailingSlash(std::u16string(folder));
    const std::string baseBytes = text::Utf16ToUtf8(base);
    for (unsigned attempt = 0; attempt < 0xFFFFu; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "Tmp%X.tmp", NextUniqueNumber());
        const std::string path = baseBytes + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return base + text::AsciiToUtf16(name);
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

std::u16string ReplaceTempExtension(std::u16string_view path, std::u16string_view newExtension) {
    const size_t slash = path.rfind(u'/');
    const size_t nameStart = (slash == std::u16string_view::npos) ? 0 : slash + 1;
    const std::u16string_view name = path.substr(nameStart);
    std::u16string result(path);
    if (name.size() >= 4 && name.substr(name.size() - 4) == u".tmp") result.resize(result.size() - 4);
    result += newExtension;
    return result;
}

std::u16string CreateBlankPreviewPage(std::u16string_view tempFolder) {
    const std::u16string folder = GetTempWorkFolder(tempFolder);
    if (folder.empty()) return {};
    const std::u16string tmp = MakeTempFileName(folder);
    if (tmp.empty()) return {};
    ::unlink(text::Utf16ToUtf8(tmp).c_str());
    const std::u16string page = ReplaceTempExtension(tmp, u".html");
    // A new name only: a file or link planted under it is never written through.
    const int fd = ::open(text::Utf16ToUtf8(page).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        constexpr std::u16string_view kPage = u"<html><head><title></title></head><body></body></html>";
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : kPage) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        (void)written;  // a page that could not be written still has its path
        ::close(fd);
    }
    return page;
}

}  // namespace tallow
