#pragma once
// The bottom pane's content: a tab control with "Log Viewer" (the output
// list) and "File Viewer" (the header viewer with the preview browser).
// Creating it stores the pane in the frame's m_pOutputWnd.
#include <QWidget>

class QTabWidget;
class CTallowListCtrl;
class CTallowStaticViewer;

class COutputWnd : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kTabControlId = 321;
    static constexpr int kLogTab = 0;
    static constexpr int kFileTab = 1;

    explicit COutputWnd(QWidget* parent = nullptr);

    QTabWidget* TabControl() const { return m_pTabs; }
    CTallowListCtrl* GetOutputList() const { return m_pOutputList; }
    CTallowStaticViewer* GetHeaderViewer() const { return m_pHeaderViewer; }

    // Appends one line after the last row (no scrolling, no selection).
    void AppendLine(const QString& text);
    // 0 "Log Viewer", 1 "File Viewer"; other values are ignored.
    void SetActiveTab(int index);
    int ActiveTab() const;

  protected:
    void moveEvent(QMoveEvent* event) override;

  private:
    QTabWidget* m_pTabs = nullptr;
    CTallowStaticViewer* m_pHeaderViewer = nullptr;
    CTallowListCtrl* m_pOutputList = nullptr;
};
