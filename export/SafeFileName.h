// Attachment names are hostile input: "../../.bashrc", "/etc/passwd", control
// characters, names of hundreds of characters, the same name many times.
// These rules turn any name into one file directly inside a chosen folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "export/OutputFile.h"

namespace tallow::exporting {

inline constexpr size_t kMaxFileNameBytes = 255;

// The name as UTF-8 with "/", "\", control characters and a leading "."
// replaced by "_", cut to 255 bytes keeping its extension (on a character
// boundary); an empty name becomes "attachment".
std::string SafeFileName(std::u16string_view name);

// The safe name with " (n)" before its extension, still within 255 bytes.
std::string NumberedFileName(std::string_view safeName, uint64_t n);

// Whether CreateUniqueFile could give `fileName` to `safeName`: the name
// itself or one of its numbered names.
bool IsNameOf(std::string_view safeName, std::string_view fileName);

// The numbers one run found taken in one folder, per safe name, so that the
// five-hundredth "logo.png" of a run tries one name instead of five hundred.
// It only ever skips names this run saw taken; every name is still created
// with O_EXCL, so a file made by someone else meanwhile is stepped over.
class TakenNames {
  public:
    // The first number worth trying for the name (1: the name itself).
    uint64_t FirstFree(std::string_view safeName) const;
    // Numbers 1 to n of the name are taken.
    void MarkTaken(std::string_view safeName, uint64_t n);
    // A file of the name was removed again: try from the start next time.
    void Forget(std::string_view safeName);

  private:
    std::unordered_map<std::string, uint64_t> m_taken;  // safe name -> highest number taken
};

// Creates a new file for `safeName` in `folder`: the name itself, else the
// first of " (2)", " (3)", ... that is free. Nothing existing is replaced.
// Returns the path created, or "" with errno's reason in `error`. With
// `taken` (the run's record for this folder) the numbers it knows are taken
// are not tried again.
std::string CreateUniqueFile(const std::string& folder, std::string_view safeName, OutputFile& file, std::string& error,
                             TakenNames* taken = nullptr);

}  // namespace tallow::exporting
