#include "views/CentralView.h"

#include "app/MainFrame.h"
#include "views/MessageList.h"

#include <QResizeEvent>

CTallowFenwickProjView::CTallowFenwickProjView(CMainFrame* pFrame, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CentralView"));
    m_pList = new CTallowmereTopListCtrl(this);
    m_pList->setGeometry(rect());
    if (pFrame) pFrame->m_pView = this;
}

void CTallowFenwickProjView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pList->setGeometry(0, 0, event->size().width(), event->size().height());
    m_pList->viewport()->update();
}
