#include "export/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  m_buffer.reserve(kBufferSize);
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (m_fd < 0 || m_failed) return false;
  if (m_buffer.size() + bytes.size() <= kBufferSize) {
    m_buffer.append(bytes);
    return true;
  }
  if (!Flush()) return false;
  if (bytes.size() < kBufferSize) {
    m_buffer.append(bytes);
    return true;
  }
  m_buffer.assign(bytes);  // written at once below; large pieces skip the copy loop
  return Flush();
}

bool OutputFile::Flush() {
  size_t done = 0;
  while (done < m_buffer.size()) {
    const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_failed = true;
      m_error = n < 0 ? std::strerror(errno) : "nothing was written";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  m_buffer.clear();
  return true;
}

bool OutputFile::Close() {
  if (m_fd < 0) return false;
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
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "not a folder";
    return false;
  }
  return true;
}

}  // namespace tallow::exporting
