// The document the browser host shows for a preview file. The engine's own
// MIME HTML reader shows blank pages for single-part messages, bare LF line
// ends and 8bit text, and picks the wrong alternative, so the ".mht" file is
// parsed here and handed over as a clean CR LF multipart/related document:
// the best body first (the HTML alternative when there is one, else the plain
// text escaped in a <pre>), then the inline parts the body references by
// "cid:", every part base64 with its content type and charset.
#pragma once

#include <string>
#include <string_view>

namespace tallow {

std::string BuildBrowserDocument(std::string_view mhtBytes);

// The same document with a block of UTF-8 HTML at the top of the body (the
// message's header texts for printing); the body is converted to UTF-8 from
// its charset.
std::string BuildPrintDocument(std::string_view mhtBytes, std::string_view headerHtml);

}  // namespace tallow
