#include "snapshot/AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace tallow::snapshot {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrnoText(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Creates a fresh file beside the target with a name no one else uses; the
// mode 0666 lets the umask decide the permissions of a brand-new snapshot.
int CreateTempBeside(const std::string& target, std::string& tempPath) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string prefix = FolderOf(target) + "/." + NameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFULL));
        tempPath = prefix + suffix;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

LinkWalk WalkLinks(const std::string& path) {
    LinkWalk walk;
    walk.target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(walk.target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return walk;
        // Another user's link may lead anywhere we can write, so it is not
        // followed (the kernel's protected_symlinks asks the same in /tmp).
        if (info.st_uid != ::geteuid()) {
            walk.foreignLink = true;
            return walk;
        }
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
        const ssize_t length = ::readlink(walk.target.c_str(), target.data(), target.size());
        if (length < 0) return walk;
        target.resize(static_cast<size_t>(length));
        if (target.empty()) return walk;
        walk.target = target.front() == '/' ? target : FolderOf(walk.target) + "/" + target;
    }
    return walk;
}

std::string ResolveLinkTarget(const std::string& path) { return WalkLinks(path).target; }

std::string WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return ErrnoText(ENOENT);
    const LinkWalk walk = WalkLinks(path);
    if (walk.foreignLink) return kForeignLinkReason;
    const std::string& target = walk.target;
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return ErrnoText(ELOOP);  // a cycle: the link itself must survive

    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) return ErrnoText(EISDIR);
    // Renaming over a device or a pipe would replace the node itself.
    if (targetExists && !S_ISREG(existing.st_mode)) return "Not a regular file";

    std::string tempPath;
    const int fd = CreateTempBeside(target, tempPath);
    if (fd < 0) return ErrnoText(errno);

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return ErrnoText(error);
    };

    if (targetExists) {
        // Owner first: changing it may clear set-id bits that fchmod restores.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Only root may give a file away; keeping our own ownership is fine.
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return ErrnoText(error);
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return ErrnoText(error);
    }
    // Make the rename itself durable; a failure here no longer loses data.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace tallow::snapshot
