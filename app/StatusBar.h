#pragma once
// The status bar: the vendor's link (310) and a separator on the left, the
// product pane (121) on the right, and the progress bar (324) placed by hand
// at x = 250, y = 3, height 17, leaving 310 pixels on its right.
#include <QStatusBar>

class QLabel;
class QProgressBar;

class CRibbonStatusBarCls : public QStatusBar {
    Q_OBJECT
  public:
    static constexpr int kProgressLeft = 250;
    static constexpr int kProgressTop = 3;
    static constexpr int kProgressHeight = 17;
    static constexpr int kProgressWidthLess = 560;

    explicit CRibbonStatusBarCls(QWidget* parent = nullptr);

    QProgressBar* ProgressBar() const { return m_progress; }
    QLabel* LinkElement() const { return m_link; }
    QLabel* ProductPane() const { return m_pane; }

  signals:
    void commandTriggered(int id);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceProgress();

    QLabel* m_link = nullptr;
    QLabel* m_pane = nullptr;
    QProgressBar* m_progress = nullptr;
};
