// Attachment names are hostile input: "../../.bashrc", "/etc/passwd", control
// characters, names of hundreds of characters, the same name many times.
// These rules turn any name into one file directly inside a chosen folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/OutputFile.h"

namespace tallow::exporting {

inline constexpr size_t kMaxFileNameBytes = 255;

// The name as UTF-8 with "/", "\", control characters and a leading "."
// replaced by "_", cut to 255 bytes keeping its extension (on a character
// boundary); an empty name becomes "attachment".
std::string SafeFileName(std::u16string_view name);

// The safe name with " (n)" before its extension, still within 255 bytes.
std::string NumberedFileName(std::string_view safeName, uint64_t n);

// Creates a new file for `safeName` in `folder`: the name itself, else the
// first of " (2)", " (3)", ... that is free. Nothing existing is replaced.
// Returns the path created, or "" with errno's reason in `error`.
std::string CreateUniqueFile(const std::string& folder, std::string_view safeName, OutputFile& file,
                             std::string& error);

}  // namespace tallow::exporting
