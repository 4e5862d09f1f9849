/*
 * Tells why a mailbox path cannot be read, checking in turn that it exists, that it is a regular
 * file and that it opens for reading.
 */
#include "host/MailboxFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tallow {

std::string UnreadableMailboxReason(const std::string& path) {
    struct stat info {};
    // ENOTDIR, where a file stands as a folder along the path, also reads as a missing file.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    // Opening tells what the permission bits alone do not (ACLs, root).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == EACCES ? "permission denied" : std::strerror(errno);
    ::close(fd);
    return {};
}

}  // namespace tallow
