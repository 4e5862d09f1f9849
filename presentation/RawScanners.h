// Plain byte scans for a header line, without MIME parsing. The listing uses
// them for ".imm" messages to fill a field the MIME summary left empty.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

// Each returns the bytes after the first "Tag:" line (at the start of the
// buffer or after a LF) up to the next LF, blank after the colon and any CR
// kept, read as Windows-1252. Tags are exact-case. Empty values are skipped.
std::u16string ScanRawFrom(std::string_view message);
std::u16string ScanRawTo(std::string_view message);
std::u16string ScanRawSubject(std::string_view message);

}  // namespace tallow
