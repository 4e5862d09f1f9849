#include "presentation/ParallelLister.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace tallow {
namespace {

// A piece: consecutive messages of about this many bytes, and at most this
// many messages, so that rows reach the hand-over soon on any mailbox.
constexpr uint64_t kPieceBytes = MessageLister::kDefaultReadAhead;
constexpr uint64_t kPieceMessages = 1024;
// How many pieces per thread the threads may run ahead of the hand-over.
constexpr size_t kPiecesAheadPerThread = 4;
constexpr unsigned kMaxJobs = 16;

struct Piece {
    uint64_t begin = 0;  // first message
    uint64_t end = 0;    // one past the last
};

std::vector<Piece> PlanPieces(const std::vector<uint64_t>& offsets, uint64_t count) {
    std::vector<Piece> pieces;
    Piece piece;
    uint64_t bytes = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // An ".imm" table may step backwards: such a message reads no bytes.
        if (offsets[i + 1] > offsets[i]) bytes += offsets[i + 1] - offsets[i];
        if (bytes >= kPieceBytes || i + 1 - piece.begin >= kPieceMessages) {
            piece.end = i + 1;
            pieces.push_back(piece);
            piece.begin = i + 1;
            bytes = 0;
        }
    }
    if (piece.begin < count) {
        piece.end = count;
        pieces.push_back(piece);
    }
    return pieces;
}

// The rows of one piece, and whether every message of it has its row.
struct ListedPiece {
    std::vector<MessageRow> rows;
    bool complete = false;
    bool outOfMemory = false;  // ended early because a row could not be stored
    bool ready = false;
};

// Lists one piece; ends early when `keepGoing` says no.
void ListPiece(const MailboxFile& file, bool bIsImm, const Piece& piece, MessageLister& lister,
               const std::function<bool()>& keepGoing, const ListingCallbacks& callbacks, ListedPiece& out) {
    const std::vector<uint64_t>& offsets = file.m_offsets;
    lister.LimitReadAheadTo(std::max(offsets[piece.begin], offsets[piece.end]));
    out.complete = false;
    try {
        out.rows.reserve(static_cast<size_t>(piece.end - piece.begin));
        bool stopped = false;
        for (uint64_t i = piece.begin; i < piece.end && !stopped; ++i) {
            stopped = keepGoing && !keepGoing();
            if (!stopped) out.rows.push_back(lister.Row(file, i, bIsImm));
        }
        out.complete = !stopped;
    } catch (const std::bad_alloc&) {
        // Not even room for a row: the listing ends here, with the rows so far.
        out.outOfMemory = true;
    }
    if (callbacks.prepare) {
        try {
            callbacks.prepare(out.rows);
        } catch (const std::bad_alloc&) {
            // Only a head start: the hand-over does what is left undone.
        }
    }
}

// Delivers a piece's rows; how the listing ends when it ends here.
std::optional<ListingEnd> HandOver(ListedPiece& listed, const ListingCallbacks& callbacks) {
    const bool wanted = callbacks.deliver(listed.rows);
    if (listed.outOfMemory) return ListingEnd::OutOfMemory;
    if (!wanted || !listed.complete) return ListingEnd::Stopped;
    return std::nullopt;
}

ListingEnd ListOnThisThread(const MailboxFile& file, bool bIsImm, const std::vector<Piece>& pieces,
                            const ListingCallbacks& callbacks) {
    MessageLister lister;
    for (const Piece& piece : pieces) {
        ListedPiece listed;
        ListPiece(file, bIsImm, piece, lister, callbacks.keepGoing, callbacks, listed);
        if (const auto end = HandOver(listed, callbacks)) return *end;
    }
    return ListingEnd::Complete;
}

