/*
 * Parses header fields one after another into m_fields through HeaderField::Load, stopping at the
 * blank line, a 0 byte or the end of the data. Every lookup goes through FindField, a linear scan
 * for the first name equal ignoring ASCII case, so a repeated field only ever yields its first
 * occurrence. Load appends, so fields from an earlier call stay in front unless Clear was called.
 */
#include "mime/MimeHeader.h"

#include <algorithm>

#include "mime/MimeCharClass.h"

namespace tallow::mime {

int64_t CMimeHeader::Load(const char* data, uint64_t length) {
    uint64_t pos = 0;
    if (m_fields.empty()) m_fields.reserve(32);  // a typical header, in one allocation
    // Fields past the cap are parsed into this one scratch field, overwritten each time, so the
    // position still moves over them while the vector stops growing.
    HeaderField pastTheCap;
    for (;;) {
        // Empty input returns 0 here, the same value a failed field gives.
        if (pos >= length || data[pos] == '\0') return static_cast<int64_t>(pos);
        // The blank line that ends the header; a lone CR at the very end counts
        // too, but the header never reaches past the data.
        if (data[pos] == '\r') return static_cast<int64_t>(std::min(pos + 2, length));
        // Parsed in place; a field that fails to complete is taken out again.
        const bool keep = m_fields.size() < kMaxHeaderFields;
        HeaderField& field = keep ? m_fields.emplace_back() : pastTheCap;
        const uint64_t used = field.Load(data + pos, length - pos);
        // Only the field being parsed is taken out; earlier ones stay, and the 0 return hides how
        // far parsing got.
        if (used == 0) {
            if (keep) m_fields.pop_back();
            return 0;
        }
        // A nonzero count was returned, so pos strictly grows and the loop ends.
        pos += used;
    }
}

const HeaderField* CMimeHeader::FindField(std::string_view name) const {
    for (const HeaderField& f : m_fields) {
        if (EqualsIgnoreAsciiCase(f.name, name)) return &f;
    }
    return nullptr;
}

const std::string* CMimeHeader::FieldValue(std::string_view name) const {
    const HeaderField* f = FindField(name);
    return f ? &f->value : nullptr;
}

std::string_view CMimeHeader::FieldParameter(std::string_view fieldName, std::string_view paramName) const {
    const HeaderField* f = FindField(fieldName);
    return f ? f->Parameter(paramName) : std::string_view();
}

ParameterText CMimeHeader::AttachmentName() const {
    const HeaderField* type = FindField("Content-Type");
    ParameterText name = type ? type->DecodedParameter("name") : ParameterText{};
    if (!name.bytes.empty()) return name;
    const HeaderField* disposition = FindField("Content-Disposition");
    ParameterText filename = disposition ? disposition->DecodedParameter("filename") : ParameterText{};
    // With neither name present, the empty Content-Type result is returned.
    return filename.bytes.empty() ? name : filename;
}

int CMimeHeader::MediaTypeIndex() const {
    static constexpr std::string_view kTypes[] = {"text",        "image",     "audio",  "video",
                                                  "application", "multipart", "message"};
    const std::string* v = FieldValue("Content-Type");
    const std::string_view type = v ? std::string_view(*v) : std::string_view("text");
    // The bound 7 is the size of kTypes; only prefixes are compared, so "multipart/mixed" gives 5
    // and "textual/x" still gives 0.
    for (int i = 0; i < 7; ++i) {
        if (StartsWithIgnoreAsciiCase(type, kTypes[i])) return i;
    }
    return kMediaOther;
}

std::string_view CMimeHeader::MainType() const {
    const std::string* v = FieldValue("Content-Type");
    if (!v) return "text";
    const std::string_view type(*v);
    // With no "/" find gives npos and the whole value is returned; nothing is trimmed or
    // lower-cased, so " Text/plain" gives " Text".
    return type.substr(0, type.find('/'));
}

}  // namespace tallow::mime
