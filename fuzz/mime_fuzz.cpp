// Feeds arbitrary bytes to the MIME parser and the summary built on it. Beyond
// "no crash, no leak, no read out of bounds", it checks that the header-only
// parse the message list uses agrees with the full parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mime/MimeMessage.h"
#include "presentation/SummaryExtractor.h"

namespace {

using tallow::mime::CMimeBody;

bool SameShape(const CMimeBody& a, const CMimeBody& b) {
    if (a.Fields().size() != b.Fields().size() || a.Children().size() != b.Children().size()) return false;
    for (size_t i = 0; i < a.Fields().size(); ++i) {
        const auto& x = a.Fields()[i];
        const auto& y = b.Fields()[i];
        if (x.name != y.name || x.value != y.value || x.charset != y.charset) return false;
    }
    for (size_t i = 0; i < a.Children().size(); ++i)
        if (!SameShape(*a.Children()[i], *b.Children()[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);

    tallow::mime::CMimeMessage full;
    const int64_t loaded = full.Load(bytes, size);
    tallow::mime::CMimeMessage shape;
    if (shape.LoadStructure(bytes, size) != loaded || !SameShape(full, shape)) std::abort();

    std::vector<const CMimeBody*> leaves;
    full.CollectLeafParts(leaves);
    // Content decoded later from a structure load is what the full load decoded.
    std::vector<const CMimeBody*> shapeLeaves;
    shape.CollectLeafParts(shapeLeaves);
    const std::string_view input(bytes, size);
    for (size_t i = 0; i < leaves.size() && i < shapeLeaves.size(); ++i)
        if (shapeLeaves[i]->DecodedContent(input) != leaves[i]->ContentView()) std::abort();
    for (const CMimeBody* part : leaves) {
        if (part->ContentLength() > 0 && part->Content()[part->ContentLength()] != '\0') std::abort();
        (void)tallow::mime::BytesToDisplayText(part->ContentTypeName());
        const tallow::mime::ParameterText name = part->AttachmentName();
        (void)tallow::mime::FieldBytesToDisplayText(name.bytes, name.charset);
        (void)part->DispositionFilename();
        (void)part->MainType();
    }

    std::string buffer(bytes, size);
    (void)tallow::ExtractMessageSummary(buffer, false, {});
    std::string immBuffer(bytes, size);
    (void)tallow::ExtractMessageSummary(immBuffer, true, {u"C:\\x\\Attachments\\1.jpg"});
    return 0;
}
