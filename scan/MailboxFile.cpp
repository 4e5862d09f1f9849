#include "scan/MailboxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "text/TextCodec.h"

namespace tallow {

namespace {
// OpenError() value for a path that exists but is no regular file.
constexpr int kNotRegularFile = -1;
}  // namespace

MailboxFile::~MailboxFile() { Close(); }

void MailboxFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool MailboxFile::Open(const std::u16string& path) {
    Close();
    const std::string bytes = text::Utf16ToUtf8(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_openError = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_openError = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_openError = 0;
    return true;
}

std::string MailboxFile::OpenErrorText() const {
    if (m_openError == kNotRegularFile) return "not a regular file";
    if (m_openError == 0) return {};
    return std::strerror(m_openError);
}

uint64_t MailboxFile::Length() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

size_t MailboxFile::ReadAt(uint64_t pos, void* buffer, size_t n) const {
    if (m_fd < 0) return 0;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const uint64_t at = pos + done;
        if (at > static_cast<uint64_t>(INT64_MAX)) break;
        // pread stops at the file's current end, so a file that shrank since
        // the table was made gives a short read instead of a fault.
        const size_t chunk = std::min<size_t>(n - done, size_t{1} << 30);
        const ssize_t got = ::pread(m_fd, out + done, chunk, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::string MailboxFile::ReadRange(uint64_t begin, uint64_t end) const {
    // Clamp to the current size first so that a damaged table cannot make us
    // allocate more than the file holds.
    const uint64_t length = Length();
    end = std::min(end, length);
    if (end <= begin) return {};
    std::string bytes(static_cast<size_t>(end - begin), '\0');
    bytes.resize(ReadAt(begin, bytes.data(), bytes.size()));
    return bytes;
}

std::string MailboxFile::ReadMessage(size_t index) const {
    if (index + 1 >= m_offsets.size()) return {};
    return ReadRange(m_offsets[index], m_offsets[index + 1]);
}

}  // namespace tallow
