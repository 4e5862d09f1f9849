// A scratch folder per test, and small helpers to fill it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace snapshot_test {

// Makes a unique folder under TMPDIR, or under /tmp when TMPDIR is unset or empty, and removes it
// with its contents on destruction. Copying is deleted, so a single object removes each folder.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/snapshot-test-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
        // If mkdtemp fails, m_path stays empty and the test fails here rather than at a later file
        // call.
        EXPECT_FALSE(m_path.empty());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Errors are swallowed so the destructor cannot throw.
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::u16string Path16(const std::string& name) const {
        const std::string p = Path(name);
        return std::u16string(p.begin(), p.end());  // test names are ASCII
    }
    const std::string& Root() const { return m_path; }

  private:
    std::string m_path;
};

// Truncates any existing file, and binary mode keeps the bytes exactly as given. Write failures
// are not reported.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace snapshot_test
