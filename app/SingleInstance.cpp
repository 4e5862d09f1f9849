/*
 * Keeps one copy of the viewer per user by taking an exclusive, non-blocking flock on a lock file.
 * DefaultLockPath picks a private folder for that file, and the constructor opens it and takes the
 * lock.
 */
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace tallow {
namespace {

constexpr const char* kLockName = "TALLOWMEREMBOXVIewer_EXE.lock";

// A folder that only this user can write into.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
    // Private means a real folder (lstat does not follow links) owned by the effective user, with
    // no group or other write bits (mask 0022).
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0022) == 0;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& lockPath) {
    // O_NOFOLLOW refuses a symbolic link at the path; O_CREAT with mode 0600 makes a missing file
    // readable by the owner only.
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (m_fd < 0) return;
    struct stat st {};
    // Anything but a regular file owned by this user is given up, and the guard holds nothing.
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK counts as another holder; any other failure leaves m_bOtherRunning
        // false.
        m_bOtherRunning = (errno == EWOULDBLOCK);
        ::close(m_fd);
        m_fd = -1;
    }
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string SingleInstance::DefaultLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && IsPrivateFolder(runtime)) return std::string(runtime) + "/" + kLockName;
    const std::string folder = "/tmp/tallow-mbox-viewer-" + std::to_string(geteuid());
    if (!IsPrivateFolder(folder)) {
        ::mkdir(folder.c_str(), 0700);  // fails harmlessly when someone else made it
    }
    if (IsPrivateFolder(folder)) return folder + "/" + kLockName;
    return std::string();  // no safe place: the guard is skipped
}

}  // namespace tallow
