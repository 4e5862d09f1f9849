#include "presentation/BrowserDocument.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

#include "mime/DisplayText.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeMessage.h"
#include "mime/PartRoles.h"
#include "mime/RunFlag.h"
#include "presentation/LineEnds.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

using mime::CMimeBody;

constexpr std::string_view kBoundary = "----=_TallowPreview_7f3a";  // "=_" never occurs in base64
constexpr std::string_view kBodyLocation = "cid:tallow-message-body";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == s.npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Header values written into the document keep only token characters, so a
// hostile type or charset cannot add lines of its own.
std::string HeaderToken(std::string_view s) {
    std::string out;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::strchr("!#$&+-.^_`|~/", c) != nullptr;
        if (ok && c != '\0') out.push_back(c);
    }
    return out;
}

// Ids and locations keep their text but lose line breaks, controls and
// angle brackets, for the same reason.
std::string HeaderText(std::string_view s) {
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F && c != '<' && c != '>') out.push_back(c);
    }
    return out;
}

// "type/subtype" in lower case; "text/plain" when the part declares none.
std::string MimeTypeOf(const CMimeBody& part) {
    const mime::HeaderField* field = part.FindField("Content-Type");
    if (!field) return "text/plain";
    return LowerAscii(Trim(field->ValueWithoutParameters()));
}

std::string SubtypeOf(const CMimeBody& part) {
    const std::string type = MimeTypeOf(part);
    const size_t slash = type.find('/');
    return slash == type.npos ? std::string() : type.substr(slash + 1);
}

struct Body {
    const CMimeBody* part = nullptr;
    bool html = false;
};

Body FindBody(const CMimeBody& part) {
    if (part.MediaTypeIndex() == mime::kMediaMultipart) {
        const auto& children = part.Children();
        const std::string subtype = SubtypeOf(part);
        if (subtype == "alternative") {
            Body fallback;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                Body b = FindBody(**it);
                if (b.part && b.html) return b;
                if (b.part && !fallback.part) fallback = b;
            }
            return fallback;
        }
        // The start part of a "related" is searched first. Every part is
        // searched at most once, so nested "related" parts cost their size
        // rather than two searches per level.
        // A part searched in vain gives nothing the second time either.
        std::vector<bool> searched(children.size(), false);
        if (subtype == "related") {
            const std::string_view start = Trim(part.FieldParameter("Content-Type", "start"));
            if (!start.empty()) {
                for (size_t i = 0; i < children.size(); ++i) {
                    const std::string* id = children[i]->FieldValue("Content-ID");
                    if (id && Trim(*id) == start) {
                        if (Body b = FindBody(*children[i]); b.part) return b;
                        searched[i] = true;
                    }
                }
            }
        }
        for (size_t i = 0; i < children.size(); ++i) {
            if (searched[i]) continue;
            if (Body b = FindBody(*children[i]); b.part) return b;
        }
        return {};
    }
    if (!mime::IsBodyPart(part)) return {};
    return Body{&part, SubtypeOf(part) == "html"};
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// The declared charset, or a guess from the bytes when none is declared.
std::string CharsetOf(const CMimeBody& part, std::string_view content) {
    std::string declared = HeaderToken(Trim(part.FieldParameter("Content-Type", "charset")));
    if (!declared.empty()) return declared;
    return IsValidUtf8(content) ? "utf-8" : "windows-1252";
}

void AppendBase64(std::string& out, std::string_view data) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.reserve(out.size() + (data.size() + 2) / 3 * 4 + data.size() / 57 * 2 + 4);
    size_t i = 0, lineGroups = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        const char quad[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                              kAlphabet[v & 63]};
        out.append(quad, 4);
        if (++lineGroups == 19) {  // 76 characters a line
            out.append("\r\n");
            lineGroups = 0;
        }
    }
    if (i < data.size()) {
        const uint32_t v = (byte(i) << 16) | (i + 1 < data.size() ? byte(i + 1) << 8 : 0);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
        ++lineGroups;
    }
    if (lineGroups) out.append("\r\n");
}

