#pragma once
// Time from the start of main() to the main window's first exposure, for the
// end-to-end tests' start-up figure.
#include <QElapsedTimer>

namespace tallow {

class StartupClock {
  public:
    static void Start();
    // Called when the main window is first exposed; later calls are ignored.
    static void MarkShown();
    // Milliseconds from Start to MarkShown; -1 before the window was shown.
    static qint64 ShownAfterMs();
};

}  // namespace tallow

class QWindow;
namespace tallow {
// Marks the start-up as done at the window's first exposure.
void WatchFirstExposure(QWindow* window);
}  // namespace tallow
