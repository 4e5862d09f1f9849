/*
 * Turns a PATH argument into a scanned MailboxEntry and reports on it. ScanArgument wraps
 * ScanArgumentMailbox with a standard-error progress sink and an error line. ScanArgumentMailbox
 * refuses names that are not valid UTF-8 and otherwise calls ScanMailbox, which sets the entry's
 * flags, opens the file and runs the .imm or "From " scan. StderrProgress draws a 40-column bar on
 * a terminal, or otherwise prints a line whenever the whole-tenth value changes; its destructor
 * ends the bar line, so callers destroy the sink before writing any error. PrintScanRecord writes
 * the JSON line that scan and snapshot load share.
 */
#include "cli/ScanSupport.h"

#include <unistd.h>

#include "cli/JsonWriter.h"
#include "host/PathNames.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"

namespace tallow::cli {

namespace {

class StderrProgress final : public ProgressSink {
  public:
    // isatty(2) tests standard error, the stream the progress is written to, so the bar is drawn
    // only when that stream is a terminal.
    explicit StderrProgress(std::string label) : m_label(std::move(label)), m_terminal(::isatty(2) == 1) {}
    ~StderrProgress() override {
        // On a terminal the bar is redrawn in place after a carriage return, so a final newline is
        // written, but only if a bar was ever drawn.
        if (m_terminal && m_shown) std::fputc('\n', stderr);
    }

    // UINT64_MAX is a value no step computes, so the next step after a reset always prints.
    void ProgressReset(uint64_t, uint64_t) override { m_last = UINT64_MAX; }

    void ProgressStep(uint64_t perMille) override {
        // The scans send a step every hundred bytes; print only changes.
        const uint64_t shown = m_terminal ? perMille / 5 : perMille / 100;
        if (shown == m_last) return;
        m_last = shown;
        m_shown = true;
        if (m_terminal) {
            char bar[41];
            // For example, perMille 537 gives 537 * 40 / 1000 = 21 '#' characters followed by 19
            // '.' characters.
            const size_t filled = static_cast<size_t>(perMille * 40 / 1000);
            for (size_t i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
            bar[40] = '\0';
            std::fprintf(stderr, "\r%s [%s] %3u%%", m_label.c_str(), bar, static_cast<unsigned>(perMille / 10));
        } else {
            std::fprintf(stderr, "%s: %u%%\n", m_label.c_str(), static_cast<unsigned>(perMille / 10));
        }
        std::fflush(stderr);
    }

  private:
    std::string m_label;
    bool m_terminal;
    bool m_shown = false;
    uint64_t m_last = UINT64_MAX;
};

}  // namespace

std::u16string PathFromArgument(const std::string& argument) { return text::Utf8ToUtf16(argument); }

bool IsUtf8Argument(const std::string& argument) { return IsUtf8Name(argument); }

MailboxEntry ScanArgumentMailbox(const std::string& argument, ProgressSink* progress,
                                 const std::function<void(const MailboxFile&)>& followScan) {
    // A name that is not valid UTF-8 is never opened: the entry gets its path and .imm flag, no
    // attachments-folder check, and a closed file.
    if (IsUtf8Argument(argument)) return ScanMailbox(PathFromArgument(argument), progress, followScan);
    MailboxEntry entry;
    entry.strPath = PathFromArgument(argument);
    entry.pFile = std::make_unique<MailboxFile>();
    entry.bIsImm = IsImmPath(entry.strPath);
    return entry;
}

std::string OpenErrorOf(const std::string& argument, const MailboxEntry& entry) {
    return IsUtf8Argument(argument) ? entry.pFile->OpenErrorText() : kNotUtf8Reason;
}

MailboxEntry ScanMailbox(const std::u16string& path, ProgressSink* progress,
                         const std::function<void(const MailboxFile&)>& followScan) {
    MailboxEntry entry;
    entry.strPath = path;
    entry.pFile = std::make_unique<MailboxFile>();
    entry.pFile->m_hOwner = progress;
    entry.bIsImm = IsImmPath(path);
    if (entry.bIsImm) {
        // Only .imm mailboxes have an attachments folder looked up beside them; Unix mailboxes
        // keep bHasAttachmentsDir false.
        entry.pFile->m_strAttachmentsFolder = AttachmentsFolderOf(path);
        entry.bHasAttachmentsDir = FolderExists(entry.pFile->m_strAttachmentsFolder);
    }
    // When Open fails the entry is returned without any scan, leaving the offset table as the new
    // file left it.
    if (!entry.pFile->Open(path)) return entry;
    if (entry.bIsImm) {
        entry.pFile->ScanMimeVersion(path);
    } else {
        // The callback is installed only for the "From " scan and cleared right after it, so the
        // file keeps no copy of the caller's callback once this returns.
        entry.pFile->m_followScan = followScan;
        entry.pFile->ScanFromLines();
        entry.pFile->m_followScan = nullptr;
    }
    return entry;
}

void PrintFileError(const std::string& argument, const std::string& reason) {
    std::fprintf(stderr, "tallow-mbox: %s: %s\n", argument.c_str(), reason.c_str());
}

void PrintScanRecord(std::FILE* out, const std::u16string& path, bool imm, bool attachmentsDir, bool opened,
                     const std::vector<uint64_t>& offsets) {
    JsonLine()
        .Add("path", path)
        .Add("imm", imm)
        .Add("attachments_dir", attachmentsDir)
        .Add("opened", opened)
        .Add("offsets", offsets)
        .Add("count", MessageCount(offsets))
        .WriteTo(out);
}

std::unique_ptr<ProgressSink> MakeStderrProgress(bool enabled, const std::string& label) {
    if (!enabled) return nullptr;
    return std::make_unique<StderrProgress>(label);
}

bool ScanArgument(const std::string& argument, bool progress, MailboxEntry& entry,
                  const std::function<void(const MailboxFile&)>& followScan) {
    auto sink = MakeStderrProgress(progress, argument);
    entry = ScanArgumentMailbox(argument, sink.get(), followScan);
    sink.reset();  // ends the progress line before any error line
    // An open file returns true with no output; otherwise exactly one error line is written, with
    // the reason chosen by OpenErrorOf.
    if (entry.pFile->IsOpen()) return true;
    PrintFileError(argument, OpenErrorOf(argument, entry));
    return false;
}

}  // namespace tallow::cli
