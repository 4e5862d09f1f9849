// Where the scans report their progress. The viewer's sink forwards the values
// to the UI thread (window messages 1179 and 1180); the command prints a bar.
#pragma once

#include <cstdint>

namespace tallow {

class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // WM_PROGRESS_RESET (1179): range 0 to lParam, position wParam.
    virtual void ProgressReset(uint64_t wParam, uint64_t lParam) = 0;
    // WM_PROGRESS_STEP (1180): new per-mille position.
    virtual void ProgressStep(uint64_t wParam) = 0;
};

}  // namespace tallow
