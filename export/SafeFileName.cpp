#include "export/SafeFileName.h"

#include <cerrno>
#include <cstring>

#include "text/TextCodec.h"

namespace tallow::exporting {
namespace {

// A longer "extension" is part of the name and may be cut.
constexpr size_t kMaxExtensionBytes = 32;

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Where the extension starts: the last "." that is not the first character;
// the end when there is none or it is too long to keep.
size_t ExtensionStart(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) return name.size();
    return dot;
}

// At most `bytes` bytes of UTF-8 text, not ending inside a character.
std::string_view CutUtf8(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string Join(std::string_view stem, std::string_view suffix, std::string_view extension) {
    std::string name(CutUtf8(stem, kMaxFileNameBytes - suffix.size() - extension.size()));
    name.append(suffix);
    name.append(extension);
    return name;
}

}  // namespace

std::string SafeFileName(std::u16string_view name) {
    std::u16string cleaned(name);
    for (char16_t& c : cleaned)
        if (c == u'/' || c == u'\\' || IsControl(c)) c = u'_';
    if (!cleaned.empty() && cleaned.front() == u'.') cleaned.front() = u'_';
    if (cleaned.empty()) return "attachment";
    const std::string utf8 = text::Utf16ToUtf8(cleaned);
    const size_t ext = ExtensionStart(utf8);
    return Join(std::string_view(utf8).substr(0, ext), "", std::string_view(utf8).substr(ext));
}

std::string NumberedFileName(std::string_view safeName, uint64_t n) {
    const size_t ext = ExtensionStart(safeName);
    return Join(safeName.substr(0, ext), " (" + std::to_string(n) + ")", safeName.substr(ext));
}

bool IsNameOf(std::string_view safeName, std::string_view fileName) {
    if (fileName == safeName) return true;
    // A numbered name ends in " (n)" and the extension; n is read back and
    // the name made again, which also covers a stem that was cut.
    const std::string_view extension = safeName.substr(ExtensionStart(safeName));
    if (fileName.size() < extension.size() + 4 || fileName.substr(fileName.size() - extension.size()) != extension)
        return false;
    const std::string_view numbered = fileName.substr(0, fileName.size() - extension.size());
    if (numbered.back() != ')') return false;
    const size_t open = numbered.rfind(" (");
    if (open == std::string_view::npos) return false;
    const std::string_view digits = numbered.substr(open + 2, numbered.size() - open - 3);
    if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return NumberedFileName(safeName, std::stoull(std::string(digits))) == fileName;
}

uint64_t TakenNames::FirstFree(std::string_view safeName) const {
    const auto found = m_taken.find(std::string(safeName));
    return found == m_taken.end() ? 1 : found->second + 1;
}

void TakenNames::MarkTaken(std::string_view safeName, uint64_t n) {
    uint64_t& highest = m_taken[std::string(safeName)];
    if (n > highest) highest = n;
}

void TakenNames::Forget(std::string_view safeName) { m_taken.erase(std::string(safeName)); }

std::string CreateUniqueFile(const std::string& folder, std::string_view safeName, OutputFile& file, std::string& error,
                             TakenNames* taken) {
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (uint64_t n = taken ? taken->FirstFree(safeName) : 1; n <= 1000000; ++n) {
        const std::string path = prefix + (n == 1 ? std::string(safeName) : NumberedFileName(safeName, n));
        if (file.Create(path)) {
            if (taken) taken->MarkTaken(safeName, n);
            return path;
        }
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return {};
        }
    }
    error = "too many files of that name";
    return {};
}

}  // namespace tallow::exporting
