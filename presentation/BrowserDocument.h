// The document the browser host shows for a preview file. The engine's own
// MIME HTML reader shows blank pages for single-part messages, bare LF line
// ends and 8bit text, and picks the wrong alternative, so the ".mht" file is
// parsed here and handed over as a clean CR LF multipart/related document:
// the best body first (the HTML alternative when there is one, else the plain
// text escaped in a <pre>), then the inline parts the body references by
// "cid:", every part base64 with its content type and charset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallow {
namespace mime {
class CMimeMessage;
}

// Empty when the thread's run flag (mime/RunFlag.h) stopped the parse.
std::string BuildBrowserDocument(std::string_view mhtBytes);

// The same document for a message already parsed from bytes with CR LF line
// ends: with Load (content decoded), or with LoadStructure when
// `loadedBytes` are the bytes it was given (only the parts shown are then
// decoded). `loaded` is what the load returned and `text` the message after
// its "From " line, shown as it is when nothing parsed.
std::string BrowserDocumentOfParsed(const mime::CMimeMessage& message, int64_t loaded, std::string_view text,
                                    std::string_view loadedBytes = {});

// The bytes after a leading "From " separator line (all of them when there
// is none; none when that line has no CR LF).
std::string_view AfterFromLine(std::string_view bytes);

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

// One part of a document built above, its transfer encoding undone: the
// body first (text/html), then the inline parts it references by "cid:".
struct BrowserDocumentPart {
    std::string contentType;  // "type/subtype"
    std::string charset;      // empty when none is declared
    std::string location;     // "cid:<reference>" as the body names it
    std::string content;
};
std::vector<BrowserDocumentPart> SplitBrowserDocument(std::string_view doc);

// The marks put into a document built above.
std::string MarkBrowserDocument(std::string doc, const MarkRanges& find);

}  // namespace tallow
