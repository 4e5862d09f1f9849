#include "host/PathNames.h"

#include <dirent.h>

#include "text/TextCodec.h"

namespace tallow {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Does folder hold a name that is not UTF-8 and reads as `name`?
bool FolderHoldsNonUtf8LookAlike(const std::string& folder, std::u16string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view bytes(entry->d_name);
        if (!IsUtf8Name(bytes) && text::Utf8ToUtf16(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool IsUtf8Name(std::string_view bytes) {
    // Valid UTF-8 comes back unchanged from the round trip; a bad byte comes
    // back as the three bytes of U+FFFD.
    return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes;
}

bool MayNameANonUtf8File(std::u16string_view path) {
    if (path.find(kReplacement) == std::u16string_view::npos) return false;
    size_t partStart = 0;
    while (partStart <= path.size()) {
        size_t slash = path.find(u'/', partStart);
        if (slash == std::u16string_view::npos) slash = path.size();
        const std::u16string_view part = path.substr(partStart, slash - partStart);
        if (part.find(kReplacement) != std::u16string_view::npos) {
            const std::string folder = text::Utf16ToUtf8(path.substr(0, partStart));
            if (FolderHoldsNonUtf8LookAlike(partStart == 0 ? "." : folder, part)) return true;
        }
        partStart = slash + 1;
    }
    return false;
}

}  // namespace tallow
