/*
 * Joins PDF files by copying each part's objects nearly as they are, not by rebuilding pages. The
 * constructor writes the header. Append reads one part with QPDF, gives every object reachable
 * from its pages a new number, and writes them all before the next part is read. Finish writes the
 * one page tree, the catalog, the cross-reference table and the trailer. m_written counts every
 * byte put out, so it is the offset BeginObject records in m_offsets. JoinPdfFiles drives this
 * into a hidden part file beside the target and renames it into place only when all of it
 * succeeded.
 */
#include "app/PdfJoin.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>

#include "export/OutputFile.h"
#include "export/SafeFileName.h"

namespace tallow::keep {
namespace {

// Thrown between parts when Stop was pressed.
struct JoinStopped {};

// The joined file's own objects; the parts' objects are numbered after them.
constexpr uint32_t kPageTree = 1;
// Objects 1 and 2 are written last, by Finish, yet their numbers are fixed now, so every page's
// /Parent can already point at object 1.
constexpr uint32_t kCatalog = 2;

// Writes a PDF file whose page tree holds the pages of every appended part.
// Each part's objects reachable from its pages are written once, renumbered;
// each page's /Parent becomes the one page tree.
class PdfConcatenation {
  public:
    explicit PdfConcatenation(exporting::OutputFile& out) : m_out(out) {
        Put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");  // binary bytes mark the file as binary
        // Slots 0 to 2 are the free entry, the page tree and the catalog; Number hands out the
        // current size as the next number, so the first part's first object becomes 3.
        m_offsets.resize(kCatalog + 1);
    }

    // Works in three passes: number the pages, then walk the growing queue of numbered objects to
    // number what they reach, then write the queue. Numbers are local to one part, so equal object
    // ids in two parts never collide.
    void Append(const std::string& path) {
        QPDF part;
        part.setSuppressWarnings(true);
        part.processFile(path.c_str());
        // The raw bytes of an encrypted part could not be read by the joined file.
        if (part.isEncrypted()) throw std::runtime_error(path + ": encrypted");
        QPDFPageDocumentHelper pages(part);
        // The joined file never follows a page's /Parent, so anything a page inherited from its
        // old tree must sit on the page itself first.
        pages.pushInheritedAttributesToPage();  // what the part's page tree gave its pages
        std::map<QPDFObjGen, uint32_t> numbers;
        std::set<QPDFObjGen> pageObjects;
        std::vector<QPDFObjectHandle> pending;
        for (QPDFPageObjectHelper& page : pages.getAllPages()) {
            QPDFObjectHandle object = page.getObjectHandle();
            // A page object listed twice is numbered, listed in /Kids and written only once.
            if (!pageObjects.insert(object.getObjGen()).second) continue;
            Number(object, numbers, pending);
            m_pages.push_back(numbers[object.getObjGen()]);
        }
        // A file repaired into no pages would drop a message without a word.
        if (pageObjects.empty()) throw std::runtime_error(path + ": no pages");
        // Indexed rather than range-for: Visit appends to `pending` while it is walked, which
        // would invalidate iterators. The loop ends when no new object was found.
        for (size_t i = 0; i < pending.size(); ++i) {
            QPDFObjectHandle object = pending[i];
            // Only the part's own page objects drop /Parent; any other object keeps all its keys.
            const bool isPage = pageObjects.count(object.getObjGen()) != 0;
            Visit(object, isPage, numbers, pending, true);
        }
        // Writing starts only after every reachable object has a number, because Serialize looks
        // each reference up with numbers.at and would throw on a missing one.
        for (const QPDFObjectHandle& object : pending)
            WriteObject(object, numbers.at(object.getObjGen()), pageObjects.count(object.getObjGen()) != 0, numbers);
    }

