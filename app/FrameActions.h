#pragma once
// The frame's keyboard commands, one QAction each, added to the frame so
// that their shortcuts work anywhere in the window, and shared with the
// application menu. The ribbon's tooltips name the shortcuts.
#include <QObject>

class CMainFrame;
class QAction;

class CFrameActions : public QObject {
    Q_OBJECT
  public:
    explicit CFrameActions(CMainFrame& frame);

    QAction* open = nullptr;          // Ctrl+O
    QAction* saveSnapshot = nullptr;  // Ctrl+S
    QAction* loadSnapshot = nullptr;  // Ctrl+L
    QAction* filter = nullptr;        // Ctrl+F: the message filter field, when there is one
    QAction* rescan = nullptr;        // F5
    QAction* help = nullptr;          // F1
    QAction* close = nullptr;         // Ctrl+Q, Alt+F4

    // F5: scans the mailbox selected in the tree again, as an Open of that
    // one file would.
    void RescanSelectedMailbox();

  private:
    QAction* Make(const QString& text, const QList<QKeySequence>& keys);
    void ShowShortcutsInTooltips();

    CMainFrame& m_frame;
};
