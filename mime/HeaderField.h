// One field of a header: its name as written, its value decoded from encoded
// words, and the charset of the value's first encoded word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallow::mime {

// A parameter's value as bytes, with the charset they are to be read in.
struct ParameterText {
    bool found = false;
    std::string bytes;    // never holds a 0 byte
    std::string charset;  // empty: no charset declared
};

class HeaderField {
  public:
    std::string name;     // without the colon; empty for a line without one
    std::string value;    // decoded; continuation CR LFs stay inside
    std::string charset;  // of the first encoded word; empty when none

    // Parses one field starting at `data` (lines starting with white space are
    // passed over first). Returns the bytes consumed through the CR LF that
    // ends the field, or 0 when no such CR LF lies before data + length.
    uint64_t Load(const char* data, uint64_t length);

    // The value up to its first ";" without trailing white space; the whole
    // value, untrimmed, when it has no ";".
    std::string_view ValueWithoutParameters() const;

    // Finds a parameter ("; name=value") in the value: offset and length of its
    // raw value (quotes included) within `value`.
    bool FindParameter(std::string_view paramName, size_t& offset, size_t& length) const;

    // The parameter's value without its surrounding double quotes ("" when
    // missing). Backslash escapes are kept as written.
    std::string_view Parameter(std::string_view paramName) const;

    // The parameter in its plain form, read in the field's charset, whenever
    // that form is present (even empty). Otherwise its RFC 2231 forms:
    // "name*=charset'language'value", or the sections "name*0", "name*0*",
    // "name*1", ... joined in order from 0 up to the first missing number.
    // Sections ending in "*" are percent-decoded; the charset comes from the
    // first section when it is an extended one. Bytes from a decoded 0 on are
    // dropped.
    ParameterText DecodedParameter(std::string_view paramName) const;

  private:
    // Calls visit(nameStart, equalsSign, valueStart, valueStop) for each
    // "; name=value" of the value in order, until visit returns true.
    template <typename Visit>
    void ForEachParameter(Visit visit) const;
};

}  // namespace tallow::mime