    // Must be called once, after the last Append. Example: two parts of 5 and 7 objects give
    // m_offsets 15 entries, numbered 0 to 14.
    void Finish() {
        std::string kids;
        for (uint32_t page : m_pages) kids += std::to_string(page) + " 0 R ";
        BeginObject(kPageTree);
        Put("<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [ " + kids + "] >>\nendobj\n");
        BeginObject(kCatalog);
        Put("<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>\nendobj\n");
        // The offset of the "xref" keyword, which startxref has to point at.
        const uint64_t xref = m_written;
        // One subsection from 0 that covers every number handed out; entry 0 is the usual free
        // head with generation 65535.
        Put("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n");
        char entry[32];
        for (size_t n = 1; n < m_offsets.size(); ++n) {
            // Each entry is exactly 20 bytes: ten-digit offset, space, five-digit generation,
            // space, "n", space, newline.
            std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", m_offsets[n]);
            Put(entry);
        }
        // /Size equals the entry count of the table just written.
        Put("trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " + std::to_string(kCatalog) +
            " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    }

  private:
    // Every byte of the file passes through here, which keeps m_written equal to the file offset.
    // A failed write throws and JoinPdfFiles reports its text.
    void Put(std::string_view bytes) {
        if (!m_out.Write(bytes)) throw std::runtime_error(m_out.ErrorText());
        m_written += bytes.size();
    }

    void BeginObject(uint32_t number) {
        // The cross-reference table has ten digits for an offset.
        if (m_written > 9999999999ull) throw std::runtime_error("the joined file is too large");
        m_offsets[number] = m_written;
        Put(std::to_string(number) + " 0 obj\n");
    }

    void Number(const QPDFObjectHandle& object, std::map<QPDFObjGen, uint32_t>& numbers,
                std::vector<QPDFObjectHandle>& pending) {
        // emplace fails for an object already numbered, so each object is queued and written once.
        // A new one gets a zero offset until BeginObject fills it in.
        if (numbers.emplace(object.getObjGen(), static_cast<uint32_t>(m_offsets.size())).second) {
            m_offsets.push_back(0);
            pending.push_back(object);
        }
    }

    // Numbers the indirect objects `object` refers to. A page's /Parent is
    // not followed (the joined file has its own tree), nor a stream's
    // /Length (written anew).
    void Visit(QPDFObjectHandle object, bool isPage, std::map<QPDFObjGen, uint32_t>& numbers,
               std::vector<QPDFObjectHandle>& pending, bool top) {
        // `top` separates the queued object itself from what it contains: a nested indirect
        // reference is only numbered and queued, never walked here. Each object's contents are
        // therefore walked once, when the queue reaches it, and reference cycles cannot recurse.
        if (!top && object.isIndirect()) {
            Number(object, numbers, pending);
            return;
        }
        if (object.isArray()) {
            for (QPDFObjectHandle item : object.aitems()) Visit(item, false, numbers, pending, false);
        } else if (object.isDictionary() || object.isStream()) {
            const bool stream = object.isStream();
            // A stream's references sit in its dictionary; its data is copied raw and not
            // searched.
            for (auto& [key, value] : (stream ? object.getDict() : object).ditems()) {
                if ((isPage && key == "/Parent") || (stream && key == "/Length")) continue;
                Visit(value, false, numbers, pending, false);
            }
        }
    }

    // Mirrors Visit. A nested indirect object becomes "N 0 R" with its new number, arrays and
    // dictionaries are rebuilt item by item, and other values are unparsed as QPDF writes them.
    static void Serialize(QPDFObjectHandle object, const std::map<QPDFObjGen, uint32_t>& numbers, std::string& out,
                          bool top) {
        if (!top && object.isIndirect()) {
            out += std::to_string(numbers.at(object.getObjGen())) + " 0 R";
        } else if (object.isArray()) {
            out += "[";
            for (QPDFObjectHandle item : object.aitems()) {
                out += ' ';
                Serialize(item, numbers, out, false);
            }
            out += " ]";
        } else if (object.isDictionary()) {
            out += "<<";
            for (auto& [key, value] : object.ditems()) {
                // Keys go back through newName(...).unparse() so QPDF writes each name in PDF
                // syntax.
                out += ' ' + QPDFObjectHandle::newName(key).unparse() + ' ';
                Serialize(value, numbers, out, false);
            }
            out += " >>";
        } else {
            // A queued object that is itself a scalar must be written as its value; plain unparse
            // of an indirect handle would give a reference instead.
            out += top ? object.unparseResolved() : object.unparse();  // an indirect number, string, ...
        }
    }

    // Writes one numbered object. Stream data stays encoded, so the dictionary's filter keys still
    // describe it; only /Length is replaced.
    void WriteObject(QPDFObjectHandle object, uint32_t number, bool isPage,
                     const std::map<QPDFObjGen, uint32_t>& numbers) {
        BeginObject(number);
        std::string text;
        if (object.isStream()) {
            std::shared_ptr<Buffer> data = object.getRawStreamData();
            // A shallow copy, so replacing /Length leaves the part's own dictionary as it was. The
            // direct integer is why Visit may skip the old /Length.
            QPDFObjectHandle dict = object.getDict().shallowCopy();
            dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data->getSize())));
            Serialize(dict, numbers, text, true);
            Put(text + "\nstream\n");
            Put(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
            Put("\nendstream\nendobj\n");
            return;
        }
        if (isPage) {
            QPDFObjectHandle page = object.shallowCopy();
            page.removeKey("/Parent");
            Serialize(page, numbers, text, true);
            // Serialize ends a dictionary with " >>", so inserting at size()-2 gives "... /Parent
            // 1 0 R >>".
            text.insert(text.size() - 2, "/Parent " + std::to_string(kPageTree) + " 0 R ");  // before the ">>"
        } else {
            Serialize(object, numbers, text, true);
        }
        Put(text + "\nendobj\n");
    }

    exporting::OutputFile& m_out;
    uint64_t m_written = 0;
    std::vector<uint64_t> m_offsets;  // by object number; 0 is the free entry
    std::vector<uint32_t> m_pages;
};

// Stop is checked before every part and once more before Finish, so a stopped join never writes
// the page tree or trailer.
void WriteJoined(const std::vector<std::string>& parts, exporting::OutputFile& out,
                 const std::function<bool()>& keepGoing) {
    PdfConcatenation joined(out);
    for (const std::string& path : parts) {
        if (!keepGoing()) throw JoinStopped{};
        joined.Append(path);
    }
    if (!keepGoing()) throw JoinStopped{};
    joined.Finish();
}

}  // namespace

bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& target,
                  const std::function<bool()>& keepGoing, std::string& error) {
    // Split at the last slash; a bare name means the current folder.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    exporting::OutputFile out;
    // The part file is a hidden "."+name+".part" beside the target; an empty path means
    // CreateUniqueFile failed and has set `error`.
    const std::string partPath = exporting::CreateUniqueFile(folder, "." + name + ".part", out, error);
    if (partPath.empty()) return false;
    bool ok = false;
    try {
        WriteJoined(parts, out, keepGoing);
        ok = true;
    } catch (const JoinStopped&) {
        error = "stopped";
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Close is checked too: a failed flush at close must not let an incomplete file reach the
    // target name.
    if (ok && !out.Close()) {
        ok = false;
        error = out.ErrorText();
    }
    // The part file is in the target's folder, so rename replaces the target in one step on the
    // same filesystem.
    if (ok && ::rename(partPath.c_str(), target.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) ::unlink(partPath.c_str());  // the file itself closes with `out`
    return ok;
}

}  // namespace tallow::keep
