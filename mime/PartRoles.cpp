/*
 * Sorts a leaf part into listed attachment or showable body from its media type, its attachment
 * name and its Content-Disposition value.
 */
#include "mime/PartRoles.h"

#include "mime/MimeCharClass.h"

namespace tallow::mime {

bool IsListedAttachment(const CMimeBody& part) { return part.MediaTypeIndex() != kMediaText && part.IsAttachment(); }

bool IsBodyPart(const CMimeBody& part) {
    if (part.MediaTypeIndex() != kMediaText) return false;
    const std::string* disposition = part.FieldValue("Content-Disposition");
    if (!disposition) return true;
    std::string_view value(*disposition);
    // Leading white space is skipped and case ignored, so " Attachment; filename=x" still marks an
    // attachment.
    while (!value.empty() &&
           (value.front() == ' ' || value.front() == '\t' || value.front() == '\r' || value.front() == '\n'))
        value.remove_prefix(1);
    return !StartsWithIgnoreAsciiCase(value, "attachment");
}

}  // namespace tallow::mime
