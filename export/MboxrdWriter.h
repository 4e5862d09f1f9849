// Messages written as one mbox file in the mboxrd form: every line that
// begins with any number of ">" followed by "From " gets one more ">", so
// that a reader that removes one ">" from such lines gets the bytes back.
#pragma once

#include <string>
#include <string_view>

namespace tallow::exporting {

// Appends one message: "From " and its separator line's rest (or
// "MAILER-DAEMON Thu Jan  1 00:00:00 1970" when it had none) and a LF; the
// quoted bytes; a LF when they do not end with one; one empty line.
void AppendMboxrdMessage(std::string& out, std::string_view bytes, bool hadFromLine,
                         std::string_view fromLineRest);

// The quoting alone: a ">" before every LF-terminated line of `bytes` that
// matches ">*From ".
void AppendMboxrdQuoted(std::string& out, std::string_view bytes);

}  // namespace tallow::exporting
