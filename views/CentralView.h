#pragma once
// The central view between the panes: it holds only the message list, which
// covers it whole. Creating it stores the view in the frame's m_pView.
#include <QWidget>

class CMainFrame;
class CTallowmereTopListCtrl;

class CTallowFenwickProjView : public QWidget {
    Q_OBJECT
public:
    // pFrame may be null (tests).
    explicit CTallowFenwickProjView(CMainFrame* pFrame, QWidget* parent = nullptr);

    CTallowmereTopListCtrl* GetListCtrl() const { return m_pList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTallowmereTopListCtrl* m_pList = nullptr;
};
