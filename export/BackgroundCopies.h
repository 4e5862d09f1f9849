// Copies ranges of one file into files already created, on a thread of its
// own, so that creating the next file and copying the last one overlap (on
// one disk, creating files and copying bytes are each about half the time of
// writing many small files). Results come back in the order the copies were
// handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "export/OutputFile.h"

namespace tallow::exporting {

class BackgroundCopies {
  public:
    // At most this many files are open at once (handed over and not yet taken).
    static constexpr size_t kMaxInFlight = 64;

    explicit BackgroundCopies(int sourceFd);
    ~BackgroundCopies();  // abandons what was not taken, after its copies end
    BackgroundCopies(const BackgroundCopies&) = delete;
    BackgroundCopies& operator=(const BackgroundCopies&) = delete;

    // Hands over a created file to receive `length` bytes of the source from
    // `offset`; it is closed once written.
    void Add(std::unique_ptr<OutputFile> file, uint64_t offset, uint64_t length);
    // Copies handed over and not yet taken.
    size_t InFlight() const { return m_inFlight; }
    // Waits for the oldest copy not yet taken. False with the reason when it
    // failed. Only while InFlight() > 0.
    bool TakeOldest(std::string& error);

  private:
    struct Copy {
        std::unique_ptr<OutputFile> file;
        uint64_t offset = 0;
        uint64_t length = 0;
        bool done = false;
        bool ok = false;
    };
    void Run();

    const int m_source;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Copy>> m_todo;   // the thread's queue
    std::deque<std::shared_ptr<Copy>> m_order;  // handed over, not yet taken (caller's thread)
    size_t m_inFlight = 0;
    bool m_closing = false;
    std::thread m_thread;
};

}  // namespace tallow::exporting
