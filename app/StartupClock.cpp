/*
 * Records once how many milliseconds pass between Start and the first exposure of a watched
 * window. WatchFirstExposure installs an event filter on the window. On the first Expose event
 * that finds the window exposed, the filter calls MarkShown and schedules its own deletion.
 * ShownAfterMs then reads the kept value.
 */
#include "app/StartupClock.h"

namespace tallow {
namespace {
QElapsedTimer g_clock;
qint64 g_shownMs = -1;
}  // namespace

void StartupClock::Start() { g_clock.start(); }

void StartupClock::MarkShown() {
    // Only the first call counts. If Start never ran, the clock is invalid and the value stays -1.
    if (g_shownMs < 0 && g_clock.isValid()) g_shownMs = g_clock.elapsed();
}

qint64 StartupClock::ShownAfterMs() { return g_shownMs; }

}  // namespace tallow

#include <QEvent>
#include <QWindow>

namespace tallow {
namespace {
class ExposeWatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            StartupClock::MarkShown();
            deleteLater();
        }
        // Returning false lets the window still handle every event, the Expose event included.
        return false;
    }
};
}  // namespace

void WatchFirstExposure(QWindow* window) {
    if (window) window->installEventFilter(new ExposeWatcher(window));
}

}  // namespace tallow
