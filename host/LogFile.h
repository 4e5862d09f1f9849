// The per-run log: UTF-16LE, a byte-order mark only when the file is new, a
// banner of 149 asterisks at the start of every run, one CR LF per line. Every
// line goes straight to the file, so it is complete whenever the process ends.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

class LogFile {
  public:
    static constexpr int kBannerLength = 149;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes any open log, creates path (writing FF FE) or opens the existing
    // file at its end, and writes the banner. False when it cannot be opened;
    // later writes are then ignored.
    bool Open(const std::u16string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Writes the text's UTF-16LE code units and CR LF.
    void WriteLine(std::u16string_view text);
    void Close();

  private:
    void WriteBytes(const void* bytes, size_t n);
    int m_fd = -1;
};

}  // namespace tallow
