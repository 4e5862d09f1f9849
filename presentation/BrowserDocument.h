// The document the browser host shows for a preview file. The engine's own
// MIME HTML reader shows blank pages for single-part messages, bare LF line
// ends and 8bit text, and picks the wrong alternative, so the ".mht" file is
// parsed here and handed over as a clean CR LF multipart/related document:
// the best body first (the HTML alternative when there is one, else the plain
// text escaped in a <pre>), then the inline parts the body references by
// "cid:", every part base64 with its content type and charset.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallow {

// Empty when the thread's run flag (mime/RunFlag.h) stopped the parse.
std::string BuildBrowserDocument(std::string_view mhtBytes);

// The same document with a block of UTF-8 HTML at the top of the body (the
// message's header texts for printing); the body is converted to UTF-8 from
// its charset.
std::string BuildPrintDocument(std::string_view mhtBytes, std::string_view headerHtml);

// Ranges [begin, end) of UTF-16 code units in a run of text to be marked.
using MarkRanges = std::function<std::vector<std::pair<size_t, size_t>>(std::u16string_view text)>;

// The same document with the body converted to UTF-8 and every range that
// `find` gives in its text (between tags, outside script and style) wrapped
// in <mark>: the words a search found, shown in the preview.
std::string BuildMarkedDocument(std::string_view mhtBytes, const MarkRanges& find);

}  // namespace tallow