void AppendPart(std::string& doc, std::string_view contentType, std::string_view charset, std::string_view contentId,
                std::string_view location, std::string_view content) {
    doc.append("--").append(kBoundary).append("\r\n");
    doc.append("Content-Type: ").append(contentType);
    if (!charset.empty()) doc.append("; charset=\"").append(charset).append("\"");
    doc.append("\r\nContent-Transfer-Encoding: base64\r\n");
    if (!contentId.empty()) doc.append("Content-ID: <").append(contentId).append(">\r\n");
    if (!location.empty()) doc.append("Content-Location: ").append(location).append("\r\n");
    doc.append("\r\n");
    AppendBase64(doc, content);
}

std::string EscapedPlainText(std::string_view text) {
    std::string html =
        "<!DOCTYPE html><html><head><style>pre{white-space:pre-wrap;overflow-wrap:anywhere;"
        "font-family:monospace;margin:8px}</style></head><body><pre>";
    html.reserve(html.size() + text.size() + text.size() / 16 + 32);
    for (char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '\0': break;
        default: html.push_back(c);
        }
    }
    html += "</pre></body></html>";
    return html;
}

// Distinct views in one flat open-addressing table: no allocation per entry
// and one probe run per insert, so hundreds of thousands of references stay
// cheap.
class ViewSet {
  public:
    // False when an equal view is in the set already.
    bool Insert(std::string_view view) {
        if (view.size() > UINT32_MAX) return true;  // only a message over 8 GB could repeat it
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        const size_t hash = std::hash<std::string_view>()(view);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (!slot.data) {
                slot = Slot{view.data(), static_cast<uint32_t>(view.size()), tag};
                ++m_count;
                return true;
            }
            if (slot.tag == tag && std::string_view(slot.data, slot.size) == view) return false;
        }
    }

  private:
    // Small slots: a large table is read at random, one cache line a probe.
    struct Slot {
        const char* data = nullptr;  // null: empty
        uint32_t size = 0;
        uint32_t tag = 0;  // the hash's high half
    };

    void Grow() {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (!slot.data) continue;
            size_t i = std::hash<std::string_view>()(std::string_view(slot.data, slot.size)) & (m_slots.size() - 1);
            while (m_slots[i].data) i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// The ids that "cid:" references in the HTML name, in order, without repeats.
std::vector<std::string_view> ReferencedContentIds(std::string_view html) {
    std::vector<std::string_view> ids;  // views into html
    ViewSet seen;
    for (size_t pos = 0; pos + 4 <= html.size(); ++pos) {
        if (!StartsWithNoCase(html.substr(pos), "cid:")) continue;
        size_t end = pos + 4;
        while (end < html.size() && !std::strchr("\"' \t\r\n<>)", html[end]) && html[end] != '\0') ++end;
        std::string_view id = html.substr(pos + 4, end - pos - 4);
        if (!id.empty() && seen.Insert(id)) ids.push_back(id);
        pos = end - 1;
    }
    return ids;
}

std::string PercentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string_view BareContentId(const CMimeBody& part) {
    const std::string* value = part.FieldValue("Content-ID");
    if (!value) return {};
    std::string_view id = Trim(*value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = Trim(id.substr(1, id.size() - 2));
    return id;
}

// The leaf parts by their Content-ID, each list in text order. A reference
// takes the first part not taken yet whose id is the reference itself or its
// percent-decoded form; taken parts are always the first of their list, so a
// cursor per list finds the next one at once.
class LeavesById {
  public:
    LeavesById(const std::vector<const CMimeBody*>& leaves, const CMimeBody* body) {
        for (size_t i = 0; i < leaves.size(); ++i) {
            if (leaves[i] == body) continue;
            const std::string_view id = BareContentId(*leaves[i]);
            if (!id.empty()) m_lists[id].indices.push_back(i);
        }
        m_leaves = &leaves;
    }

    const CMimeBody* TakeFirst(std::string_view ref, std::string_view decoded) {
        List* a = Find(ref);
        List* b = decoded == ref ? nullptr : Find(decoded);
        List* from = a;
        if (!a || (b && b->indices[b->next] < a->indices[a->next])) from = b;
        if (!from) return nullptr;
        return (*m_leaves)[from->indices[from->next++]];
    }

  private:
    struct List {
        std::vector<size_t> indices;
        size_t next = 0;
    };

    // The list for id when it still has a part to give.
    List* Find(std::string_view id) {
        auto it = m_lists.find(id);
        if (it == m_lists.end() || it->second.next == it->second.indices.size()) return nullptr;
        return &it->second;
    }

    const std::vector<const CMimeBody*>* m_leaves = nullptr;
    std::unordered_map<std::string_view, List> m_lists;  // views into the parts' header values
};

// A part's decoded content: what Load decoded, or, after LoadStructure,
// decoded now from the loaded bytes. Only the parts the document shows are
// decoded, never a large attachment it leaves out.
class PartContent {
  public:
    explicit PartContent(std::string_view loadedBytes) : m_loadedBytes(loadedBytes) {}

    std::string_view operator()(const CMimeBody& part) {
        if (part.Content() || m_loadedBytes.empty()) return part.ContentView();
        try {
            return m_decoded.emplace_back(part.DecodedContent(m_loadedBytes));
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

  private:
    std::string_view m_loadedBytes;
    std::deque<std::string> m_decoded;  // stable addresses for the views handed out
};

// No text body was found. A header that did not parse shows the message text
// itself; a multipart without parts its preamble; a lone image itself; any
// other message (attachments only) an empty page.
void AppendFallbackBody(std::string& doc, const mime::CMimeMessage& message, int64_t loaded, std::string_view raw,
                        PartContent& contentOf) {
    std::string_view text;
    if (loaded <= 0) {
        text = raw;
    } else if (message.MediaTypeIndex() == mime::kMediaMultipart && message.Children().empty()) {
        text = contentOf(message);
    } else if (message.MediaTypeIndex() == mime::kMediaImage) {
        constexpr std::string_view kImageId = "tallow-message-image";
        const std::string page =
            "<!DOCTYPE html><html><body><img src=\"cid:" + std::string(kImageId) + "\"></body></html>";
        AppendPart(doc, "text/html", "utf-8", {}, kBodyLocation, page);
        const std::string type = HeaderToken(MimeTypeOf(message));
        AppendPart(doc, type, {}, kImageId, "cid:" + std::string(kImageId), contentOf(message));
        return;
    }
    AppendPart(doc, "text/html", IsValidUtf8(text) ? "utf-8" : "windows-1252", {}, kBodyLocation,
               EscapedPlainText(text));
}

}  // namespace

std::string BuildBrowserDocument(std::string_view mhtBytes) {
    // Bare LF (even mixed with CR LF) and CR-only line ends all become CR LF.
    std::string bytes(mhtBytes);
    if (!InsertCrBeforeBareLf(bytes) && bytes.find('\n') == std::string::npos) AppendLfAfterEveryCr(bytes);
    // A Unix-mailbox message may still start with its "From " separator line.
    size_t start = 0;
    if (bytes.compare(0, 5, "From ") == 0) {
        const size_t eol = bytes.find("\r\n");
        start = eol == std::string::npos ? bytes.size() : eol + 2;
    }

    mime::CMimeMessage message;
    const int64_t loaded = message.Load(bytes.data() + start, bytes.size() - start);
    return BrowserDocumentOfParsed(message, loaded, std::string_view(bytes).substr(start));
}

std::string_view AfterFromLine(std::string_view bytes) {
    if (bytes.substr(0, 5) != "From ") return bytes;
    const size_t eol = bytes.find("\r\n");
    return eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 2);
}

std::string BrowserDocumentOfParsed(const mime::CMimeMessage& message, int64_t loaded, std::string_view text,
                                    std::string_view loadedBytes) {
    if (mime::StopRequested()) return {};  // the parts are incomplete; nothing is shown
    PartContent contentOf(loadedBytes);

    std::string doc;
    doc.append("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"")
        .append(kBoundary)
        .append("\"; type=\"text/html\"\r\n\r\n");

    const Body body = loaded > 0 ? FindBody(message) : Body{};
    if (!body.part) {
        AppendFallbackBody(doc, message, loaded, text, contentOf);
        doc.append("--").append(kBoundary).append("--\r\n");
        return doc;
    }

    const std::string_view content = contentOf(*body.part);
    const std::string charset = CharsetOf(*body.part, content);
    if (!body.html) {
        AppendPart(doc, "text/html", charset, {}, kBodyLocation, EscapedPlainText(content));
    } else {
        AppendPart(doc, "text/html", charset, {}, kBodyLocation, content);
        std::vector<const CMimeBody*> leaves;
        message.CollectLeafParts(leaves);
        LeavesById byId(leaves, body.part);
        for (const std::string_view ref : ReferencedContentIds(content)) {
            const CMimeBody* leaf = byId.TakeFirst(ref, PercentDecoded(ref));
            if (!leaf) continue;
            const std::string_view id = BareContentId(*leaf);
            std::string type = HeaderToken(MimeTypeOf(*leaf));
            std::string partCharset = HeaderToken(Trim(leaf->FieldParameter("Content-Type", "charset")));
            AppendPart(doc, type.empty() ? "application/octet-stream" : type, partCharset, HeaderText(id),
                       "cid:" + HeaderText(ref), contentOf(*leaf));
        }
    }
    doc.append("--").append(kBoundary).append("--\r\n");
    return doc;
}

}  // namespace tallow

namespace tallow {
namespace {

// The body part of a document built above: its charset and its content.
struct BodyPart {
    size_t begin = 0, end = 0;  // the part, from its boundary line to the next one
    std::string charset;
    std::string content;
};

bool FindBodyPart(std::string_view doc, BodyPart& body) {
    const std::string boundaryLine = "--" + std::string(kBoundary) + "\r\n";
    body.begin = doc.find(boundaryLine);
    if (body.begin == std::string_view::npos) return false;
    const size_t headerEnd = doc.find("\r\n\r\n", body.begin);
    if (headerEnd == std::string_view::npos) return false;
    const std::string_view header = doc.substr(body.begin, headerEnd - body.begin);
    if (const size_t at = header.find("charset=\""); at != std::string_view::npos) {
        const size_t close = header.find('"', at + 9);
        body.charset.assign(header.substr(at + 9, close == std::string_view::npos ? 0 : close - at - 9));
    }
    const size_t next = doc.find("\r\n--" + std::string(kBoundary), headerEnd + 4);
    if (next == std::string_view::npos) return false;
    body.end = next + 2;
    mime::CMimeCodeBase64 codec(false);
    codec.SetInput(doc.substr(headerEnd + 4, next - headerEnd - 4));
    body.content.resize(static_cast<size_t>(codec.DecodedLength()));
    body.content.resize(
        static_cast<size_t>(codec.Decode(body.content.data(), static_cast<int64_t>(body.content.size()))));
    return true;
}

}  // namespace

std::string BuildPrintDocument(std::string_view mhtBytes, std::string_view headerHtml) {
    std::string doc = BuildBrowserDocument(mhtBytes);
    BodyPart body;
    if (!FindBodyPart(doc, body)) return doc;
    // Our header block is UTF-8, so the body becomes UTF-8 too.
    std::string html = text::Utf16ToUtf8(mime::FieldBytesToDisplayText(body.content, body.charset));
    size_t insertAt = 0;
    for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
        if (StartsWithNoCase(std::string_view(html).substr(at), "<body")) {
            const size_t close = html.find('>', at);
            if (close != std::string::npos) insertAt = close + 1;
            break;
        }
    }
    html.insert(insertAt, headerHtml);
    std::string part;
    AppendPart(part, "text/html", "utf-8", {}, kBodyLocation, html);
    doc.replace(body.begin, body.end - body.begin, part);
    return doc;
}

namespace {

// Wraps the ranges of one run of text (UTF-8, HTML-escaped) in <mark>.
void AppendMarkedText(std::string& out, std::string_view run, const MarkRanges& find) {
    if (run.empty()) return;  // between two tags
    const std::u16string text = text::Utf8ToUtf16(run);
    const std::vector<std::pair<size_t, size_t>> ranges = find(text);
    if (ranges.empty()) {
        out.append(run);
        return;
    }
    size_t done = 0;
    for (const auto& [begin, end] : ranges) {
        if (begin < done || end > text.size() || begin >= end) continue;
        // A word inside a character reference ("&amp;", "&#233;") is not text.
        if (begin > 0 && (text[begin - 1] == u'&' || text[begin - 1] == u'#')) continue;
        out += text::Utf16ToUtf8(std::u16string_view(text).substr(done, begin - done));
        out += "<mark>";
        out += text::Utf16ToUtf8(std::u16string_view(text).substr(begin, end - begin));
        out += "</mark>";
        done = end;
    }
    out += text::Utf16ToUtf8(std::u16string_view(text).substr(done));
}

}  // namespace

std::string BuildMarkedDocument(std::string_view mhtBytes, const MarkRanges& find) {
    return MarkBrowserDocument(BuildBrowserDocument(mhtBytes), find);
}

std::string MarkBrowserDocument(std::string doc, const MarkRanges& find) {
    BodyPart body;
    if (!FindBodyPart(doc, body)) return doc;
    const std::string html = text::Utf16ToUtf8(mime::FieldBytesToDisplayText(body.content, body.charset));
    std::string marked;
    marked.reserve(html.size() + 256);
    size_t at = 0;
    while (at < html.size()) {
        const size_t open = html.find('<', at);
        const size_t runEnd = open == std::string::npos ? html.size() : open;
        AppendMarkedText(marked, std::string_view(html).substr(at, runEnd - at), find);
        if (open == std::string::npos) break;
        // Script and style hold no text to mark: they are copied up to their end tag.
        const std::string_view rest = std::string_view(html).substr(open);
        size_t tagEnd = html.find('>', open);
        for (const char* raw : {"<script", "<style"}) {
            if (StartsWithNoCase(rest, raw)) {
                const std::string closing = "</" + std::string(raw + 1);
                size_t close = std::string::npos;
                for (size_t p = open; (p = html.find("</", p)) != std::string::npos; p += 2)
                    if (StartsWithNoCase(std::string_view(html).substr(p), closing)) {
                        close = p;
                        break;
                    }
                if (close != std::string::npos) tagEnd = html.find('>', close);
                else tagEnd = std::string::npos;
            }
        }
        const size_t next = tagEnd == std::string::npos ? html.size() : tagEnd + 1;
        marked.append(html, open, next - open);
        at = next;
    }
    std::string part;
    AppendPart(part, "text/html", "utf-8", {}, kBodyLocation, marked);
    doc.replace(body.begin, body.end - body.begin, part);
    return doc;
}

}  // namespace tallow

namespace tallow {
namespace {

// The value of header line `name` in a part header written by AppendPart.
std::string_view HeaderLineValue(std::string_view header, std::string_view name) {
    for (size_t at = 0; at < header.size();) {
        const size_t eol = header.find("\r\n", at);
        const std::string_view line = header.substr(at, eol == std::string_view::npos ? eol : eol - at);
        if (line.size() > name.size() + 1 && line.substr(0, name.size()) == name && line[name.size()] == ':')
            return Trim(line.substr(name.size() + 1));
        if (eol == std::string_view::npos) break;
        at = eol + 2;
    }
    return {};
}

}  // namespace

std::vector<BrowserDocumentPart> SplitBrowserDocument(std::string_view doc) {
    std::vector<BrowserDocumentPart> parts;
    const std::string delimiter = "--" + std::string(kBoundary);
    size_t at = doc.find(delimiter);
    while (at != std::string_view::npos) {
        at += delimiter.size();
        if (doc.substr(at, 2) != "\r\n") break;  // the closing delimiter
        const size_t headerEnd = doc.find("\r\n\r\n", at + 2);
        if (headerEnd == std::string_view::npos) break;
        const size_t next = doc.find("\r\n" + delimiter, headerEnd + 4);
        if (next == std::string_view::npos) break;
        const std::string_view header = doc.substr(at + 2, headerEnd + 2 - at - 2);
        BrowserDocumentPart part;
        std::string_view type = HeaderLineValue(header, "Content-Type");
        if (const size_t semicolon = type.find(';'); semicolon != std::string_view::npos) {
            const std::string_view params = type.substr(semicolon + 1);
            type = Trim(type.substr(0, semicolon));
            if (const size_t cs = params.find("charset=\""); cs != std::string_view::npos) {
                const size_t close = params.find('"', cs + 9);
                if (close != std::string_view::npos) part.charset.assign(params.substr(cs + 9, close - cs - 9));
            }
        }
        part.contentType.assign(type);
        part.location.assign(HeaderLineValue(header, "Content-Location"));
        mime::CMimeCodeBase64 codec(false);
        codec.SetInput(doc.substr(headerEnd + 4, next - headerEnd - 4));
        part.content.resize(static_cast<size_t>(codec.DecodedLength()));
        part.content.resize(
            static_cast<size_t>(codec.Decode(part.content.data(), static_cast<int64_t>(part.content.size()))));
        parts.push_back(std::move(part));
        at = next + 2;
    }
    return parts;
}

}  // namespace tallow
