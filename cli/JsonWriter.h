// JSON Lines on standard output: one object per line, keys in the order they
// are added, ", " and ": " as separators. Text is the viewer's UTF-16 turned
// into UTF-8; a lone surrogate, which UTF-8 cannot carry, is written as a
// \uXXXX escape of that code unit. (A general JSON library takes UTF-8 and
// would reject or replace such a code unit, so the writer is our own.)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tallow::cli {

// Appends text as a quoted JSON string with standard escaping.
void AppendJsonString(std::string& out, std::u16string_view text);
// The same for UTF-8 text: exactly what its UTF-16 reading would print.
void AppendJsonUtf8(std::string& out, std::string_view utf8);

class JsonLine {
  public:
    // Room for a typical row at once: lines are made by the million.
    JsonLine() { m_text.reserve(512); }
    JsonLine& Add(std::string_view key, std::u16string_view value);
    JsonLine& Add(std::string_view key, const char16_t* value) { return Add(key, std::u16string_view(value)); }
    JsonLine& AddUtf8(std::string_view key, std::string_view utf8);
    // A value already written as JSON (a quoted string made once for many lines).
    JsonLine& AddJson(std::string_view key, std::string_view json);
    JsonLine& Add(std::string_view key, bool value);
    JsonLine& Add(std::string_view key, uint64_t value);
    JsonLine& Add(std::string_view key, const std::vector<uint64_t>& values);
    JsonLine& Add(std::string_view key, const std::vector<std::u16string>& values);

    // The finished line, with its closing brace and LF (taken from a line
    // that is done with, without a copy).
    std::string Finish() const&;
    std::string Finish() &&;
    // Writes the line to out (a buffered stream: one piece for a reader).
    void WriteTo(std::FILE* out) const;

  private:
    void Key(std::string_view key);
    std::string m_text;
};

}  // namespace tallow::cli
