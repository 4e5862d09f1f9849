// What a leaf part of a message is to the viewer: the one place that says
// which parts are listed as attachments and which can be the body shown.
#pragma once

#include "mime/MimeBody.h"

namespace tallow::mime {

// A part the attachment strip lists (and export writes out): a named part
// that is not text. A named text part still sets the list's paper clip
// (CMimeHeader::IsAttachment) but is shown as text, not listed.
bool IsListedAttachment(const CMimeBody& part);

// A part that can be the body the preview shows: text that its
// Content-Disposition does not mark as an attachment.
bool IsBodyPart(const CMimeBody& part);

}  // namespace tallow::mime