// The pieces in flight between the lister threads and the hand-over.
class PiecePool {
  public:
    PiecePool(const MailboxFile& file, bool bIsImm, const std::vector<Piece>& pieces, unsigned jobs,
              const ListingCallbacks& callbacks)
        : m_file(file),
          m_bIsImm(bIsImm),
          m_pieces(pieces),
          m_keepGoing(callbacks.keepGoing),
          m_onThreadStart(callbacks.onThreadStart),
          m_callbacks(callbacks),
          m_slots(std::max<size_t>(jobs * kPiecesAheadPerThread, 1)) {
        for (unsigned t = 0; t < jobs; ++t) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones running do the work
            }
        }
    }

    ~PiecePool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_abandon = true;
        }
        m_stopping.store(true);
        m_roomFreed.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    bool HasThreads() const { return !m_threads.empty(); }

    // Waits for piece `index` and takes it out of its slot.
    ListedPiece Take(size_t index) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ListedPiece& slot = m_slots[index % m_slots.size()];
        m_pieceReady.wait(lock, [&] { return slot.ready; });
        ListedPiece taken = std::move(slot);
        slot = ListedPiece();
        m_nextToDeliver = index + 1;
        lock.unlock();
        m_roomFreed.notify_all();
        return taken;
    }

  private:
    void Work() {
        if (m_onThreadStart) m_onThreadStart();
        MessageLister lister;
        lister.ShareLargeMessageLock(&m_largeMessageLock);
        const std::function<bool()> keepGoing = [this] {
            return !m_stopping.load(std::memory_order_relaxed) && (!m_keepGoing || m_keepGoing());
        };
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // A slot is free once the piece a full round earlier is handed over.
                m_roomFreed.wait(lock, [&] {
                    return m_abandon || m_nextToTake >= m_pieces.size() ||
                           m_nextToTake < m_nextToDeliver + m_slots.size();
                });
                if (m_abandon || m_nextToTake >= m_pieces.size()) return;
                index = m_nextToTake++;
            }
            ListedPiece listed;
            ListPiece(m_file, m_bIsImm, m_pieces[index], lister, keepGoing, m_callbacks, listed);
            listed.ready = true;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_slots[index % m_slots.size()] = std::move(listed);
            }
            m_pieceReady.notify_all();
        }
    }

    const MailboxFile& m_file;
    const bool m_bIsImm;
    const std::vector<Piece>& m_pieces;
    const std::function<bool()>& m_keepGoing;
    const std::function<void()>& m_onThreadStart;
    const ListingCallbacks& m_callbacks;
    std::vector<ListedPiece> m_slots;  // piece i waits in slot i % size
    std::mutex m_mutex;
    std::mutex m_largeMessageLock;  // see MessageLister::ShareLargeMessageLock
    std::condition_variable m_pieceReady, m_roomFreed;
    size_t m_nextToTake = 0;
    size_t m_nextToDeliver = 0;
    bool m_abandon = false;
    std::atomic<bool> m_stopping{false};  // the same as m_abandon, read without the lock
    std::vector<std::thread> m_threads;
};

}  // namespace

unsigned DefaultListingJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, kMaxJobs);
}

ListingEnd ListMessagesInOrder(const MailboxFile& file, bool bIsImm, unsigned jobs, const ListingCallbacks& callbacks) {
    const uint64_t count = file.m_offsets.size() >= 2 ? file.m_offsets.size() - 1 : 0;
    const std::vector<Piece> pieces = PlanPieces(file.m_offsets, count);
    if (jobs == 0) jobs = DefaultListingJobs();
    jobs = std::min(jobs, kMaxJobs);
    if (jobs <= 1 || pieces.size() <= 1) return ListOnThisThread(file, bIsImm, pieces, callbacks);

    PiecePool pool(file, bIsImm, pieces, jobs, callbacks);
    if (!pool.HasThreads()) return ListOnThisThread(file, bIsImm, pieces, callbacks);
    for (size_t i = 0; i < pieces.size(); ++i) {
        ListedPiece listed = pool.Take(i);
        if (const auto end = HandOver(listed, callbacks)) return *end;
    }
    return ListingEnd::Complete;
}

}  // namespace tallow
