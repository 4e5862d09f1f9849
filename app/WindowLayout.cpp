/*
 * Keeps the main frame's geometry, its window state and the message list's column widths under
 * three profile keys. Save writes all three and syncs. RestoreAndShow restores the geometry, or
 * falls back to a maximized frame, shows the frame, then calls RestoreInner for the state and the
 * column widths.
 */
#include "app/WindowLayout.h"

#include "app/MainFrame.h"
#include "resources/Profile.h"
#include "views/MessageList.h"

#include <QHeaderView>
#include <QScreen>
#include <QVariantList>

namespace tallow::layout {

namespace {
const QString kGeometry = QStringLiteral("Window/Geometry");
const QString kState = QStringLiteral("Window/State");
const QString kColumns = QStringLiteral("Window/MessageListColumns");
// restoreState rejects state saved under another version, so after a bump the old pane layout is
// ignored rather than misapplied.
constexpr int kLayoutVersion = 1;  // bump when the panes change
constexpr int kMaxColumnWidth = 10000;
}  // namespace

void Save(CMainFrame& frame) {
    CProfile profile;
    profile.setValue(kGeometry, frame.saveGeometry());
    profile.setValue(kState, frame.saveState(kLayoutVersion));
    QVariantList widths;
    if (frame.m_pMessageList) {
        const QHeaderView* header = frame.m_pMessageList->header();
        // Widths are saved by section index, one per header section.
        for (int i = 0; i < header->count(); ++i) widths << header->sectionSize(i);
    }
    profile.setValue(kColumns, widths);
    profile.sync();
}

void RestoreInner(CMainFrame& frame) {
    CProfile profile;
    frame.restoreState(profile.value(kState).toByteArray(), kLayoutVersion);
    if (!frame.m_pMessageList) return;
    const QVariantList widths = profile.value(kColumns).toList();
    const int columns = frame.m_pMessageList->header()->count();
    // With fewer saved widths than columns, the remaining columns keep their widths. Extra saved
    // widths are ignored.
    for (int i = 0; i < columns && i < widths.size(); ++i) {
        bool ok = false;
        const int width = widths[i].toInt(&ok);
        // A stored text that is not a number, a zero or negative width, or a width above 10000
        // leaves that column as it is.
        if (ok && width > 0 && width <= kMaxColumnWidth) frame.m_pMessageList->setColumnWidth(i, width);
    }
}

bool RestoreAndShow(CMainFrame& frame) {
    const QByteArray geometry = CProfile().value(kGeometry).toByteArray();
    // With nothing saved, or with data restoreGeometry cannot read, the frame takes the maximized
    // branch below.
    const bool restored = !geometry.isEmpty() && frame.restoreGeometry(geometry);
    // A saved geometry that restores as maximized also takes the else branch, so the frame first
    // gets the screen's available area.
    if (restored && !frame.isMaximized()) {
        frame.show();
    } else {
        // Without a window manager "maximized" means nothing: fill the screen first.
        if (QScreen* screen = frame.screen()) frame.setGeometry(screen->availableGeometry());
        frame.showMaximized();
    }
    RestoreInner(frame);
    // The result is true when geometry was restored, including the maximized case.
    return restored;
}

}  // namespace tallow::layout
