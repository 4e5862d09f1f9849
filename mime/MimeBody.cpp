/*
 * Builds the tree of body parts from one message's bytes. Load and LoadStructure each index the
 * boundary delimiters of the whole input once and pass that index down through every recursive
 * LoadPart call. LoadPart parses the header, records where the encoded content lies as offsets
 * from the root bytes, optionally decodes it, and, for a multipart part, makes one child per
 * delimited section. DecodedContent later decodes from those offsets, so it needs the very bytes
 * the load was given.
 */
#include "mime/MimeBody.h"

#include <cstring>
#include <new>
#include <string>

#include "mime/ByteSearch.h"
#include "mime/DelimiterIndex.h"
#include "mime/MimeCodeBase.h"
#include "mime/MimeRegistry.h"
#include "mime/RunFlag.h"

namespace tallow::mime {
CMimeBody::~CMimeBody() { Clear(); }

void CMimeBody::Clear() {
    while (!m_children.empty()) m_children.pop_back();
    m_pContent.reset();
    m_nContentLength = 0;
    m_nRawBegin = 0;
    m_nRawLength = 0;
    CMimeHeader::Clear();
}

int64_t CMimeBody::Load(const char* data, uint64_t length) {
    DelimiterIndex delimiters(data, length);
    return LoadPart(data, data, length, 0, true, delimiters);
}

int64_t CMimeBody::LoadStructure(const char* data, uint64_t length) {
    DelimiterIndex delimiters(data, length);
    return LoadPart(data, data, length, 0, false, delimiters);
}

int64_t CMimeBody::DecodeContent(const char* begin, uint64_t size) {
    const std::string* cte = FieldValue("Content-Transfer-Encoding");
    std::unique_ptr<CMimeCodeBase> codec =
        MimeRegistry::Instance().CreateCodec(cte ? std::string_view(*cte) : std::string_view());
    codec->SetInput(begin, static_cast<int64_t>(size));
    const int64_t capacity = codec->DecodedLength();
    // Decode writes at most capacity bytes, so the extra room always holds the 0 byte stored after
    // the content.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(capacity) + 4]);
    if (!buffer) return -1;
    const int64_t n = codec->Decode(buffer.get(), capacity);
    buffer[static_cast<size_t>(n)] = '\0';
    m_pContent = std::move(buffer);
    m_nContentLength = static_cast<uint64_t>(n);
    return n;
}

std::string CMimeBody::DecodedContent(std::string_view loadedBytes) const {
    // Returns nothing when no content was recorded or the recorded range does not lie inside
    // loadedBytes; the subtraction runs only once m_nRawBegin is known not to exceed the size.
    if (m_nRawLength == 0 || m_nRawBegin > loadedBytes.size() || m_nRawLength > loadedBytes.size() - m_nRawBegin)
        return {};
    const std::string* cte = FieldValue("Content-Transfer-Encoding");
    std::unique_ptr<CMimeCodeBase> codec =
        MimeRegistry::Instance().CreateCodec(cte ? std::string_view(*cte) : std::string_view());
    codec->SetInput(loadedBytes.data() + m_nRawBegin, static_cast<int64_t>(m_nRawLength));
    std::string content(static_cast<size_t>(codec->DecodedLength()), '\0');
    // DecodedLength is only an upper bound, so the string is cut to what Decode actually wrote.
    content.resize(static_cast<size_t>(codec->Decode(content.data(), static_cast<int64_t>(content.size()))));
    return content;
}

int64_t CMimeBody::LoadPart(const char* root, const char* data, uint64_t length, int depth, bool decodeContent,
                            DelimiterIndex& delimiters) {
    const int64_t headerLength = CMimeHeader::Load(data, length);
    if (headerLength == 0) return 0;
    // Done only after the header loaded, so a failed header leaves the previous content in place.
    m_pContent.reset();
    m_nContentLength = 0;
    m_nRawBegin = 0;
    m_nRawLength = 0;

    const char* const end = data + length;
    const char* const bodyStart = data + headerLength;
    const char* contentEnd = end;
    const char* firstDelimiter = nullptr;
    const std::string_view boundary = Boundary();
    // For the boundary "xyz" this is 7, the length of "\r\n--xyz".
    const size_t delimiterLength = 4 + boundary.size();  // "\r\n--" + boundary
    if (MediaTypeIndex() == kMediaMultipart && !boundary.empty()) {
        // From two bytes back, so a delimiter right after the blank line is found
        // through the blank line's own CR LF.
        const char* from = bodyStart - data >= 2 ? bodyStart - 2 : data;
        firstDelimiter = delimiters.Find(from, end, boundary);
        // The CR LF that opens the delimiter stays with the preamble.
        if (firstDelimiter) contentEnd = firstDelimiter + 2;
    }

    // For a multipart part this is the preamble.
    if (contentEnd > bodyStart && !StopRequested()) {
        // Offsets count from root rather than data, so a child's offsets also index the whole
        // loaded bytes.
        m_nRawBegin = static_cast<uint64_t>(bodyStart - root);
        m_nRawLength = static_cast<uint64_t>(contentEnd - bodyStart);
    }
    if (decodeContent && m_nRawLength > 0) {
        if (DecodeContent(bodyStart, static_cast<uint64_t>(contentEnd - bodyStart)) < 0) return -1;
    }

    // Without a delimiter this returns length; at the depth limit the part keeps its preamble but
    // gets no children.
    if (!firstDelimiter || depth >= kMaxMimeDepth) return contentEnd - data;

    MimeRegistry& registry = MimeRegistry::Instance();
    const char* p = firstDelimiter;
    while (p && p < end) {
        if (StopRequested()) break;  // the stopped worker discards the parts
        // Starts past the delimiter's own CR LF to find the end of the delimiter line; a line
        // without CR LF ends the walk.
        const char* lineEnd = FindBytes(p + 2, end, "\r\n");
        if (!lineEnd) break;
        const char* partStart = lineEnd + 2;
        const char* afterDelimiter = p + delimiterLength;
        if (afterDelimiter + 1 < end && afterDelimiter[0] == '-' && afterDelimiter[1] == '-') {
            // The count returned runs through the close delimiter's line ending.
            return partStart - data;  // close delimiter; the epilogue is not kept
        }
        const char* next = delimiters.Find(partStart, end, boundary);
        const char* partEnd = next ? next : end;
        const auto partLength = static_cast<uint64_t>(partEnd - partStart);
        p = next;
        // p has already moved on, so parts past the limit are still walked, which keeps the bytes
        // consumed the same.
        if (m_children.size() >= kMaxMimeChildren) continue;

        std::unique_ptr<CMimeBody> child;
        if (registry.HasBodyPartTypes()) {
            CMimeHeader probe;
            // This header is read only to pick the part's class by main type; the child parses it
            // again.
            probe.Load(partStart, partLength);
            child = registry.CreateBodyPart(probe.MainType());
        } else {
            child = std::make_unique<CMimeBody>();  // what every main type maps to
        }
        child->LoadPart(root, partStart, partLength, depth + 1, decodeContent, delimiters);
        m_children.push_back(std::move(child));
    }
    // Reached when no close delimiter ends the walk; all bytes count as consumed.
    return static_cast<int64_t>(length);
}

size_t CMimeBody::CollectLeafParts(std::vector<const CMimeBody*>& list) const {
    // A multipart part without children appends nothing and returns 0.
    if (MediaTypeIndex() != kMediaMultipart) {
        list.push_back(this);
        return 1;
    }
    size_t n = 0;
    for (const auto& child : m_children) n += child->CollectLeafParts(list);
    return n;
}

}  // namespace tallow::mime
