// Feeds arbitrary bytes, as one message, to the export code: mboxrd quoting
// (pieces of any size quote as the whole does, and un-quoting gives the
// bytes back), the attachment parts and their safe file names (never a
// path, never empty, never longer than a file name may be) and the print
// document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/MboxrdWriter.h"
#include "export/SafeFileName.h"
#include "presentation/AttachmentNames.h"
#include "presentation/BrowserDocument.h"

namespace {

// What an mboxrd reader does to one message's lines: one ">" less before ">*From ".
std::string Unquoted(const std::string& quoted) {
    std::string out;
    size_t start = 0;
    while (start < quoted.size()) {
        size_t end = quoted.find('\n', start);
        end = end == std::string::npos ? quoted.size() : end + 1;
        const std::string_view line(quoted.data() + start, end - start);
        const size_t marks = line.find_first_not_of('>');
        const bool quotedLine = marks != std::string_view::npos && marks > 0 && line.substr(marks).starts_with("From ");
        out.append(quotedLine ? line.substr(1) : line);
        start = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string whole;
    tallow::exporting::MboxrdQuoter quoter;
    const tallow::exporting::MboxrdQuoter::Emit toWhole = [&](std::string_view p) { whole.append(p); };
    quoter.Feed(input, toWhole);
    const bool endedWithLf = quoter.Finish(toWhole);
    if (endedWithLf != (!input.empty() && input.back() == '\n')) std::abort();
    if (Unquoted(whole) != input) std::abort();
    const size_t piece = size ? 1 + data[0] % 13 : 1;
    std::string pieces;
    const tallow::exporting::MboxrdQuoter::Emit toPieces = [&](std::string_view p) { pieces.append(p); };
    for (size_t at = 0; at < input.size(); at += piece)
        quoter.Feed(std::string_view(input).substr(at, piece), toPieces);
    quoter.Finish(toPieces);
    if (pieces != whole) std::abort();

    for (const tallow::AttachmentPart& part : tallow::AttachmentPartsOf(input)) {
        const std::string name = tallow::exporting::SafeFileName(part.name);
        if (name.empty() || name.size() > tallow::exporting::kMaxFileNameBytes || name.find('/') != std::string::npos ||
            name.front() == '.' || name.find('\0') != std::string::npos)
            std::abort();
        if (tallow::exporting::NumberedFileName(name, 1234567).size() > tallow::exporting::kMaxFileNameBytes)
            std::abort();
    }

    (void)tallow::BuildPrintDocument(input, "<div>header</div>");
    return 0;
}
