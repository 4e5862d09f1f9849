// The MIME library's entry point: a whole message parsed into header fields
// and a tree of body parts.
//
//   #include "mime/MimeMessage.h"
//   using namespace tallow::mime;
//
//   CMimeMessage msg;
//   msg.Load(bytes, length);            // CR LF line ends; 0 / -1 still
//                                       // leave what was parsed usable
//   if (const std::string* v = msg.FieldValue("Subject"))   // first match,
//     std::u16string s = BytesToDisplayText(*v);            // case ignored
//   std::vector<const CMimeBody*> leaves;
//   msg.CollectLeafParts(leaves);
//   for (const CMimeBody* part : leaves)
//     if (part->MediaTypeIndex() != kMediaText && part->IsAttachment())
//       names += FieldBytesToDisplayText(part->AttachmentName().bytes, ...);
//   part->ContentView();                // decoded content of a part
//
// Header and tree only (the message list): msg.LoadStructure(bytes, length)
// gives the same fields, parts, media types and parameters as Load, but
// decodes no content. When only the top-level fields matter, a plain
// CMimeHeader::Load over the same bytes gives the same fields still faster.
#pragma once

#include "mime/DisplayText.h"
#include "mime/MimeBody.h"
#include "mime/MimeEncodedWord.h"
#include "mime/MimeRegistry.h"

namespace tallow::mime {

// The root of a body tree; it adds nothing to CMimeBody.
class CMimeMessage : public CMimeBody {};

}  // namespace tallow::mime
