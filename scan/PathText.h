// Small texts and tests derived from a mailbox path. Paths use "/" as the
// separator; attachment references inside ".imm" messages are Windows paths
// and are handled where they are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallow {

// The text after the last "/"; empty when the path holds none.
std::u16string FileNameFromPath(std::u16string_view path);

// True when the last four characters are exactly ".imm" (case-sensitive).
bool IsImmPath(std::u16string_view path);

// The folder of the mailbox followed by "Attachments/". A path without a
// folder part gives "Attachments/", the folder beside it in the current folder.
std::u16string AttachmentsFolderOf(std::u16string_view path);

// True when the folder exists (a symbolic link to a folder counts).
bool FolderExists(std::u16string_view folder);

// Messages in an offset table: entries - 1, or 0 when there are none.
uint64_t MessageCount(const std::vector<uint64_t>& offsets);

// Unsigned decimal, as the count appears in the tree and the output pane.
std::u16string DecimalText(uint64_t value);

// The count node's text: file name, "(", count, ")" with no space.
std::u16string CountNodeText(std::u16string_view path, uint64_t count);

}  // namespace tallow
