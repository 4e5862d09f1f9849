/*
 * Derives the tree label, the attachment folder and the ".imm" test from a mailbox path split at
 * its last "/".
 */
#include "scan/PathText.h"

#include <sys/stat.h>

#include "text/TextCodec.h"

namespace tallow {

std::u16string FileNameFromPath(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    // A bare name such as "box.mbox" has no slash, so CountNodeText gives "(5)" for it with a
    // count of 5.
    if (slash == std::u16string_view::npos) return {};
    return std::u16string(path.substr(slash + 1));
}

bool IsImmPath(std::u16string_view path) { return path.size() >= 4 && path.substr(path.size() - 4) == u".imm"; }

std::u16string AttachmentsFolderOf(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos) return u"Attachments/";
    // "/data/box.imm" gives "/data/Attachments/"; "/box.imm", with its slash at 0, gives
    // "/Attachments/".
    std::u16string folder(path.substr(0, slash));
    folder += u"/Attachments/";
    return folder;
}

bool FolderExists(std::u16string_view folder) {
    struct stat st {};
    const std::string bytes = text::Utf16ToUtf8(folder);
    // An empty converted path counts as no folder.
    return !bytes.empty() && ::stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t MessageCount(const std::vector<uint64_t>& offsets) { return offsets.empty() ? 0 : offsets.size() - 1; }

std::u16string DecimalText(uint64_t value) {
    // Twenty places hold the largest uint64_t; digits come out lowest first and are then reversed,
    // and the do loop makes 0 give "0".
    char16_t digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::u16string text;
    text.reserve(n);
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

std::u16string CountNodeText(std::u16string_view path, uint64_t count) {
    std::u16string text = FileNameFromPath(path);
    text += u'(';
    text += DecimalText(count);
    text += u')';
    return text;
}

}  // namespace tallow
