// Replaces a file's contents so that readers see either the old file or the
// new one, never a half-written mix, and a failed write leaves the old file.
#pragma once

#include <string>
#include <string_view>

namespace tallow::snapshot {

// The reason a write through another user's symbolic link is refused.
inline constexpr char kForeignLinkReason[] = "it is a symbolic link owned by another user";

// Writes `bytes` to a new file beside the target, flushes it to the disk and
// renames it over the target. When `path` is a symbolic link the link is kept
// and the file it leads to (followed to the end, even when it does not exist
// yet) is replaced; a link on the way that another user owns is not followed
// and nothing is written (kForeignLinkReason). An existing target keeps its permission bits (and its
// owner where the process may set it); a new one gets 0666 less the umask.
// Returns an empty string on success, else the reason ("Permission denied").
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);

// The file a path leads to once symbolic links are followed: the path itself
// when it is not a link. Relative link targets count from the link's folder.
// Gives up (returns the last path reached) after 40 links, like the kernel.
// The walk stops at a link that another user owns (foreignLink).
struct LinkWalk {
    std::string target;
    bool foreignLink = false;
};
LinkWalk WalkLinks(const std::string& path);
std::string ResolveLinkTarget(const std::string& path);

}  // namespace tallow::snapshot
