#pragma once
// Lets one copy of the viewer run per user. The guard is an exclusive lock
// on a file in the user's private runtime folder, held for the life of the
// process; the system drops it when the process ends, however it ends.
// The file is opened without following links, and another user can neither
// take nor block it.
#include <string>

namespace tallow {

class SingleInstance {
  public:
    // Takes the lock at lockPath at once.
    explicit SingleInstance(const std::string& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another process (or another guard) holds the lock. A lock
    // that cannot be created at all does not stop the viewer from starting.
    bool AnotherInstanceRunning() const { return m_bOtherRunning; }

    // "$XDG_RUNTIME_DIR/TALLOWMEREMBOXVIewer_EXE.lock" when that folder is
    // ours and private, else the same name in a private per-user folder under
    // /tmp (created 0700 when missing).
    static std::string DefaultLockPath();

  private:
    int m_fd = -1;
    bool m_bOtherRunning = false;
};

}  // namespace tallow
