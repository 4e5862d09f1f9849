#pragma once
// The left pane's content: the mailbox tree inset by one pixel inside a
// one-pixel frame. Creating it wires the tree to the frame (label clicks
// become message 1174) and stores the pane in the frame's m_pFileView.

#include <QWidget>

class CXHtmlTree;

class CFileView : public QWidget {
    Q_OBJECT
  public:
    // The tree's notifications go where its SetNotificationTarget says.
    explicit CFileView(QWidget* parent = nullptr);

    CXHtmlTree* GetTree() const { return m_pTree; }

    static constexpr int kTreeId = 328;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    CXHtmlTree* m_pTree = nullptr;
};
