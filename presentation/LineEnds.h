// Line-end rewriting of message buffers. The MIME parser needs CR LF line
// ends; mbox files usually hold bare LF, some old Mac files bare CR.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

// True when the text before the first 0 byte holds a CR LF pair.
bool HasCrLfBeforeNul(std::string_view bytes);

// Inserts a CR before every LF that does not follow a CR. Returns whether it
// inserted anything; `bytes` is left untouched when it did not.
bool InsertCrBeforeBareLf(std::string& bytes);

// Appends `in` to `out` with a CR before every LF that does not follow a CR;
// `afterCr` says whether the byte before `in` was a CR. Returns the number
// of CRs inserted.
size_t AppendCrBeforeBareLf(std::string_view in, bool afterCr, std::string& out);

// Writes a LF after every CR (existing CR LF pairs gain a second LF).
void AppendLfAfterEveryCr(std::string& bytes);

// The two passes: CR before bare LF; when that inserted nothing, LF after
// every CR. The whole buffer is rewritten, 0 bytes included.
void NormalizeLineEnds(std::string& bytes);

}  // namespace tallow
