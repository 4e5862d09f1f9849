// One open mailbox file and its message offset table.
//
// The file is opened read-only and only regular files are accepted. Reads are
// positioned (pread) and clamped to the file's current size, so a mailbox that
// another program shrinks while it is open gives short reads, never a crash.
// The scans read the file through a large buffer (no long-lived mapping that
// could raise SIGBUS) and find candidates with memmem; the table and the
// progress values equal those of a byte-by-byte test of every position.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/ProgressSink.h"

namespace tallow {

// The attachment names of the message last previewed, comma-separated.
struct MailboxPreview {
    std::u16string strAttachmentNames;
};

class MailboxFile {
  public:
    static constexpr size_t kDefaultScanBufferSize = size_t{1} << 20;

    MailboxFile() = default;
    ~MailboxFile();
    MailboxFile(const MailboxFile&) = delete;
    MailboxFile& operator=(const MailboxFile&) = delete;

    // Opens a regular file for reading. Directories, FIFOs and devices fail
    // without blocking. False leaves the object closed; OpenError() says why.
    bool Open(const std::u16string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // The read-only descriptor (-1 when closed), for in-kernel copies of
    // byte ranges; use ReadAt for anything that reads.
    int Descriptor() const { return m_fd; }
    void Close();
    // errno of the last failed Open (ENODEV-like codes for non-regular files).
    int OpenError() const { return m_openError; }
    // A short reason for the last failed Open, for error lines.
    std::string OpenErrorText() const;

    // Current size of the file (0 when closed).
    uint64_t Length() const;
    // Reads up to n bytes at pos; never past the current end of the file.
    // Returns the number of bytes read (0 at or past the end, or on error).
    size_t ReadAt(uint64_t pos, void* buffer, size_t n) const;
    // The bytes [begin, end) clamped to the current size; empty when end <= begin.
    std::string ReadRange(uint64_t begin, uint64_t end) const;
    // Message i of the table (see ReadRange); empty for an index out of range.
    std::string ReadMessage(size_t index) const;

    // The "From " boundary scan: appends to m_offsets, always true.
    bool ScanFromLines();
    // Called by ScanFromLines after each boundary it appends, while the
    // scan's buffer still holds the bytes before it (ScanBytesAt): a caller
    // that follows the scan reads the messages it has passed from there, not
    // from the file a second time. Optional.
    std::function<void(const MailboxFile&)> m_followScan;
    // The bytes of the running scan's buffer from pos on; empty when pos
    // lies outside it or no scan runs.
    std::string_view ScanBytesAt(uint64_t pos) const;
    // The ".imm" boundary scan ("MIME-Version: 1.0" lines), always true.
    // The checks read through this object's descriptor, so they cannot fail to
    // open the file a second time; a closed object opens path for the check.
    bool ScanMimeVersion(const std::u16string& path);
    // Forward check: does a "Subject:", "To:" or "From:" line start within the
    // ten lines read from the LF at pos?
    bool IsHeaderStart(uint64_t pos, const std::u16string& path);
    // Backward search for the first header line above the candidate at pos.
    uint64_t FindHeaderStart(uint64_t pos, const std::u16string& path);
    // Appends every "[%ImFilePath%]" reference of one message's bytes to
    // m_attachmentPaths; true when at least one marker was found.
    bool AppendAttachmentReferences(const char* buffer, uint64_t length);

    // Test hooks. The buffer size is the number of positions tested per read
    // (minimum 1): tiny sizes split every window across reads. Forcing the
    // fallback makes the scan use the small fixed buffer it falls back to when
    // the large one cannot be allocated.
    void SetScanBufferSize(size_t bytes) { m_scanBufferSize = bytes ? bytes : 1; }
    void ForceScanFallback(bool force) { m_forceFallback = force; }

    MailboxPreview m_preview;
    std::vector<uint64_t> m_offsets;
    std::vector<std::u16string> m_attachmentPaths;
    std::u16string m_strAttachmentsFolder;
    ProgressSink* m_hOwner = nullptr;
    std::atomic<uint8_t> m_bRun{1};

  private:
    friend class BoundaryScanner;
    void RecordCrLfPairsBelow(uint64_t end);
    // ReadAt that takes the bytes from the scan's buffer when it holds them all.
    size_t ReadForCheck(uint64_t pos, char* buffer, size_t n) const;

    int m_fd = -1;
    int m_openError = 0;
    size_t m_scanBufferSize = kDefaultScanBufferSize;
    bool m_forceFallback = false;
    // CR LF pairs known below a position, for FindHeaderStart in linear time.
    uint64_t m_crlfKnownEnd = 0;
    uint64_t m_crlfRecent[10] = {};  // a ring: the newest is before m_crlfRecentNext
    unsigned m_crlfRecentCount = 0;
    unsigned m_crlfRecentNext = 0;
    // The scan's buffer while a scan runs (see ScanBytesAt).
    const char* m_scanBytes = nullptr;
    uint64_t m_scanBytesStart = 0;
    size_t m_scanBytesCount = 0;
};

// AppendAttachmentReferences into a list of the caller's: listing threads
// that read messages of one file side by side keep their own lists.
bool AppendAttachmentReferencesTo(const char* buffer, uint64_t length, std::vector<std::u16string>& paths);

}  // namespace tallow
