/*
 * Writes a newly created file through a 1 MiB buffer, and keeps the first failure in m_failed and
 * m_error. Write, WriteThrough and Flush all go through WriteFully, which retries partial writes
 * and EINTR. CopyRange flushes first so that bytes stay in order, then copies in the kernel or
 * through the same buffer. Close flushes, then closes the descriptor in every case. MakeFolders
 * creates each prefix of a path in turn.
 */
#include "export/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tallow::exporting {
namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

}  // namespace

OutputFile::~OutputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool OutputFile::Create(const std::string& path, int mode) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::Write(std::string_view bytes) {
    if (m_fd < 0 || m_failed) return false;
    // The buffer is made on the first write: a file filled by CopyRange needs none.
    if (m_buffer.capacity() < kBufferSize) m_buffer.reserve(kBufferSize);
    if (m_buffer.size() + bytes.size() <= kBufferSize) {
        m_buffer.append(bytes);
        return true;
    }
    if (!Flush()) return false;
    if (bytes.size() < kBufferSize) {
        m_buffer.append(bytes);
        return true;
    }
    // Pieces of at least kBufferSize bytes bypass buffering and are written in one Flush.
    m_buffer.assign(bytes);  // written at once below; large pieces skip the copy loop
    return Flush();
}

bool OutputFile::WriteThrough(std::string_view bytes) {
    if (m_fd < 0 || m_failed || !Flush()) return false;
    return WriteFully(bytes);
}

bool OutputFile::Flush() {
    if (!WriteFully(m_buffer)) return false;
    m_buffer.clear();
    return true;
}

bool OutputFile::WriteFully(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_failed = true;
            m_error = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool OutputFile::CopyRange(int fd, uint64_t offset, uint64_t length) {
    if (m_fd < 0 || m_failed || !Flush()) return false;
    auto in = static_cast<off_t>(offset);
    bool kernelCopy = true;
    while (length > 0) {
        if (kernelCopy) {
            const ssize_t n =
                ::copy_file_range(fd, &in, m_fd, nullptr, static_cast<size_t>(std::min<uint64_t>(length, 1u << 30)), 0);
            if (n > 0) {
                length -= static_cast<uint64_t>(n);
                continue;
            }
            if (n == 0) return true;  // the source ended early
            if (errno == EINTR) continue;
            // These errors mean the kernel copy cannot be used between these two files. The rest
            // continues from the same `in` through memory.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
                m_failed = true;
                m_error = std::strerror(errno);
                return false;
            }
            kernelCopy = false;  // not between these files: copy through memory
        }
        m_buffer.resize(static_cast<size_t>(std::min<uint64_t>(length, kBufferSize)));
        const ssize_t n = ::pread(fd, m_buffer.data(), m_buffer.size(), in);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_buffer.clear();
            // End of the source gives true and a read error gives false. The buffer is emptied in
            // both cases, so no later Flush writes it again.
            return n == 0;
        }
        m_buffer.resize(static_cast<size_t>(n));
        in += n;
        length -= static_cast<uint64_t>(n);
        if (!Flush()) return false;
    }
    return true;
}

bool OutputFile::Close() {
    if (m_fd < 0) return false;
    // A file that has already failed is not flushed. A close error sets the reason only when
    // nothing failed earlier.
    const bool flushed = !m_failed && Flush();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && flushed) {
        m_error = std::strerror(errno);
        return false;
    }
    return flushed;
}

bool MakeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder given";
        return false;
    }
    // Starting the search at 1 keeps a leading "/" from producing an empty prefix. For "a/b/c" the
    // prefixes are "a", "a/b", then "a/b/c", at npos.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    // EEXIST is accepted above even for a plain file, so this checks that the whole path is a
    // folder.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder";
        return false;
    }
    return true;
}

}  // namespace tallow::exporting
