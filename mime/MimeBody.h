// One body part: its header, its content decoded with its transfer codec,
// and, for a multipart part, its child parts in text order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mime/MimeHeader.h"

namespace tallow::mime {

// A multipart part at this depth (the message itself is depth 0) keeps no
// children, so hostile nesting cannot exhaust the stack.
inline constexpr int kMaxMimeDepth = 1000;

// A multipart part keeps at most this many children; the parts after them
// are read past (the bytes consumed stay the same) but not kept, for the
// same reason as kMaxHeaderFields.
inline constexpr size_t kMaxMimeChildren = 10000;

class DelimiterIndex;

class CMimeBody : public CMimeHeader {
  public:
    CMimeBody() = default;
    ~CMimeBody() override;
    CMimeBody(const CMimeBody&) = delete;
    CMimeBody& operator=(const CMimeBody&) = delete;

    // Deletes the children (last first), the content, then the header fields.
    void Clear() override;

    // Parses a message or part from bytes with CR LF line ends: header, content
    // decoded by its Content-Transfer-Encoding, and the parts between the
    // boundary delimiters of a multipart body. Returns the bytes consumed, 0
    // when the header has a field without a closing CR LF (the fields before it
    // stay), -1 when memory for the content could not be had. Nothing points
    // into `data` afterwards.
    int64_t Load(const char* data, uint64_t length) override;

    // The same tree and header fields as Load, without decoding any content:
    // Content() stays null and ContentLength() 0 in every part. For callers
    // that read only header fields (the message list); every other result is
    // that of Load.
    int64_t LoadStructure(const char* data, uint64_t length);

    // Decoded content followed by one 0 byte; nullptr before a load decoded any.
    const char* Content() const { return m_pContent.get(); }
    uint64_t ContentLength() const { return m_nContentLength; }
    std::string_view ContentView() const {
        return m_pContent ? std::string_view(m_pContent.get(), m_nContentLength) : std::string_view();
    }

    // The content Load would decode for this part, decoded now from the same
    // bytes a LoadStructure (or Load) was given: callers that need the
    // content of a few parts only decode those. Throws std::bad_alloc when it
    // does not fit in memory.
    std::string DecodedContent(std::string_view loadedBytes) const;

    const std::vector<std::unique_ptr<CMimeBody>>& Children() const { return m_children; }

    // Appends every part that is not multipart, depth first in text order (this
    // part itself when it is not multipart); returns the number appended.
    size_t CollectLeafParts(std::vector<const CMimeBody*>& list) const;

  private:
    int64_t LoadPart(const char* root, const char* data, uint64_t length, int depth, bool decodeContent,
                     DelimiterIndex& delimiters);
    int64_t DecodeContent(const char* begin, uint64_t size);

    std::unique_ptr<char[]> m_pContent;
    uint64_t m_nContentLength = 0;
    uint64_t m_nRawBegin = 0;   // the encoded content, from the loaded bytes' start
    uint64_t m_nRawLength = 0;  // 0: no content to decode
    std::vector<std::unique_ptr<CMimeBody>> m_children;
};

}  // namespace tallow::mime
