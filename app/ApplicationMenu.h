#pragma once
// The menu of the ribbon's application button: the file commands, the
// mailboxes opened last (one click opens one again) and Help and Close.
// It is rebuilt from the profile each time it opens.
#include <QMenu>

class CMainFrame;
class CFrameActions;

class CApplicationMenu : public QMenu {
    Q_OBJECT
  public:
    CApplicationMenu(CMainFrame& frame, CFrameActions& actions);

    void Rebuild();
    // The recent-file entries as shown, in order.
    QList<QAction*> RecentFileActions() const { return m_recentActions; }

  private:
    CMainFrame& m_frame;
    CFrameActions& m_actions;
    QList<QAction*> m_recentActions;
};

namespace tallow {

// Opens a recent file as an Open of that one file would; a file that is no
// longer there is dropped from the list with an output line instead.
void OpenRecentFile(CMainFrame& frame, const QString& path);

}  // namespace tallow
