#include "mime/HeaderField.h"

#include <cstring>

#include "mime/FieldCode.h"
#include "mime/MimeCharClass.h"
#include "mime/MimeRegistry.h"

namespace tallow::mime {
namespace {

// Position of the next CR LF in [from, end), or end.
const char* FindCrLf(const char* from, const char* end) {
  while (from < end) {
    const void* cr = std::memchr(from, '\r', static_cast<size_t>(end - from));
    if (!cr) return end;
    const char* p = static_cast<const char*>(cr);
    if (p + 1 < end && p[1] == '\n') return p;
    from = p + 1;
  }
  return end;
}

bool IsSpace(char c) { return IsMimeClass(static_cast<unsigned char>(c), kMimeSpace); }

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
    value.resize(static_cast<size_t>(
        coder->Decode(value.data(), static_cast<int64_t>(value.size()))));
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

bool HeaderField::FindParameter(std::string_view paramName, size_t& offset,
                                size_t& length) const {
  // The value is read as a C string: a 0 byte ends it.
  std::string_view v(value);
  if (const size_t zero = v.find('\0'); zero != std::string_view::npos) v = v.substr(0, zero);

  size_t pos = v.find(';');
  if (pos == std::string_view::npos) return false;
  for (;;) {
    while (pos < v.size() && (IsSpace(v[pos]) || v[pos] == ';')) ++pos;
    const size_t nameStart = pos;
    const size_t eq = v.find('=', pos);
    if (eq == std::string_view::npos) return false;
    size_t start = eq + 1;
    while (start < v.size() &&
           (v[start] == ' ' || v[start] == '\t' || v[start] == '\r' || v[start] == '\n'))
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
    const std::string_view candidate = v.substr(nameStart);
    if (StartsWithIgnoreAsciiCase(candidate, paramName) && candidate.size() > paramName.size()) {
      const char after = candidate[paramName.size()];
      if (IsSpace(after) || after == '=') {
        offset = start;
        length = stop - start;
        return true;
      }
    }
    pos = stop;
  }
}

std::string_view HeaderField::Parameter(std::string_view paramName) const {
  size_t offset = 0, length = 0;
  if (!FindParameter(paramName, offset, length)) return {};
  std::string_view raw(value.data() + offset, length);
  if (!raw.empty() && raw.front() == '"') {
    const bool closed = raw.size() >= 2 && raw.back() == '"';
    raw.remove_prefix(1);
    if (closed) raw.remove_suffix(1);
  }
  return raw;
}

}  // namespace tallow::mime
