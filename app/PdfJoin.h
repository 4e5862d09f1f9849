#pragma once
// Joins PDF files into one, page after page in the given order. The files
// are read from disk as the writer needs them (their pages' objects are
// held, their streams are not), so the join does not hold all of their
// bytes at once, and only one of them is open at a time.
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
