// The fuzz input as a memory file, named through /proc so that the code under
// test opens it by path like any other file; rewriting a memory file costs no
// disk flushes between runs.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

class MemoryFile {
  public:
    explicit MemoryFile(const char* name)
        : m_fd(::memfd_create(name, MFD_CLOEXEC)), m_path("/proc/self/fd/" + std::to_string(m_fd)) {
        if (m_fd < 0) std::abort();
    }

    const std::string& Path() const { return m_path; }

    void Write(std::string_view bytes) const {
        if (::ftruncate(m_fd, 0) != 0) std::abort();
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
    }

  private:
    int m_fd;
    std::string m_path;
};
