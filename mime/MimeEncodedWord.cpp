#include "mime/MimeEncodedWord.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mime/MimeCharClass.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"

namespace tallow::mime {
namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsFoldingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// An encoded word starting at `pos` (which holds "=?"): where its charset
// closes, its letter, and the extent of its encoded text.
struct WordAt {
    size_t charsetEnd = 0;  // the "?" after the charset
    char letter = 0;
    size_t textBegin = 0;
    size_t textEnd = 0;   // the "?=" or the end of the input
    bool closed = false;  // a "?=" was found
};

// The first "?=" at or after a position. Words are parsed left to right, so
// the positions asked for only grow: a "?=" found once answers every later
// question up to it, and "none from here on" answers every later one. This
// keeps a value of many unclosed words linear instead of searching to its
// end once per word.
class CloseFinder {
  public:
    explicit CloseFinder(std::string_view in) : m_in(in) {}

    size_t From(size_t from) {
        if (m_searchedFrom != kNone && from >= m_searchedFrom && (m_found == kNone || from <= m_found)) return m_found;
        m_searchedFrom = from;
        m_found = m_in.find("?=", from);
        return m_found;
    }

  private:
    std::string_view m_in;
    size_t m_searchedFrom = kNone;
    size_t m_found = kNone;
};

bool ParseWord(std::string_view in, size_t pos, CloseFinder& closes, WordAt& w) {
    // The charset's closing "?" must come before any 0 byte.
    size_t q = pos + 2;
    while (q < in.size() && in[q] != '?' && in[q] != '\0') ++q;
    if (q >= in.size() || in[q] != '?') return false;
    if (q + 2 >= in.size() || in[q + 2] != '?' || q + 3 >= in.size()) return false;
    w.charsetEnd = q;
    w.letter = AsciiLower(in[q + 1]);
    w.textBegin = q + 3;
    const size_t close = closes.From(w.textBegin);
    w.closed = close != kNone;
    w.textEnd = w.closed ? close : in.size();
    return true;
}

// Q text with every "_" read as a blank before the quoted-printable rules.
int64_t DecodeQText(std::string_view text, char* out, int64_t capacity) {
    CMimeCodeQP codec(false);
    std::string blanks;
    if (text.find('_') != std::string_view::npos) {
        blanks.assign(text);
        std::replace(blanks.begin(), blanks.end(), '_', ' ');
        text = blanks;
    }
    codec.SetInput(text);
    return codec.Decode(out, capacity);
}

}  // namespace

int64_t CMimeEncodedWord::Decode(char* out, int64_t capacity) {
    m_strCharset.clear();
    m_cEncoding = 0;
    const std::string_view in(m_pInput ? m_pInput : "", static_cast<size_t>(m_nInput));
    CloseFinder closes(in);
    size_t pos = 0;
    int64_t written = 0;
    int64_t remaining = capacity;
    while (pos < in.size() && remaining > 0) {
        WordAt w;
        const bool isWord = remaining > 2 && in.compare(pos, 2, "=?") == 0 && ParseWord(in, pos, closes, w);
        if (isWord && m_strCharset.empty()) {
            // Set before the letter is looked at: an unknown letter still names the charset.
            m_strCharset.assign(in.substr(pos + 2, w.charsetEnd - pos - 2));
            m_cEncoding = w.letter;
        }
        if (isWord && (w.letter == 'b' || w.letter == 'q')) {
            const std::string_view text = in.substr(w.textBegin, w.textEnd - w.textBegin);
            int64_t n;
            if (w.letter == 'b') {
                CMimeCodeBase64 codec(false);
                codec.SetInput(text);
                n = codec.Decode(out + written, remaining);
            } else {
                n = DecodeQText(text, out + written, remaining);
            }
            written += n;
            remaining -= n;
            if (!w.closed) break;  // the word ran to the end of the value
            pos = w.textEnd + 2;
            continue;
        }
        // Plain text up to the next "=?". White space alone between two words
        // (not at the very start) is dropped.
        const size_t next = in.find("=?", pos + 1);
        const size_t segEnd = next == kNone ? in.size() : next;
        const std::string_view seg = in.substr(pos, segEnd - pos);
        const bool dropped = next != kNone && pos != 0 && std::all_of(seg.begin(), seg.end(), IsFoldingSpace);
        if (!dropped) {
            const int64_t n = std::min<int64_t>(static_cast<int64_t>(seg.size()), remaining);
            std::memcpy(out + written, seg.data(), static_cast<size_t>(n));
            written += n;
            remaining -= n;
        }
        pos = segEnd;
    }
    return written;
}

std::string DecodeEncodedWords(std::string_view value, std::string* charset) {
    CMimeEncodedWord word;
    word.SetInput(value);
    std::string out(value.size(), '\0');
    out.resize(static_cast<size_t>(word.Decode(out.data(), static_cast<int64_t>(out.size()))));
    if (charset) *charset = word.Charset();
    return out;
}

}  // namespace tallow::mime
