/*
 * Writes the run log as UTF-16LE through a raw file descriptor, with one write call per line and
 * no buffering. Open creates the file exclusively and adds the byte-order mark, or appends to an
 * existing file without one; every open then writes the banner.
 */
#include "host/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "text/TextCodec.h"

namespace tallow {

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool LogFile::Open(const std::u16string& path) {
    Close();
    const std::string bytes = text::Utf16ToUtf8(path);
    bool created = true;
    // O_NOFOLLOW refuses a symbolic link at the path, and O_EXCL tells a new file, which gets the
    // mark, from an existing one.
    int fd = ::open(bytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) {
        // A run in the same second: append, with no second byte-order mark.
        created = false;
        fd = ::open(bytes.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) return false;
    if (!created) ::lseek(fd, 0, SEEK_END);
    m_fd = fd;
    if (created) {
        const unsigned char bom[2] = {0xFF, 0xFE};
        WriteBytes(bom, sizeof bom);
    }
    WriteLine(std::u16string(kBannerLength, u'*'));
    return true;
}

void LogFile::WriteLine(std::u16string_view text) {
    if (m_fd < 0) return;
    std::string bytes;
    bytes.reserve(text.size() * 2 + 4);
    for (char16_t unit : text) {
        // Low byte first: u'A' (0x0041) becomes 41 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append("\r\0\n\0", 4);
    WriteBytes(bytes.data(), bytes.size());
}

void LogFile::WriteBytes(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(m_fd, p, n);
        // An interrupted write is retried, and a short write continues from where it stopped.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a full disk loses the rest of the line, nothing more
        p += written;
        n -= static_cast<size_t>(written);
    }
}

}  // namespace tallow
