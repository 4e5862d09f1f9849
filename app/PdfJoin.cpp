#include "app/PdfJoin.h"

#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "export/OutputFile.h"
#include "export/SafeFileName.h"

namespace tallow::keep {
namespace {

// Thrown out of the writer when Stop was pressed: the writer has no other way out.
struct JoinStopped {};

// The writer's bytes go into the new file, which was created without
// following a link and never existed before.
class FilePipeline : public Pipeline {
  public:
    explicit FilePipeline(exporting::OutputFile& file) : Pipeline("joined PDF", nullptr), m_file(file) {}
    void write(unsigned char const* data, size_t length) override {
        if (!m_file.Write(std::string_view(reinterpret_cast<const char*>(data), length)))
            throw std::runtime_error(m_file.ErrorText());
    }
    void finish() override {}

  private:
    exporting::OutputFile& m_file;
};

// Reads every part and writes their pages to `out`; throws on any failure.
void WriteJoined(const std::vector<std::string>& parts, exporting::OutputFile& out,
                 const std::function<bool()>& keepGoing) {
    QPDF joined;
    joined.emptyPDF();
    QPDFPageDocumentHelper joinedPages(joined);
    // The parts live until the writer has copied their streams; a closed
    // input source opens its file only while it is read.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const std::string& path : parts) {
        if (!keepGoing()) throw JoinStopped{};
        auto input = std::make_shared<ClosedFileInputSource>(path.c_str());
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        input->stayOpen(true);
        source->processInputSource(input);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
        // A file repaired into no pages would drop a message without a word.
        if (pages.empty()) throw std::runtime_error(path + ": no pages");
        for (QPDFPageObjectHelper& page : pages) joinedPages.addPage(page, false);
        input->stayOpen(false);
        sources.push_back(std::move(source));
    }
    FilePipeline pipeline(out);
    QPDFWriter writer(joined);
    writer.setOutputPipeline(&pipeline);
    writer.registerProgressReporter(std::make_shared<QPDFWriter::FunctionProgressReporter>([&keepGoing](int) {
        if (!keepGoing()) throw JoinStopped{};
    }));
    writer.write();
}

}  // namespace

bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& target,
                  const std::function<bool()>& keepGoing, std::string& error) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    exporting::OutputFile out;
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
    if (ok && !out.Close()) {
        ok = false;
        error = out.ErrorText();
    }
    if (ok && ::rename(partPath.c_str(), target.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) ::unlink(partPath.c_str());  // the file itself closes with `out`
    return ok;
}

}  // namespace tallow::keep
