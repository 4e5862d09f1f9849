/*
 * Saves attachments through a worker thread. Save creates each file and takes its name on the
 * caller's thread, then queues the bytes for Run, which writes and closes one file at a time.
 * m_pending is touched only by the caller's thread and keeps the writes in the order they were
 * handed over. ReportOldest waits for the front write's done flag, then reports it, so results
 * arrive in Save order. m_todo, and each Write's done and ok, are shared with the worker and
 * guarded by m_mutex.
 */
#include "export/BackgroundAttachmentWrites.h"

#include <unistd.h>

#include <utility>

namespace tallow::exporting {

// m_thread is declared last, so it starts only after every member Run uses is initialized.
BackgroundAttachmentWrites::BackgroundAttachmentWrites(std::string folder, TakenNames& taken, Report report)
    : m_folder(std::move(folder)), m_taken(taken), m_report(std::move(report)), m_thread([this] { Run(); }) {}

BackgroundAttachmentWrites::~BackgroundAttachmentWrites() {
    // Every pending write is reported, and failed files are removed, while the worker is still
    // running.
    ReportAll();
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_work.notify_all();
    m_thread.join();
}

// True when the last path component of some pending file is one that safeName could also lead to,
// as IsNameOf decides. A failure there would free that name.
bool BackgroundAttachmentWrites::MayTakeAPendingName(std::string_view safeName) const {
    for (const auto& write : m_pending) {
        const std::string_view path = write->path;
        const size_t slash = path.rfind('/');
        if (IsNameOf(safeName, slash == std::string_view::npos ? path : path.substr(slash + 1))) return true;
    }
    return false;
}

void BackgroundAttachmentWrites::Save(uint64_t item, MessageAttachment& attachment) {
    if (!attachment.sourcePath.empty()) {
        // A referenced file is copied here, after what came before it.
        ReportAll();
        m_report(item, SaveAttachment(attachment, m_folder, &m_taken));
        return;
    }
    auto write = std::make_shared<Write>();
    write->item = item;
    write->name = attachment.name;
    write->safeName = SafeFileName(attachment.name);
    const uint64_t bytes = attachment.content.size();
    // For example, with 30 MiB pending and a 3 MiB attachment (30 + 3 > 32), the oldest writes are
    // reported until there is room. An empty m_pending ends the wait, so a single file over 32 MiB
    // still goes ahead.
    while (!m_pending.empty() && (m_pending.size() >= kMaxPending || m_pendingBytes + bytes > kMaxPendingBytes ||
                                  MayTakeAPendingName(write->safeName)))
        ReportOldest();
    write->file = std::make_unique<OutputFile>();
    std::string error;
    write->path = CreateUniqueFile(m_folder, write->safeName, *write->file, error, &m_taken);
    if (write->path.empty()) {
        // Earlier items are reported before this failure, which keeps the results in order.
        ReportAll();
        SavedAttachment failed;
        failed.name = write->name;
        failed.error = error;
        m_report(item, failed);
        return;
    }
    write->content = std::move(attachment.content);
    // ReportOldest subtracts this same size, since the worker only reads content.
    m_pendingBytes += write->content.size();
    {
        std::lock_guard lock(m_mutex);
        m_todo.push_back(write);
    }
    m_pending.push_back(std::move(write));
    m_work.notify_one();
}

void BackgroundAttachmentWrites::ReportAll() {
    while (!m_pending.empty()) ReportOldest();
}

void BackgroundAttachmentWrites::ReportOldest() {
    std::shared_ptr<Write> write = std::move(m_pending.front());
    m_pending.pop_front();
    m_pendingBytes -= write->content.size();
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return write->done; });
    }
    SavedAttachment saved;
    saved.name = write->name;
    if (write->ok) {
        saved.file = write->path;
        saved.bytes = write->content.size();
    } else {
        // Removing the file frees its name. This is why a later name that could match it waits in
        // MayTakeAPendingName.
        saved.error = write->file->ErrorText();
        ::unlink(write->path.c_str());  // a partial file is no attachment
        m_taken.Forget(write->safeName);
    }
    m_report(write->item, saved);
}

void BackgroundAttachmentWrites::Run() {
    for (;;) {
        std::shared_ptr<Write> write;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [&] { return m_closing || !m_todo.empty(); });
            // After closing, the worker still writes whatever is left in m_todo before returning.
            if (m_todo.empty()) return;  // closing, and nothing left to write
            write = std::move(m_todo.front());
            m_todo.pop_front();
        }
        // The write is this thread's until done is set.
        const bool written = write->file->WriteThrough(write->content);
        // Close runs even when the write failed, so the file is always closed.
        const bool closed = write->file->Close();
        {
            std::lock_guard lock(m_mutex);
            write->ok = written && closed;
            // These are set under the mutex so the waiting predicate in ReportOldest sees both.
            write->done = true;
        }
        m_finished.notify_all();
    }
}

}  // namespace tallow::exporting
