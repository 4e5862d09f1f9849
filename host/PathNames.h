// File names whose bytes are not valid UTF-8. The viewer's paths are UTF-16
// text that reaches the disk as UTF-8, and a name that is not UTF-8 has no
// such text: read with each bad byte as U+FFFD it names another file (a
// look-alike) or none. Such a name is refused, never opened in its stead.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

bool IsUtf8Name(std::string_view bytes);

// For a path that came as text (a file dialog's answer): true when a folder
// on the way holds a name that is not valid UTF-8 and reads as the same text
// as the path's part there, so the path may stand for that name rather than
// the one it opens.
bool MayNameANonUtf8File(std::u16string_view path);

}  // namespace tallow
