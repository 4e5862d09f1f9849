/*
 * Builds the bottom pane: a tab widget with its tabs at the bottom, holding the log list and the
 * header viewer, both children of the tabs and given the system GUI font, with the log shown
 * first. AppendLine always adds at the end by passing the current count as the insert position.
 * SetActiveTab accepts only the two known indices.
 */
#include "views/OutputWnd.h"

#include "resources/ResourceImages.h"
#include "views/HeaderViewer.h"
#include "views/OutputList.h"

#include <QFontDatabase>
#include <QTabWidget>
#include <QVBoxLayout>

COutputWnd::COutputWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutputWnd"));
    const QFont guiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);

    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("OutputTabs"));
    m_pTabs->setTabPosition(QTabWidget::South);
    m_pTabs->setDocumentMode(true);  // flat
    m_pTabs->setTabsClosable(false);

    m_pHeaderViewer = new CTallowStaticViewer(m_pTabs);
    m_pHeaderViewer->setWindowTitle(QStringLiteral("Preview"));
    m_pHeaderViewer->setFont(guiFont);

    m_pOutputList = new CTallowListCtrl(m_pTabs);
    m_pOutputList->setFont(guiFont);

    // The order of addTab fixes the indices: the log becomes 0 (kLogTab) and the file viewer 1
    // (kFileTab), which SetActiveTab and ActiveTab rely on.
    m_pTabs->addTab(m_pOutputList, tallow::res::SmallImage(tallow::res::kTabLogImage), QStringLiteral("Log Viewer"));
    m_pTabs->addTab(m_pHeaderViewer, tallow::res::SmallImage(tallow::res::kTabFileImage),
                    QStringLiteral("File Viewer"));
    m_pTabs->setCurrentIndex(kLogTab);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabs);
}

// The row count as the position means the line goes after the last row.
void COutputWnd::AppendLine(const QString& text) { m_pOutputList->InsertItem(m_pOutputList->GetItemCount(), text); }

void COutputWnd::SetActiveTab(int index) {
    // Any other index, such as -1, leaves the current tab unchanged.
    if (index == kLogTab || index == kFileTab) m_pTabs->setCurrentIndex(index);
}

int COutputWnd::ActiveTab() const { return m_pTabs->currentIndex(); }

void COutputWnd::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // After the base handling, the header viewer is asked to repaint each time the pane moves.
    m_pHeaderViewer->update();
}
