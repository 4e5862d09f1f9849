// The run flag of the operation on this thread. A worker installs its
// mailbox's flag for the time of one parse; the parsers test it every few
// megabytes of work and, once it reads 0, end early with partial results that
// the stopped worker throws away. Without a flag nothing ever stops.
#pragma once

#include <atomic>
#include <cstdint>

namespace tallow::mime {

class RunFlagScope {
  public:
    explicit RunFlagScope(const std::atomic<uint8_t>& flag);
    ~RunFlagScope();
    RunFlagScope(const RunFlagScope&) = delete;
    RunFlagScope& operator=(const RunFlagScope&) = delete;

  private:
    const std::atomic<uint8_t>* m_previous;
};

// True once the flag installed on this thread reads 0.
bool StopRequested();

// Counts work in bytes and tests the flag once per kStopCheckBytes of it, so
// a loop may ask after every small step.
inline constexpr uint64_t kStopCheckBytes = uint64_t{1} << 20;

class StopCheck {
  public:
    // True when the operation is to end; `bytes` is the work since the last call.
    bool Stopped(uint64_t bytes) {
        m_nPending += bytes;
        if (m_nPending < kStopCheckBytes) return false;
        m_nPending = 0;
        return StopRequested();
    }

  private:
    uint64_t m_nPending = 0;
};

}  // namespace tallow::mime
