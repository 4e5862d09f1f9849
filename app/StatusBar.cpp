/*
 * Builds the status bar's labels and a progress bar that no layout manages. The link label reports
 * clicks through commandTriggered with the link's command id. The progress bar is created hidden
 * and is placed by PlaceProgress, after construction and again after every resize.
 */
#include "app/StatusBar.h"

#include "app/WindowMessages.h"
#include "resources/ProductInfo.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

CRibbonStatusBarCls::CRibbonStatusBarCls(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    // 3 + 17 + 4 gives a minimum height of 24 pixels, so the hand-placed bar fits with 4 pixels to
    // spare below it.
    setMinimumHeight(kProgressTop + kProgressHeight + 4);

    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("StatusBarLink"));
    m_link->setAccessibleName(QStringLiteral("Tallow MBOX File Viewer"));
    m_link->setText(QStringLiteral("<a href=\"site\">%1</a>").arg(tallow::product::kWebSiteName));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // 250 - 16 = 234 pixels at most, so the link ends before the progress bar starts at x = 250.
    m_link->setMaximumWidth(kProgressLeft - 16);
    connect(m_link, &QLabel::linkActivated, this, [this] { emit commandTriggered(tallow::cmd::ID_STATUSBAR_LINK); });
    addWidget(m_link);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    addWidget(separator);

    m_pane = new QLabel(tallow::product::kCaption, this);
    m_pane->setObjectName(QStringLiteral("StatusBarPane"));
    addPermanentWidget(m_pane);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1000);
    // The bar is never added with addWidget, so the status bar's layout leaves it alone and only
    // PlaceProgress moves it.
    m_progress->hide();
    PlaceProgress();
}

void CRibbonStatusBarCls::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    PlaceProgress();
}

void CRibbonStatusBarCls::PlaceProgress() {
    // The width is the bar's width minus 560, clamped at 0. For example, an 800-pixel bar gives
    // 240 pixels, from x = 250 to x = 490.
    m_progress->setGeometry(kProgressLeft, kProgressTop, qMax(0, width() - kProgressWidthLess), kProgressHeight);
    // The bar is raised above the layout-managed widgets it overlaps.
    m_progress->raise();
}
