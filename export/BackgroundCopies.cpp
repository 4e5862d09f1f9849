/*
 * Copies byte ranges of one source descriptor into files already created. Add queues each file for
 * the worker thread and also records it in m_order. TakeOldest pops the front of m_order and
 * blocks until Run marks that copy done. m_inFlight counts m_order, so callers can keep open files
 * at or below kMaxInFlight.
 */
#include "export/BackgroundCopies.h"

#include <utility>

namespace tallow::exporting {

BackgroundCopies::BackgroundCopies(int sourceFd) : m_source(sourceFd), m_thread([this] { Run(); }) {}

BackgroundCopies::~BackgroundCopies() {
    {
        std::lock_guard lock(m_mutex);
        // The worker empties m_todo before it returns, so join waits for every queued copy.
        // Results that were never taken are dropped.
        m_closing = true;
    }
    m_work.notify_all();
    m_thread.join();
}

void BackgroundCopies::Add(std::unique_ptr<OutputFile> file, uint64_t offset, uint64_t length) {
    auto copy = std::make_shared<Copy>();
    copy->file = std::move(file);
    copy->offset = offset;
    copy->length = length;
    {
        std::lock_guard lock(m_mutex);
        m_todo.push_back(copy);
    }
    m_order.push_back(std::move(copy));
    ++m_inFlight;
    m_work.notify_one();
}

bool BackgroundCopies::TakeOldest(std::string& error) {
    std::shared_ptr<Copy> copy = std::move(m_order.front());
    m_order.pop_front();
    // Precondition: m_order is not empty.
    --m_inFlight;
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return copy->done; });
    // error is left unchanged on success.
    if (!copy->ok) error = copy->file->ErrorText();
    return copy->ok;
}

void BackgroundCopies::Run() {
    for (;;) {
        std::shared_ptr<Copy> copy;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [&] { return m_closing || !m_todo.empty(); });
            if (m_todo.empty()) return;  // closing, and nothing left to copy
            copy = std::move(m_todo.front());
            m_todo.pop_front();
        }
        // The file is this thread's until done is set.
        const bool copied = copy->file->CopyRange(m_source, copy->offset, copy->length);
        // Close runs even when the copy failed.
        const bool closed = copy->file->Close();
        {
            std::lock_guard lock(m_mutex);
            copy->ok = copied && closed;
            copy->done = true;
        }
        m_finished.notify_all();
    }
}

}  // namespace tallow::exporting
