// Saves attachments into one folder in the order they come: each file is
// created (its name taken) on the caller's thread, in order, and its bytes
// are written on a thread of its own, so that taking the next name and
// writing the last bytes overlap. The outcome is that of saving them one
// after the other: a file whose bytes could not be written is removed and
// its name is free again, so a name that such a file could have taken waits
// for that write to end before it is chosen. Results come back in order, on
// the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "export/AttachmentExport.h"
#include "export/OutputFile.h"
#include "export/SafeFileName.h"

namespace tallow::exporting {

class BackgroundAttachmentWrites {
  public:
    // At most this many files, and bytes (beyond one file), are written and
    // not yet reported.
    static constexpr size_t kMaxPending = 64;
    static constexpr uint64_t kMaxPendingBytes = uint64_t{32} << 20;

    using Report = std::function<void(uint64_t item, const SavedAttachment& saved)>;

    BackgroundAttachmentWrites(std::string folder, TakenNames& taken, Report report);
    ~BackgroundAttachmentWrites();  // reports what is left
    BackgroundAttachmentWrites(const BackgroundAttachmentWrites&) = delete;
    BackgroundAttachmentWrites& operator=(const BackgroundAttachmentWrites&) = delete;

    // Saves an attachment of message `item`; its bytes are moved out.
    void Save(uint64_t item, MessageAttachment& attachment);
    // Waits for every write handed over and reports it.
    void ReportAll();

  private:
    struct Write {
        uint64_t item = 0;
        std::u16string name;
        std::string safeName;
        std::string path;
        std::string content;
        std::unique_ptr<OutputFile> file;
        bool done = false;
        bool ok = false;
    };
    void ReportOldest();
    bool MayTakeAPendingName(std::string_view safeName) const;
    void Run();

    const std::string m_folder;
    TakenNames& m_taken;
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Write>> m_todo;     // the thread's queue
    std::deque<std::shared_ptr<Write>> m_pending;  // handed over, not yet reported (caller's thread)
    uint64_t m_pendingBytes = 0;
    bool m_closing = false;
    std::thread m_thread;
};

}  // namespace tallow::exporting
