// Messages written as one mbox file in the mboxrd form: every line that
// begins with any number of ">" followed by "From " gets one more ">", so
// that a reader that removes one ">" from such lines gets the bytes back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tallow::exporting {

// The quoting of one message's bytes fed in pieces of any size: a line
// start that might need a ">" is held (as counts, so a line of a billion
// ">" costs nothing) until the bytes after it decide.
class MboxrdQuoter {
  public:
    using Emit = std::function<void(std::string_view)>;

    void Feed(std::string_view bytes, const Emit& emit);
    // Emits what is still held and tells whether the message's last byte was
    // a LF (false for no bytes); the quoter is then ready for the next message.
    bool Finish(const Emit& emit);

  private:
    enum class State { kLineStart, kDeciding, kInLine };
    void EmitHeld(const Emit& emit, bool quote);

    State m_state = State::kLineStart;
    uint64_t m_quotes = 0;  // ">" held at the line start
    size_t m_matched = 0;   // bytes of "From " held after them
    bool m_lastWasLf = false;
};

// The separator line of an exported message: "From " and its own line's
// rest, or "MAILER-DAEMON Thu Jan  1 00:00:00 1970" when it had none; LF.
std::string MboxrdSeparator(bool hadFromLine, std::string_view fromLineRest);

// Appends one message: the separator, the quoted bytes, a LF when they do
// not end with one, one empty line.
void AppendMboxrdMessage(std::string& out, std::string_view bytes, bool hadFromLine, std::string_view fromLineRest);

}  // namespace tallow::exporting
