#include "search/PartedSearch.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "presentation/ParallelLister.h"

namespace tallow::search {
namespace {

// A part this small is searched faster than a thread and a connection start.
constexpr int64_t kMessagesPerPart = 50000;
constexpr unsigned kMostParts = 8;
// Hits a later part keeps before it waits for the hand-over to reach it.
constexpr size_t kHitsAhead = size_t{1} << 16;

struct StoredHit {
    uint64_t item = 0;
    uint64_t offset = 0;
    bool hasAttachments = false;
    std::string subject, from, date, to;
};

// One part's hits on their way from its thread to the calling thread.
struct PartQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<StoredHit> hits;
    bool finished = false;
    bool abandoned = false;  // the calling thread wants no more
    bool ok = true;
    std::string error;
};

// Runs the query over one id range; `visit` returns false to stop.
bool SearchRange(SqliteDatabase& db, const std::string& filePath, const SearchQuery& query,
                 const SearchQuery::IdRange* range, const std::function<bool(const SearchHitText&)>& visit,
                 std::string& error) {
    std::vector<SearchQuery::SqlValue> values;
    const std::string condition = query.SqlCondition(values, range);
    SqliteStatement s =
        db.Prepare("SELECT id, offset, subject, sender, datetext, recipient, flags FROM messages WHERE " + condition +
                   " ORDER BY id");
    if (!s.IsValid()) {
        error = filePath + ": " + db.ErrorText();
        return false;
    }
    for (size_t k = 0; k < values.size(); ++k) {
        if (const auto* textValue = std::get_if<std::string>(&values[k])) s.Bind(static_cast<int>(k + 1), *textValue);
        else s.Bind(static_cast<int>(k + 1), std::get<int64_t>(values[k]));
    }
    SearchHitText hit;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        hit.item = static_cast<uint64_t>(s.Int(0));
        hit.offset = static_cast<uint64_t>(s.Int(1));
        hit.subject = s.Text(2);
        hit.from = s.Text(3);
        hit.date = s.Text(4);
        hit.to = s.Text(5);
        hit.hasAttachments = (s.Int(6) & 1) != 0;
        if (!visit(hit)) return true;
    }
    if (rc != SQLITE_DONE) {
        error = filePath + ": " + db.ErrorText();
        return false;
    }
    return true;
}

// Searches one later part into its queue; false with a reason on failure.
bool FillQueue(const std::string& filePath, const SearchQuery& query, SearchQuery::IdRange range, PartQueue& queue,
               std::string& error) {
    SqliteDatabase db;
    if (!db.Open(filePath, false)) {
        error = filePath + ": " + db.ErrorText();
        return false;
    }
    return SearchRange(
        db, filePath, query, &range,
        [&](const SearchHitText& hit) {
            StoredHit stored{hit.item,
                             hit.offset,
                             hit.hasAttachments,
                             std::string(hit.subject),
                             std::string(hit.from),
                             std::string(hit.date),
                             std::string(hit.to)};
            std::unique_lock lock(queue.mutex);
            queue.changed.wait(lock, [&] { return queue.abandoned || queue.hits.size() < kHitsAhead; });
            if (queue.abandoned) return false;
            queue.hits.push_back(std::move(stored));
            queue.changed.notify_all();
            return true;
        },
        error);
}

void SearchPartOnThread(const std::string& filePath, const SearchQuery& query, SearchQuery::IdRange range,
                        PartQueue& queue) {
    std::string error;
    bool ok = false;
    try {
        ok = FillQueue(filePath, query, range, queue, error);
    } catch (const std::bad_alloc&) {
        error = filePath + ": out of memory while searching";
    }
    std::lock_guard lock(queue.mutex);
    queue.ok = ok;
    queue.error = std::move(error);
    queue.finished = true;
    queue.changed.notify_all();
}

// Hands one later part's hits over as they come; false when the part failed.
bool HandOver(PartQueue& queue, const std::function<void(const SearchHitText&)>& visit, std::string& error) {
    for (;;) {
        StoredHit stored;
        {
            std::unique_lock lock(queue.mutex);
            queue.changed.wait(lock, [&] { return queue.finished || !queue.hits.empty(); });
            if (queue.hits.empty()) {
                if (!queue.ok) error = queue.error;
                return queue.ok;
            }
            stored = std::move(queue.hits.front());
            queue.hits.pop_front();
            queue.changed.notify_all();
        }
        visit(SearchHitText{stored.item, stored.offset, stored.subject, stored.from, stored.date, stored.to,
                            stored.hasAttachments});
    }
}

}  // namespace

unsigned SearchPartsFor(int64_t messages) {
    const unsigned cores = DefaultListingJobs();  // one per core, as the listing has
    const int64_t bySize = messages / kMessagesPerPart;
    return static_cast<unsigned>(std::clamp<int64_t>(bySize, 1, std::min(cores, kMostParts)));
}

bool SearchInParts(SqliteDatabase& db, const std::string& filePath, const SearchQuery& query, int64_t messages,
                   unsigned parts, const std::function<void(const SearchHitText&)>& visit, std::string& error) {
    parts = std::max(1u, parts);
    const auto rangeOf = [&](unsigned k) {
        // The last part is open-ended: ids past the count still match.
        const int64_t begin = messages / parts * k;
        const int64_t end = k + 1 == parts ? INT64_MAX : messages / parts * (k + 1);
        return SearchQuery::IdRange{begin, end};
    };
    const auto visitEvery = [&](const SearchHitText& hit) {
        visit(hit);
        return true;
    };
    if (parts == 1) return SearchRange(db, filePath, query, nullptr, visitEvery, error);

    // The later parts' threads; however this ends (a visit may throw), they
    // are told to stop and joined before their queues go.
    struct LaterParts {
        std::vector<std::unique_ptr<PartQueue>> queues;
        std::vector<std::thread> threads;
        ~LaterParts() {
            for (auto& queue : queues) {
                std::lock_guard lock(queue->mutex);
                queue->abandoned = true;
                queue->changed.notify_all();
            }
            for (std::thread& thread : threads) thread.join();
        }
    } later;
    for (unsigned k = 1; k < parts; ++k) {
        later.queues.push_back(std::make_unique<PartQueue>());
        later.threads.emplace_back(SearchPartOnThread, std::cref(filePath), std::cref(query), rangeOf(k),
                                   std::ref(*later.queues.back()));
    }
    const SearchQuery::IdRange first = rangeOf(0);
    bool ok = SearchRange(db, filePath, query, &first, visitEvery, error);
    for (size_t k = 0; ok && k < later.queues.size(); ++k) ok = HandOver(*later.queues[k], visit, error);
    return ok;
}

}  // namespace tallow::search
