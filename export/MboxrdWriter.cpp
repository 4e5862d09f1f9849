/*
 * Writes messages in mboxrd form: a "From " separator line, then a body in which each line
 * matching >*From gets one more ">". MboxrdQuoter is a state machine fed in pieces. It passes most
 * bytes through in spans, but holds the start of a line that begins with ">" or "F", stored as a
 * count of quotes and how much of "From " matched. It releases those bytes once the line is known
 * to be a From line or not. Finish releases any held start and resets, returning whether the body
 * ended with LF.
 */
#include "export/MboxrdWriter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallow::exporting {
namespace {

constexpr std::string_view kFrom = "From ";

// The next LF in [p, end) after which a line might need quoting: one
// followed by ">" or "F", or the last byte (what follows is in the next
// piece). Most lines do not, so blocks of 16 are tested at once.
const char* NextCandidateLf(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('>');
    const __m128i f = _mm_set1_epi8('F');
    // 17 bytes must remain, because the second load reads p + 1 through p + 16. The lowest set
    // mask bit is the first LF that qualifies.
    for (; end - p >= 17; p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i hit =
            _mm_and_si128(_mm_cmpeq_epi8(here, lf), _mm_or_si128(_mm_cmpeq_epi8(next, quote), _mm_cmpeq_epi8(next, f)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask) return p + __builtin_ctz(mask);
    }
#endif
    for (; p < end; ++p)
        if (*p == '\n' && (p + 1 == end || p[1] == '>' || p[1] == 'F')) return p;
    return nullptr;
}

}  // namespace

void MboxrdQuoter::EmitHeld(const Emit& emit, bool quote) {
    if (quote) emit(">");
    // A huge quote count is emitted in 4096-byte chunks instead of being built as one string.
    static const std::string kQuotes(4096, '>');
    for (uint64_t left = m_quotes; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kQuotes.size()));
        emit(std::string_view(kQuotes).substr(0, n));
        left -= n;
    }
    if (m_matched) emit(kFrom.substr(0, m_matched));
    m_quotes = 0;
    m_matched = 0;
}

void MboxrdQuoter::Feed(std::string_view s, const Emit& emit) {
    if (s.empty()) return;
    // Taken from each piece, so after the last piece it says how the whole body ended.
    m_lastWasLf = s.back() == '\n';
    size_t span = 0;  // bytes from here on are not emitted yet
    size_t i = 0;
    while (i < s.size()) {
        switch (m_state) {
        case State::kInLine: {
            const char* lf = NextCandidateLf(s.data() + i, s.data() + s.size());
            i = lf ? static_cast<size_t>(lf - s.data()) + 1 : s.size();
            if (lf) m_state = State::kLineStart;
            break;
        }
        case State::kLineStart:
            if (s[i] != '>' && s[i] != 'F') {
                m_state = State::kInLine;  // decided at once: most lines
                break;
            }
            // Bytes up to this line start go out before this line's bytes are held.
            emit(s.substr(span, i - span));
            span = i;
            m_state = State::kDeciding;
            [[fallthrough]];
        case State::kDeciding: {
            const char c = s[i];
            // Quotes count only before any letter matched. For ">>From x" the quote count is 2 and
            // 5 letters match, so ">" + ">>" + "From " is emitted. For ">Fx", the 'x' releases
            // ">F" unquoted.
            if (m_matched == 0 && c == '>') {
                ++m_quotes;
            } else if (c == kFrom[m_matched]) {
                if (++m_matched == kFrom.size()) {
                    EmitHeld(emit, true);
                    m_state = State::kInLine;
                }
            } else {
                // A mismatching LF also lands here. kInLine then finds that same LF and starts the
                // next line.
                EmitHeld(emit, false);  // this byte is not held: it is the next span's first
                span = i;
                m_state = State::kInLine;
                break;
            }
            // Held bytes are skipped by moving span past them.
            span = ++i;
            break;
        }
        }
    }
    emit(s.substr(span));
}

bool MboxrdQuoter::Finish(const Emit& emit) {
    // A line start still held at the end of the message is written unquoted.
    if (m_state == State::kDeciding) EmitHeld(emit, false);
    const bool endedWithLf = m_lastWasLf;
    *this = MboxrdQuoter();
    return endedWithLf;
}

std::string MboxrdSeparator(bool hadFromLine, std::string_view fromLineRest) {
    std::string line = "From ";
    // A fixed separator is used when the message had no From line of its own.
    line.append(hadFromLine ? fromLineRest : std::string_view("MAILER-DAEMON Thu Jan  1 00:00:00 1970"));
    line += '\n';
    return line;
}

void AppendMboxrdMessage(std::string& out, std::string_view bytes, bool hadFromLine, std::string_view fromLineRest) {
    out += MboxrdSeparator(hadFromLine, fromLineRest);
    MboxrdQuoter quoter;
    const MboxrdQuoter::Emit emit = [&out](std::string_view piece) { out.append(piece); };
    quoter.Feed(bytes, emit);
    // A body not ending in LF gets one, then an empty line separates this message from the next.
    if (!quoter.Finish(emit)) out += '\n';
    out += '\n';
}

}  // namespace tallow::exporting
