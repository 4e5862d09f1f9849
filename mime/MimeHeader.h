// An ordered list of header fields parsed from bytes with CR LF line ends,
// with lookup by name and the Content-Type / Content-Disposition parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mime/HeaderField.h"

namespace tallow::mime {

// Indices of MediaTypeIndex().
enum MediaType : int {
    kMediaText = 0,
    kMediaImage = 1,
    kMediaAudio = 2,
    kMediaVideo = 3,
    kMediaApplication = 4,
    kMediaMultipart = 5,
    kMediaMessage = 6,
    kMediaOther = 7,
};

// A header keeps at most this many fields; later ones are read past (the
// header's length stays the same) but not kept, so a hostile header of
// millions of tiny lines cannot turn a few megabytes into gigabytes.
inline constexpr size_t kMaxHeaderFields = 10000;

class CMimeHeader {
  public:
    CMimeHeader() = default;
    virtual ~CMimeHeader() = default;
    CMimeHeader(const CMimeHeader&) = default;
    CMimeHeader& operator=(const CMimeHeader&) = default;
    CMimeHeader(CMimeHeader&&) = default;
    CMimeHeader& operator=(CMimeHeader&&) = default;

    virtual void Clear() { m_fields.clear(); }

    // Appends the fields parsed from `data`. Returns the header length with its
    // blank line (or the position of a 0 byte / the end of the data that ends
    // it early), or 0 when a field has no closing CR LF; the fields parsed
    // before such a failure stay. Fields past kMaxHeaderFields are not kept.
    virtual int64_t Load(const char* data, uint64_t length);

    const std::vector<HeaderField>& Fields() const { return m_fields; }

    // First field whose name equals `name` ignoring ASCII case, or nullptr.
    const HeaderField* FindField(std::string_view name) const;
    // Value of FindField(name), or nullptr when there is no such field.
    const std::string* FieldValue(std::string_view name) const;
    // Parameter of the first field of that name; "" when either is missing.
    std::string_view FieldParameter(std::string_view fieldName, std::string_view paramName) const;

    std::string_view ContentTypeName() const { return FieldParameter("Content-Type", "name"); }
    std::string_view DispositionFilename() const { return FieldParameter("Content-Disposition", "filename"); }
    std::string_view Boundary() const { return FieldParameter("Content-Type", "boundary"); }

    // The part's attachment name: the Content-Type "name", else the
    // Content-Disposition "filename", each in its plain or RFC 2231 form, with
    // the charset to read it in. Empty bytes when the part has neither.
    ParameterText AttachmentName() const;

    // A part with an attachment name.
    bool IsAttachment() const { return !AttachmentName().bytes.empty(); }

    // 0 text ... 6 message, 7 none: a prefix test of the Content-Type value
    // ("text" when there is none) ignoring case.
    int MediaTypeIndex() const;

    // The Content-Type value up to its first "/" ("text" when there is none).
    std::string_view MainType() const;

  protected:
    std::vector<HeaderField> m_fields;
};

}  // namespace tallow::mime
