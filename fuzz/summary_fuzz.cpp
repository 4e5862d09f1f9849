// Feeds arbitrary bytes, as one message, to the presentation code: the
// listing's summary (its header-only shortcut held to the full extraction),
// the raw scanners, HTML forcing, the attachment names and the browser
// document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mime/MimeMessage.h"
#include "presentation/AttachmentNames.h"
#include "presentation/BrowserDocument.h"
#include "presentation/ForceHtmlContentType.h"
#include "presentation/RawScanners.h"
#include "presentation/SummaryExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string buffer = input;
    const tallow::MessageSummary full = tallow::ExtractMessageSummary(buffer, false, {});
    std::string scratch;
    if (!(tallow::SummarizeUnixMessage(input, scratch) == full)) std::abort();

    (void)tallow::ScanRawFrom(buffer);
    (void)tallow::ScanRawTo(buffer);
    (void)tallow::ScanRawSubject(buffer);

    std::string forced = input;
    if (tallow::ForceHtmlContentType(forced) != forced.size()) std::abort();

    (void)tallow::AttachmentNamesOf(forced);

    // The browser document must itself parse as a multipart with a body part.
    const std::string doc = tallow::BuildBrowserDocument(input);
    tallow::mime::CMimeMessage shown;
    if (shown.Load(doc.data(), doc.size()) <= 0 || shown.Children().empty()) std::abort();
    return 0;
}
