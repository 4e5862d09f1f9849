/*
 * Builds one JSON object per output line. Callers chain Add calls on a JsonLine. Each call writes
 * its key through Key, which opens the object with "{" on the first call and puts ", " before each
 * later one, then appends the value already encoded. String values go through AppendJsonString
 * (UTF-16 to escaped UTF-8) or AppendJsonUtf8, while AddJson inserts its text as given. Finish or
 * WriteTo closes the line with "}" and a newline, giving "{}" when no key was added.
 */
#include "cli/JsonWriter.h"

#include <charconv>
#include <utility>

#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

char* PutEscape(char* o, char16_t unit) {
    static const char kHex[] = "0123456789abcdef";
    *o++ = '\\';
    *o++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) *o++ = kHex[(unit >> shift) & 0xF];
    return o;
}

char* PutTwo(char* o, char a, char b) {
    o[0] = a;
    o[1] = b;
    return o + 2;
}

}  // namespace

void AppendJsonString(std::string& out, std::u16string_view text) {
    // Written straight into room made for the longest form (a \uXXXX escape
    // for every unit): rows are printed by the million.
    const size_t used = out.size();
    out.resize(used + 2 + text.size() * 6);
    char* const start = out.data() + used;
    char* o = start;
    *o++ = '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0x20 && unit < 0x80) {
            if (unit == u'"' || unit == u'\\') *o++ = '\\';
            *o++ = static_cast<char>(unit);
            continue;
        }
        switch (unit) {
        case u'\n': o = PutTwo(o, '\\', 'n'); continue;
        case u'\r': o = PutTwo(o, '\\', 'r'); continue;
        case u'\t': o = PutTwo(o, '\\', 't'); continue;
        case u'\b': o = PutTwo(o, '\\', 'b'); continue;
        case u'\f': o = PutTwo(o, '\\', 'f'); continue;
        default: break;
        }
        if (unit < 0x20) {
            o = PutEscape(o, unit);
        } else if (unit < 0x800) {
            *o++ = static_cast<char>(0xC0 | (unit >> 6));
            *o++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // High and low surrogates combine into one code point: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const uint32_t code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            *o++ = static_cast<char>(0xF0 | (code >> 18));
            *o++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (code & 0x3F));
            // The low surrogate has been used, so it is skipped.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            o = PutEscape(o, unit);  // a lone surrogate
        } else {
            *o++ = static_cast<char>(0xE0 | (unit >> 12));
            *o++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    *o++ = '"';
    // Cuts the string back to the bytes actually written.
    out.resize(used + static_cast<size_t>(o - start));
}

void AppendJsonUtf8(std::string& out, std::string_view utf8) {
    // ASCII is copied with its escapes; text with any other byte goes
    // through UTF-16, so that invalid sequences print as they always have.
    for (const char c : utf8) {
        // A single byte at 0x80 or above sends the whole text through UTF-16, so the loop below
        // sees only ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) {
            AppendJsonString(out, text::Utf8ToUtf16(utf8));
            return;
        }
    }
    const size_t used = out.size();
    out.resize(used + 2 + utf8.size() * 6);
    char* const start = out.data() + used;
    char* o = start;
    *o++ = '"';
    for (const char c : utf8) {
        // Only bytes up to 0x7F reach here, so this test separates printable ASCII, with DEL
        // copied as it is, from the control characters.
        if (c >= 0x20) {
            if (c == '"' || c == '\\') *o++ = '\\';
            *o++ = c;
            continue;
        }
        switch (c) {
        case '\n': o = PutTwo(o, '\\', 'n'); continue;
        case '\r': o = PutTwo(o, '\\', 'r'); continue;
        case '\t': o = PutTwo(o, '\\', 't'); continue;
        case '\b': o = PutTwo(o, '\\', 'b'); continue;
        case '\f': o = PutTwo(o, '\\', 'f'); continue;
        default: o = PutEscape(o, static_cast<char16_t>(c)); continue;
        }
    }
    *o++ = '"';
    out.resize(used + static_cast<size_t>(o - start));
}

void JsonLine::Key(std::string_view key) {
    m_text += m_text.empty() ? "{\"" : ", \"";
    m_text += key;
    m_text += "\": ";
}

JsonLine& JsonLine::Add(std::string_view key, std::u16string_view value) {
    Key(key);
    AppendJsonString(m_text, value);
    return *this;
}

JsonLine& JsonLine::AddUtf8(std::string_view key, std::string_view utf8) {
    Key(key);
    AppendJsonUtf8(m_text, utf8);
    return *this;
}

// The text goes in unchanged, so it must already be valid JSON.
JsonLine& JsonLine::AddJson(std::string_view key, std::string_view json) {
    Key(key);
    m_text += json;
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, bool value) {
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, uint64_t value) {
    Key(key);
    char digits[24];
    // 24 bytes holds the 20 digits of the largest uint64_t.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_text.append(digits, end);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const std::vector<uint64_t>& values) {
    Key(key);
    // Assumes about 12 bytes per value; longer numbers only make the string grow again.
    m_text.reserve(m_text.size() + values.size() * 12 + 2);
    m_text.push_back('[');
    char digits[24];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) m_text += ", ";
        const auto end = std::to_chars(digits, digits + sizeof digits, values[i]).ptr;
        m_text.append(digits, end);
    }
    m_text.push_back(']');
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const std::vector<std::u16string>& values) {
    Key(key);
    m_text.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) m_text += ", ";
        AppendJsonString(m_text, values[i]);
    }
    m_text.push_back(']');
    return *this;
}

std::string JsonLine::Finish() const& { return (m_text.empty() ? std::string("{") : m_text) + "}\n"; }

// Moves the text out, leaving m_text in a moved-from state, where the const& form copies it.
std::string JsonLine::Finish() && {
    if (m_text.empty()) m_text = "{";
    m_text += "}\n";
    return std::move(m_text);
}

void JsonLine::WriteTo(std::FILE* out) const {
    // Writes the opening brace itself when nothing was added, giving "{}\n" without changing
    // m_text.
    if (m_text.empty()) std::fputc('{', out);
    std::fwrite(m_text.data(), 1, m_text.size(), out);
    std::fwrite("}\n", 1, 2, out);
}

}  // namespace tallow::cli
