#include "mime/HeaderField.h"

#include <cstring>
#include <map>
#include <optional>

#include "mime/ByteSearch.h"
#include "mime/FieldCode.h"
#include "mime/MimeCharClass.h"
#include "mime/MimeRegistry.h"

namespace tallow::mime {
namespace {

// Position of the next CR LF in [from, end), or end.
const char* FindCrLf(const char* from, const char* end) {
    while (from < end) {
        const char* p = FindByte(from, end, '\r');
        if (!p) return end;
        if (p + 1 < end && p[1] == '\n') return p;
        from = p + 1;
    }
    return end;
}

bool IsSpace(char c) { return IsMimeClass(static_cast<unsigned char>(c), kMimeSpace); }

// Whether the parameter starting at nameStart is paramName in its plain form:
// the name followed by white space or "=".
bool PlainNameAt(std::string_view v, size_t nameStart, std::string_view paramName) {
    const std::string_view candidate = v.substr(nameStart);
    if (!StartsWithIgnoreAsciiCase(candidate, paramName) || candidate.size() <= paramName.size()) return false;
    const char after = candidate[paramName.size()];
    return IsSpace(after) || after == '=';
}

// The raw value without its surrounding double quotes.
std::string_view Unquoted(std::string_view raw) {
    if (!raw.empty() && raw.front() == '"') {
        const bool closed = raw.size() >= 2 && raw.back() == '"';
        raw.remove_prefix(1);
        if (closed) raw.remove_suffix(1);
    }
    return raw;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and two hex digits of either case become that byte; anything else
// stays as written.
void AppendPercentDecoded(std::string& out, std::string_view in) {
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
}

// Splits an extended value "charset'language'text" into its charset and
// text; a value without both apostrophes is all text.
std::string_view SplitExtendedValue(std::string_view raw, std::string& charset) {
    const size_t first = raw.find('\'');
    const size_t second = first == std::string_view::npos ? first : raw.find('\'', first + 1);
    if (second == std::string_view::npos) return raw;
    charset.assign(raw.substr(0, first));
    return raw.substr(second + 1);
}

// What follows a parameter's name up to its "=": "*" for the extended
// form, "*N" or "*N*" for a section.
struct ExtendedName {
    bool whole = false;    // "name*"
    bool section = false;  // "name*N" or "name*N*"
    bool encoded = false;  // "name*N*"
    uint32_t number = 0;
};

bool ParseExtendedName(std::string_view rest, ExtendedName& out) {
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    if (rest.empty() || rest.front() != '*') return false;
    rest.remove_prefix(1);
    if (rest.empty()) {
        out.whole = true;
        return true;
    }
    if (rest.back() == '*') {
        out.encoded = true;
        rest.remove_suffix(1);
    }
    // A decimal number without leading zeros, small enough for any real header.
    if (rest.empty() || rest.size() > 9 || (rest.size() > 1 && rest.front() == '0')) return false;
    uint32_t n = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    out.section = true;
    out.number = n;
    return true;
}

}  // namespace

uint64_t HeaderField::Load(const char* data, uint64_t length) {
    name.clear();
    value.clear();
    charset.clear();
    const char* const end = data + length;
    const char* line = data;

    // Lines that start with white space before a field are passed over.
    while (line < end && IsSpace(*line)) {
        if (*line == '\r') return 0;
        const char* crlf = FindCrLf(line, end);
        if (crlf == end) return 0;
        line = crlf + 2;
    }

    const char* p = line;
    while (p < end && *p != '\0' && *p != ':' && *p != '\r' && *p != '\n') ++p;
    const char* valueStart = line;
    if (p < end && *p == ':') {
        name.assign(line, p);
        valueStart = p + 1;
    }
    while (valueStart < end && (*valueStart == ' ' || *valueStart == '\t')) ++valueStart;

    // The field ends at the CR LF not followed by a blank or tab.
    const char* crlf = FindCrLf(valueStart, end);
    if (crlf == end) return 0;
    while (crlf + 2 < end && (crlf[2] == ' ' || crlf[2] == '\t')) {
        crlf = FindCrLf(crlf + 2, end);
        if (crlf == end) return 0;
    }

    const std::string_view raw(valueStart, static_cast<size_t>(crlf - valueStart));
    if (raw.find("=?") == std::string_view::npos) {
        // Without "=?" every field coder gives the value back unchanged and names
        // no charset; skip creating one.
        value.assign(raw);
    } else {
        std::unique_ptr<CFieldCodeBase> coder = MimeRegistry::Instance().CreateFieldCoder(name);
        coder->SetInput(raw);
        value.resize(static_cast<size_t>(coder->DecodedLength()));
        value.resize(static_cast<size_t>(coder->Decode(value.data(), static_cast<int64_t>(value.size()))));
        charset = coder->Charset();
    }
    return static_cast<uint64_t>(crlf + 2 - data);
}

std::string_view HeaderField::ValueWithoutParameters() const {
    std::string_view v(value);
    const size_t semi = v.find(';');
    if (semi == std::string_view::npos) return v;
    v = v.substr(0, semi);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

template <typename Visit>
void HeaderField::ForEachParameter(Visit visit) const {
    // The value is read as a C string: a 0 byte ends it.
    std::string_view v(value);
    if (const size_t zero = v.find('\0'); zero != std::string_view::npos) v = v.substr(0, zero);

    size_t pos = v.find(';');
    if (pos == std::string_view::npos) return;
    for (;;) {
        while (pos < v.size() && (IsSpace(v[pos]) || v[pos] == ';')) ++pos;
        const size_t nameStart = pos;
        const size_t eq = v.find('=', pos);
        if (eq == std::string_view::npos) return;
        size_t start = eq + 1;
        while (start < v.size() && (v[start] == ' ' || v[start] == '\t' || v[start] == '\r' || v[start] == '\n'))
            ++start;
        size_t stop = start;
        size_t closing = std::string_view::npos;
        if (start < v.size() && v[start] == '"') closing = v.find('"', start + 1);
        if (closing != std::string_view::npos) {
            stop = closing + 1;
        } else {
            // A token; it is empty when it starts with an unclosed quote.
            while (stop < v.size()) {
                const auto b = static_cast<unsigned char>(v[stop]);
                if (b == '.' || b >= 128 || (b > 32 && !IsMimeClass(b, kMimeSpecial))) {
                    ++stop;
                } else {
                    break;
                }
            }
        }
        if (visit(nameStart, eq, start, stop)) return;
        pos = stop;
    }
}

bool HeaderField::FindParameter(std::string_view paramName, size_t& offset, size_t& length) const {
    bool found = false;
    ForEachParameter([&](size_t nameStart, size_t, size_t start, size_t stop) {
        if (!PlainNameAt(value, nameStart, paramName)) return false;
        offset = start;
        length = stop - start;
        found = true;
        return true;
    });
    return found;
}

std::string_view HeaderField::Parameter(std::string_view paramName) const {
    size_t offset = 0, length = 0;
    if (!FindParameter(paramName, offset, length)) return {};
    return Unquoted(std::string_view(value.data() + offset, length));
}

ParameterText HeaderField::DecodedParameter(std::string_view paramName) const {
    ParameterText result;
    const std::string_view v(value);
    struct Section {
        std::string_view raw;
        bool encoded;
    };
    std::optional<std::string_view> whole;
    std::map<uint32_t, Section> sections;
    ForEachParameter([&](size_t nameStart, size_t eq, size_t start, size_t stop) {
        const std::string_view raw = Unquoted(v.substr(start, stop - start));
        if (PlainNameAt(v, nameStart, paramName)) {
            result.found = true;
            result.bytes.assign(raw);
            result.charset = charset;
            return true;  // the plain form wins wherever it stands
        }
        if (!StartsWithIgnoreAsciiCase(v.substr(nameStart), paramName)) return false;
        const size_t restStart = nameStart + paramName.size();
        ExtendedName ext;
        if (restStart > eq || !ParseExtendedName(v.substr(restStart, eq - restStart), ext)) return false;
        if (ext.whole && !whole) whole = raw;
        if (ext.section) sections.emplace(ext.number, Section{raw, ext.encoded});  // the first of a number counts
        return false;
    });
    if (result.found) return result;

    if (whole) {
        result.found = true;
        AppendPercentDecoded(result.bytes, SplitExtendedValue(*whole, result.charset));
    } else {
        uint32_t next = 0;
        for (auto it = sections.begin(); it != sections.end() && it->first == next; ++it, ++next) {
            result.found = true;
            std::string_view text = it->second.raw;
            if (!it->second.encoded) {
                result.bytes.append(text);
                continue;
            }
            if (next == 0) text = SplitExtendedValue(text, result.charset);
            AppendPercentDecoded(result.bytes, text);
        }
    }
    if (const size_t zero = result.bytes.find('\0'); zero != std::string::npos) result.bytes.resize(zero);
    return result;
}

}  // namespace tallow::mime
