#include "cli/JsonWriter.h"

#include <charconv>

#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

void AppendEscape(std::string& out, char16_t unit) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

}  // namespace

void AppendJsonString(std::string& out, std::u16string_view text) {
    out.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        switch (unit) {
        case u'"': out += "\\\""; continue;
        case u'\\': out += "\\\\"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        case u'\b': out += "\\b"; continue;
        case u'\f': out += "\\f"; continue;
        default: break;
        }
        if (unit < 0x20) {
            AppendEscape(out, unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            text::AppendUtf8(out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendEscape(out, unit);  // a lone surrogate
        } else {
            text::AppendUtf8(out, unit);
        }
    }
    out.push_back('"');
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

JsonLine& JsonLine::Add(std::string_view key, bool value) {
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, uint64_t value) {
    Key(key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_text.append(digits, end);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const std::vector<uint64_t>& values) {
    Key(key);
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

std::string JsonLine::Finish() const { return (m_text.empty() ? std::string("{") : m_text) + "}\n"; }

void JsonLine::WriteTo(std::FILE* out) const {
    const std::string line = Finish();
    std::fwrite(line.data(), 1, line.size(), out);
}

}  // namespace tallow::cli
