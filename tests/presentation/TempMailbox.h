// Test helpers: a mailbox file with given bytes in a private temp folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scan/MailboxFile.h"
#include "text/TextCodec.h"

namespace tallow::testing {

// Makes a fresh directory under the system temp path when built and removes it with all its
// contents when destroyed.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp fills in the six X's in place, so the pattern string becomes the created path.
        std::string pattern = (std::filesystem::temp_directory_path() / "tallow-pres-XXXXXX").string();
        // A failure aborts the test binary at once instead of reporting an error.
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::u16string Path16() const { return text::Utf8ToUtf16(m_path); }

    // Overwrites any file of the same name and returns its full path; a failed write is not
    // reported.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

  private:
    std::string m_path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the bytes as a mailbox; with no offsets given, the "From " scan runs.
inline std::unique_ptr<MailboxFile> OpenMailbox(const TempFolder& folder, const std::string& bytes,
                                                std::vector<uint64_t> offsets = {},
                                                const std::string& name = "box.mbox") {
    auto file = std::make_unique<MailboxFile>();
    // The bytes are written under the given name and opened by their UTF-16 path; a failed open
    // aborts.
    if (!file->Open(text::Utf8ToUtf16(folder.Write(name, bytes)))) std::abort();
    // Given offsets are put into the table directly and no scan runs.
    if (offsets.empty()) file->ScanFromLines();
    else file->m_offsets = std::move(offsets);
    return file;
}

}  // namespace tallow::testing
