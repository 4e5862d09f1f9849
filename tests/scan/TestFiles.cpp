/*
 * Provides the scan tests' files on disk. One scratch folder is made on first use under TMPDIR, or
 * /tmp when that is unset or empty, and is removed at exit. Files are written into it. Helpers
 * open a MailboxFile on a path and run the mbox or imm scan, returning the offset table it built.
 */
#include "TestFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "text/TextCodec.h"

namespace tallow::test {

const std::string& ScratchFolder() {
    // Never destroyed: the exit handler that removes it runs after static destructors.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallow-scan-test-XXXXXX";
        // mkdtemp fills in the XXXXXX in place; without a folder no test can run, so the program
        // aborts.
        if (!::mkdtemp(pattern.data())) std::abort();
        // Registered inside the one-time initializer, so removal is set up once. When it runs, the
        // handler's own call to ScratchFolder returns the string already built.
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return new std::string(pattern);
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint64_t> ScanFile(MailboxFile& file, const std::string& path, bool imm) {
    const std::u16string path16 = text::Utf8ToUtf16(path);
    // A file that fails to open yields {UINT64_MAX}, which differs from any table a test expects,
    // so the failure shows up as a mismatch.
    if (!file.Open(path16)) return {UINT64_MAX};
    if (imm) file.ScanMimeVersion(path16);
    else file.ScanFromLines();
    return file.m_offsets;
}

std::vector<uint64_t> ScanBytes(const std::string& bytes, bool imm) {
    // The counter gives each call its own file name, so one scan never reads a file written for
    // another.
    static std::atomic<int> serial{0};
    const std::string path = WriteScratchFile("scan" + std::to_string(serial++) + (imm ? ".imm" : ".mbox"), bytes);
    MailboxFile file;
    return ScanFile(file, path, imm);
}

std::u16string U16(const std::string& ascii) { return text::AsciiToUtf16(ascii); }

}  // namespace tallow::test
