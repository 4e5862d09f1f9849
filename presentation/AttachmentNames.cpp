/*
 * Finds a message's listed attachments and returns their names or their decoded parts. Bytes get
 * CR LF line ends first unless they already hold a CR LF before any 0 byte, then only the
 * structure is parsed, so content is decoded just for the parts returned. Names are joined with
 * commas and the final run of commas is cut; SplitAttachmentNames splits such a string back, and a
 * name holding a comma then splits too.
 */
#include "presentation/AttachmentNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mime/MimeMessage.h"
#include "mime/PartRoles.h"
#include "presentation/LineEnds.h"
#include "text/TextCodec.h"

namespace tallow {
namespace {

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& out) {
    // O_NONBLOCK keeps open from waiting on a FIFO; the S_ISREG test below then refuses anything
    // but a regular file.
    const int fd = ::open(text::Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    out.clear();
    if (ok) {
        // The size comes from fstat, so a file that grows afterwards is read only up to that size.
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;  // the file shrank: keep what was there
            done += static_cast<size_t>(n);
        }
        // On a read error the buffer keeps what was read so far, but false is returned.
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

}  // namespace

namespace {

// Calls visit(part, name) for each listed attachment of a parsed message,
// in order.
template <typename Visit>
void ForEachListedAttachment(const mime::CMimeBody& message, Visit visit) {
    std::vector<const mime::CMimeBody*> leaves;
    message.CollectLeafParts(leaves);
    for (const mime::CMimeBody* part : leaves) {
        if (!mime::IsListedAttachment(*part)) continue;
        const mime::ParameterText name = part->AttachmentName();
        visit(*part, mime::FieldBytesToDisplayText(name.bytes, name.charset));
    }
}

// The same for bytes with CR LF line ends: only the structure is parsed.
template <typename Visit>
void ForEachAttachmentParseReady(std::string_view bytes, Visit visit) {
    mime::CMimeMessage message;
    message.LoadStructure(bytes.data(), bytes.size());
    ForEachListedAttachment(message, visit);
}

// The same after CR LF line ends are made (`bytes` holds them afterwards).
template <typename Visit>
void ForEachAttachment(std::string& bytes, Visit visit) {
    // Bytes with a CR LF before any 0 byte are taken as CR LF throughout and left unchanged.
    if (!HasCrLfBeforeNul(bytes)) InsertCrBeforeBareLf(bytes);
    ForEachAttachmentParseReady(bytes, visit);
}

}  // namespace

namespace {

// u"a,b,," becomes u"a,b" and u",,," becomes empty; a name that itself ends in commas loses them
// as well.
void CutTrailingCommas(std::u16string& names) {
    // Cut the final run of commas, from its first comma on.
    const size_t keep = names.find_last_not_of(u',');
    names.resize(keep == std::u16string::npos ? 0 : keep + 1);
}

}  // namespace

std::u16string AttachmentNamesOf(std::string bytes) {
    std::u16string names;
    ForEachAttachment(bytes, [&](const mime::CMimeBody&, const std::u16string& name) {
        names += name;
        names += u',';
    });
    CutTrailingCommas(names);
    return names;
}

std::u16string AttachmentNamesOfParsed(const mime::CMimeBody& message) {
    std::u16string names;
    ForEachListedAttachment(message, [&](const mime::CMimeBody&, const std::u16string& name) {
        names += name;
        names += u',';
    });
    CutTrailingCommas(names);
    return names;
}

std::vector<AttachmentPart> AttachmentPartsOf(std::string bytes) {
    if (!HasCrLfBeforeNul(bytes)) InsertCrBeforeBareLf(bytes);
    return AttachmentPartsOfParseReady(bytes);
}

std::vector<AttachmentPart> AttachmentPartsOfParseReady(std::string_view bytes) {
    std::vector<AttachmentPart> parts;
    // Only the attachments' content is decoded, straight from the bytes.
    ForEachAttachmentParseReady(bytes, [&](const mime::CMimeBody& part, const std::u16string& name) {
        const mime::HeaderField* field = part.FindField("Content-Type");
        std::string type(field ? field->ValueWithoutParameters() : std::string_view());
        // Only ASCII letters are lower-cased; other bytes pass unchanged.
        for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        // Leading spaces and tabs are dropped; an empty or all-blank value gives "".
        const size_t first = type.find_first_not_of(" \t");
        parts.push_back({name, part.DecodedContent(bytes), first == std::string::npos ? "" : type.substr(first)});
    });
    return parts;
}

const MailboxPreview& CollectAttachmentNames(MailboxFile& file, const std::u16string& mhtPath) {
    file.m_preview = MailboxPreview{};
    std::string bytes;
    // AttachmentNamesOf takes its bytes by value, so moving hands over the file without a copy.
    if (ReadWholeFile(mhtPath, bytes)) file.m_preview.strAttachmentNames = AttachmentNamesOf(std::move(bytes));
    return file.m_preview;
}

std::vector<std::u16string> SplitAttachmentNames(std::u16string_view names) {
    std::vector<std::u16string> items;
    if (names.empty()) return items;
    size_t start = 0;
    while (true) {
        const size_t comma = names.find(u',', start);
        // u"a,,b" gives "a", "", "b", and u"a," gives "a" and "".
        items.emplace_back(names.substr(start, comma == std::u16string_view::npos ? names.npos : comma - start));
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

std::u16string AttachmentReferenceName(std::u16string_view path) {
    // u"C:\\x\\y.pdf" gives u"y.pdf"; a path ending in a separator gives an empty name.
    const size_t slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace tallow
