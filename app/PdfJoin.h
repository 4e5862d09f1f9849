#pragma once
// Joins PDF files into one, page after page in the given order. One part is
// read at a time: its objects are renumbered and written straight into the
// joined file, so memory holds one part (and one number per page and per
// object of the whole), never all of them.
#include <functional>
#include <string>
#include <vector>

namespace tallow::keep {

// Writes the pages of `parts` in order as the PDF file `target`: into a new
// file beside it, renamed over it once complete. False with the reason when
// a part cannot be read, the file cannot be written or keepGoing() turned
// false (Stop); nothing is left at the target's folder then.
bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& target,
                  const std::function<bool()>& keepGoing, std::string& error);

}  // namespace tallow::keep
