// Whether a path given to open (on the command line, dropped, chosen from the
// recent files) names a mailbox that can be read, and if not, why: said
// before a scan starts, instead of an empty mailbox in the tree.
#pragma once

#include <string>

namespace tallow {

// Empty when path is a regular file this process can open for reading;
// otherwise the reason in words ("no such file", "not a regular file",
// "permission denied", ...).
std::string UnreadableMailboxReason(const std::string& path);

}  // namespace tallow
