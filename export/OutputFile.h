// A file this program creates for the user: never one that exists already,
// never through a symbolic link, written in full or reported as failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallow::exporting {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates `path` (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644 less the umask,
    // or `mode`). False with errno set when it exists or cannot be created.
    bool Create(const std::string& path, int mode = 0644);
    bool IsOpen() const { return m_fd >= 0; }

    // Buffered; false once any write has failed.
    bool Write(std::string_view bytes);
    // Writes the bytes at once, after anything buffered, without copying
    // them: for a caller that holds the whole content already.
    bool WriteThrough(std::string_view bytes);
    // Copies `length` bytes of another file from `offset` (in the kernel where
    // it can); fewer when that file ends first. False when writing failed.
    bool CopyRange(int fd, uint64_t offset, uint64_t length);
    // Flushes and closes; false when anything failed along the way.
    bool Close();

    // The reason of the first failure, for error lines ("" when none).
    const std::string& ErrorText() const { return m_error; }

  private:
    bool Flush();
    bool WriteFully(std::string_view bytes);

    int m_fd = -1;
    bool m_failed = false;
    std::string m_buffer;
    std::string m_error;
};

// Creates the folder and its missing parents (mode 0755 less the umask).
// False with the reason when it cannot, or when the path is not a folder.
bool MakeFolders(const std::string& path, std::string& error);

}  // namespace tallow::exporting
