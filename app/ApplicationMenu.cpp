/*
 * Builds the application button's menu from the shared frame actions plus one entry per recent
 * file. The menu is rebuilt each time it is about to show, so the list follows the profile. A
 * recent-file entry opens its file through OpenRecentFile.
 */
#include "app/ApplicationMenu.h"

#include "app/FrameActions.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "app/WindowMessages.h"

#include <QFileInfo>
#include <QFontMetrics>

namespace {
constexpr int kEntryTextWidth = 520;  // pixels; longer paths are elided in the middle
}  // namespace

CApplicationMenu::CApplicationMenu(CMainFrame& frame, CFrameActions& actions)
    : QMenu(&frame), m_frame(frame), m_actions(actions) {
    setObjectName(QStringLiteral("ApplicationMenu"));
    connect(this, &QMenu::aboutToShow, this, &CApplicationMenu::Rebuild);
    Rebuild();
}

void CApplicationMenu::Rebuild() {
    clear();  // deletes the old recent-file entries (owned by the menu)
    // These pointers were just deleted by clear() and would otherwise dangle.
    m_recentActions.clear();
    addAction(m_actions.open);
    addAction(m_actions.saveSnapshot);
    addAction(m_actions.loadSnapshot);
    addAction(m_actions.rescan);
    addSection(QStringLiteral("Recent Files"));
    const QStringList paths = tallow::recent::List();
    const QFontMetrics metrics(font());
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        // "&1" ... "&9", "1&0": a number key picks an entry.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QAction* entry =
            addAction(number + QStringLiteral("  ") + metrics.elidedText(path, Qt::ElideMiddle, kEntryTextWidth));
        entry->setToolTip(path);
        entry->setData(path);
        connect(entry, &QAction::triggered, &m_frame,
                [frame = &m_frame, path] { tallow::OpenRecentFile(*frame, path); });
        m_recentActions << entry;
    }
    if (paths.isEmpty()) addAction(QStringLiteral("No recent files"))->setEnabled(false);
    addSeparator();
    addAction(m_actions.help);
    addAction(m_actions.close);
}

namespace tallow {

void OpenRecentFile(CMainFrame& frame, const QString& path) {
    // A busy frame refuses before the file is even checked.
    if (frame.RefuseIfBusy()) return;
    if (!QFileInfo::exists(path)) {
        recent::Remove(path);
        frame.Session().AddOutputLine(QStringLiteral("Recent file no longer exists and was removed from the list: ") +
                                      path);
        return;
    }
    frame.OpenMailboxesFromCommandLine({path});
}

}  // namespace tallow
