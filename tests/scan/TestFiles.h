// Small files on disk for the scan tests, in a folder removed at exit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scan/MailboxFile.h"

namespace tallow::test {

// A fresh folder under $TMPDIR (or /tmp) for this test program.
const std::string& ScratchFolder();

// Writes bytes to a new file in the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);

// Records every progress call as ('R', lParam) or ('S', wParam).
struct RecordingSink : ProgressSink {
    std::vector<std::pair<char, uint64_t>> calls;
    void ProgressReset(uint64_t, uint64_t lParam) override { calls.emplace_back('R', lParam); }
    void ProgressStep(uint64_t wParam) override { calls.emplace_back('S', wParam); }
};

// Opens path into file and runs ScanFromLines (imm false) or ScanMimeVersion.
std::vector<uint64_t> ScanFile(MailboxFile& file, const std::string& path, bool imm);

// Writes bytes to a scratch file and scans it with default settings.
std::vector<uint64_t> ScanBytes(const std::string& bytes, bool imm);

std::u16string U16(const std::string& ascii);

}  // namespace tallow::test
