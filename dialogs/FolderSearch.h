#pragma once
// The Search File walk: every regular file under a folder, depth first (a
// sub-folder is searched as soon as it is met). Links to regular files
// count; links to folders are not followed, so a link cycle cannot loop.
// Only one folder is open at a time, so a deep tree cannot run out of
// descriptors.

#include <functional>
#include <string>

namespace tallow {

// keepGoing is asked before every folder entry; false ends the walk.
// onFile receives the full path of each regular file found.
void SearchFolder(const std::string& folder, const std::function<bool()>& keepGoing,
                  const std::function<void(std::string&& path)>& onFile);

}  // namespace tallow
