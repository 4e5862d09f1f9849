#include "export/OrderedAttachments.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "presentation/ParallelLister.h"

namespace tallow::exporting {
namespace {

// Decoded bytes the ring may hold before readers wait (the next message to
// hand over is always read): messages of very different sizes keep both
// sides busy without a mailbox of huge attachments filling the memory.
constexpr uint64_t kRingBytes = uint64_t{64} << 20;

uint64_t DecodedBytes(const MessageAttachments& message) {
    uint64_t bytes = 0;
    for (const MessageAttachment& a : message.attachments) bytes += a.content.size();
    return bytes;
}

MessageAttachments Read(const MailboxEntry& entry, uint64_t item, std::string& buffer) {
    MessageAttachments result;
    result.item = item;
    try {
        result.attachments = ReadMessageAttachments(entry, item, buffer);
    } catch (const std::bad_alloc&) {
        std::string().swap(buffer);
        result.attachments.clear();
        result.outOfMemory = true;
    }
    return result;
}

}  // namespace

void ReadAttachmentsInOrder(const MailboxEntry& entry, const std::vector<uint64_t>& items, unsigned jobs,
                            const std::function<bool(MessageAttachments&)>& deliver) {
    if (jobs == 0) jobs = DefaultListingJobs();
    if (jobs <= 1 || items.size() < 2) {
        std::string buffer;
        for (uint64_t item : items) {
            MessageAttachments next = Read(entry, item, buffer);
            if (!deliver(next)) return;
        }
        return;
    }

    // A ring of slots: a thread takes the next position, waits until its slot
    // is free (the hand-over has passed it), reads, and fills the slot. Each
    // side is woken only when the other has something for it, and readers
    // that wait for room half a ring at a time, not once per message: with
    // small messages a wake-up per message cost more than the reading.
    const size_t window = static_cast<size_t>(jobs) * 16;
    const size_t wakeEvery = window / 2;
    std::vector<std::optional<MessageAttachments>> slots(window);
    std::mutex mutex;
    std::condition_variable filled;  // the hand-over waits here for its next slot
    std::condition_variable freed;   // readers wait here for room in the ring
    size_t handedOver = 0;           // positions delivered so far
    size_t readersWaiting = 0;
    size_t readersWaitingForBytes = 0;
    uint64_t heldBytes = 0;  // decoded bytes in filled slots
    bool handOverWaiting = false;
    bool stop = false;
    std::atomic<size_t> nextPosition{0};

    const auto work = [&] {
        std::string buffer;  // the message being read, its memory kept for the next
        for (;;) {
            const size_t position = nextPosition.fetch_add(1);
            if (position >= items.size()) return;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    if (stop) return;
                    const bool ringFull = position >= handedOver + window;
                    const bool bytesFull = !ringFull && position != handedOver && heldBytes > kRingBytes;
                    if (!ringFull && !bytesFull) break;
                    ++readersWaiting;
                    if (bytesFull) ++readersWaitingForBytes;
                    freed.wait(lock);
                    --readersWaiting;
                    if (bytesFull) --readersWaitingForBytes;
                }
            }
            MessageAttachments read = Read(entry, items[position], buffer);
            const uint64_t bytes = DecodedBytes(read);
            bool wake = false;
            {
                std::lock_guard lock(mutex);
                slots[position % window] = std::move(read);
                heldBytes += bytes;
                wake = handOverWaiting && position == handedOver;
            }
            // Woken after the lock is let go, so the woken side does not
            // wait for it again at once.
            if (wake) filled.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work);

    for (size_t position = 0; position < items.size(); ++position) {
        MessageAttachments next;
        {
            std::unique_lock lock(mutex);
            while (!slots[position % window].has_value()) {
                handOverWaiting = true;
                filled.wait(lock);
            }
            handOverWaiting = false;
            next = std::move(*slots[position % window]);
            slots[position % window].reset();
            heldBytes -= DecodedBytes(next);
        }
        const bool more = deliver(next);
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            ++handedOver;
            // A reader waiting for room sees it within every half ring
            // delivered; one waiting for bytes at every message.
            wake = more && readersWaiting > 0 && (handedOver % wakeEvery == 0 || readersWaitingForBytes > 0);
        }
        if (!more) break;
        if (wake) freed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        freed.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace tallow::exporting
