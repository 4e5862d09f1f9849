// The user's Desktop folder, where the log file goes.
#pragma once

#include <string>

namespace tallow {

// XDG_DESKTOP_DIR from user-dirs.dirs ($XDG_CONFIG_HOME or ~/.config), else
// $HOME/Desktop; created when missing. Ends in "/".
std::u16string DesktopFolder();

}  // namespace tallow
