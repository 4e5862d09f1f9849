/*
 * Builds the ribbon: an application button, one category tab and a row of panels whose buttons
 * emit commandTriggered with their command id. MakePanel records each button, caption and panel
 * name in member tables that SetCompact and SetCommandEnabled use later. SetCompact moves the
 * application button beside the panels and hides the tab and captions; SetLook restyles everything
 * through a style sheet that selects on the object names set here.
 */
#include "app/RibbonBar.h"

#include "app/WindowMessages.h"
#include "resources/ResourceImages.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tallow;

CRibbonBar::CRibbonBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground);

    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_appButton->setIcon(QIcon(res::ApplicationButtonImage()));
    m_appButton->setIconSize(QSize(res::kAppButtonSize, res::kAppButtonSize));
    m_appButton->setFixedSize(res::kAppButtonSize + 4, res::kAppButtonSize + 4);
    m_appButton->setAutoRaise(true);
    m_appButton->setShortcut(QKeySequence(QStringLiteral("Alt+F")));  // key tip F, no caption

    m_categories = new QTabBar(this);
    m_categories->setObjectName(QStringLiteral("RibbonCategories"));
    m_categories->addTab(QStringLiteral("MBOX File Viewer"));
    m_categories->setDrawBase(false);
    m_categories->setExpanding(false);

    auto* panels = new QFrame(this);
    m_panels = panels;
    panels->setObjectName(QStringLiteral("RibbonPanels"));
    auto* panelLayout = new QHBoxLayout(panels);
    panelLayout->setContentsMargins(4, 3, 4, 2);
    panelLayout->setSpacing(4);
    // The last number of each entry is the image index passed to res::RibbonIcon.
    panelLayout->addWidget(
        MakePanel(QStringLiteral("MBOX File Viewer"),
                  {{cmd::ID_OPEN, "Open", "Open Mbox file", 0},
                   {cmd::ID_STOP, "Stop", "Stop running process", 1},
                   {cmd::ID_SNAPSHOT_SAVE, "Save Snapshot", "Save the loaded mailboxes to a snapshot file", 2},
                   {cmd::ID_SNAPSHOT_LOAD, "Load Snapshot", "Load mailboxes from a snapshot file", 3}}));
    panelLayout->addWidget(
        MakePanel(QStringLiteral("Messages"),
                  {{cmd::ID_EXPORT, "Export", "Export the selected messages (eml, mbox, CSV, PDF)", 11},
                   {cmd::ID_PRINT, "Print", "Print the shown message", 12}}));
    panelLayout->addWidget(
        MakePanel(QStringLiteral("About MBOX File Viewer"), {{cmd::ID_HELP, "Help", "Help for MBOX File Viewer", 8},
                                                             {cmd::ID_ABOUT, "About", "About MBOX File Viewer", 9},
                                                             {cmd::ID_UPGRADE, "Upgrade", "Upgrade Software", 10}}));
    panelLayout->addStretch(1);

    // Row 0 holds the application button and the category tab; row 1 holds the panels across all
    // three columns. Column 2 takes the spare width.
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(2, 2, 2, 0);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(0);
    m_grid->addWidget(m_appButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_categories, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    m_grid->addWidget(panels, 1, 0, 1, 3);
    m_grid->setColumnStretch(2, 1);
}

void CRibbonBar::SetCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    // Both widgets are taken out of the grid before being added back in their new cells.
    m_grid->removeWidget(m_appButton);
    m_grid->removeWidget(m_panels);
    // Compact mode puts the application button in row 1 next to the panels, leaving row 0 to the
    // hidden tab.
    if (compact) {
        m_grid->addWidget(m_appButton, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_panels, 1, 1, 1, 2);
    } else {
        m_grid->addWidget(m_appButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_panels, 1, 0, 1, 3);
    }
    m_categories->setVisible(!compact);
    for (QLabel* caption : m_captions) caption->setVisible(!compact);
    // Compact icons are three quarters of the large size, in integer math; e.g. a size of 32 would
    // become 24.
    const int icon = compact ? tallow::res::kLargeSize * 3 / 4 : tallow::res::kLargeSize;
    for (QToolButton* button : m_buttons) {
        button->setIconSize(QSize(icon, icon));
        button->setMinimumSize(0, 0);
        // The minimum is taken again from the sizeHint for the new icon size, at least 52 wide, as
        // at creation.
        button->setMinimumSize(button->sizeHint().expandedTo(QSize(52, 0)));
    }
}

QWidget* CRibbonBar::MakePanel(const QString& name, std::initializer_list<ButtonInfo> buttons) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("RibbonPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 2, 4, 1);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    for (const ButtonInfo& info : buttons) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("RibbonButton%1").arg(info.id));
        button->setText(QString::fromUtf8(info.label));
        button->setToolTip(QString::fromUtf8(info.tooltip));
        button->setIcon(res::RibbonIcon(info.image));
        button->setIconSize(QSize(res::kLargeSize, res::kLargeSize));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumSize(button->sizeHint().expandedTo(QSize(52, 0)));  // labels never elide
        const int id = info.id;
        // The id is copied into a local so the lambda keeps an int rather than a reference into
        // the initializer list.
        connect(button, &QToolButton::clicked, this, [this, id] { emit commandTriggered(id); });
        row->addWidget(button);
        // Buttons are found by command id; m_order keeps the order in which they were made.
        m_buttons.insert(id, button);
        m_panelOfButton.insert(id, name);
        m_order << id;
    }
    column->addLayout(row);
    auto* caption = new QLabel(name, panel);
    caption->setObjectName(QStringLiteral("RibbonPanelCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    m_captions << caption;
    m_panelNames << name;
    return panel;
}

QAbstractButton* CRibbonBar::ApplicationButton() const { return m_appButton; }

void CRibbonBar::SetCommandEnabled(int id, bool enabled) {
    // An id with no button does nothing.
    if (QToolButton* button = Button(id)) button->setEnabled(enabled);
}

void CRibbonBar::SetLook(int lookId) {
    // 215-218 are the 2007 styles blue, black, silver and aqua; the older
    // looks get a plain flat ribbon.
    QString top = QStringLiteral("#dbe8f7"), bottom = QStringLiteral("#c4d8f0"), border = QStringLiteral("#8db2e3"),
            text = QStringLiteral("#15428b");
    switch (lookId) {
    case 215:
        top = "#e3eefb";
        bottom = "#c7dbf5";
        border = "#8db2e3";
        text = "#15428b";
        break;
    case 216:
        top = "#f0f0f0";
        bottom = "#cfcfcf";
        border = "#6f6f6f";
        text = "#202020";
        break;
    case 217:
        top = "#f4f5f8";
        bottom = "#dcdfe6";
        border = "#a4abb8";
        text = "#3a3f4a";
        break;
    case 218:
        top = "#e8f4fb";
        bottom = "#c9e3f3";
        border = "#7fb4d8";
        text = "#10466f";
        break;
    default:
        // Looks above 218 keep the initial blue colours; only those below 215 get the flat grey.
        if (lookId < 215) {
            top = "#f3f3f3";
            bottom = "#e6e6e6";
            border = "#a0a0a0";
            text = "#000000";
        }
        break;
    }
    // %1 to %4 are top, bottom, border and text colour; each selector matches an object name given
    // in the constructor or MakePanel.
    setStyleSheet(
        QStringLiteral("#Ribbon { background: %1; }"
                       "#RibbonPanels { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                       "  border-top: 1px solid %3; border-bottom: 1px solid %3; }"
                       "#RibbonPanel { border: 1px solid %3; border-radius: 3px; background: transparent; }"
                       "#RibbonPanelCaption { color: %4; padding: 0px 2px 1px 2px; }"
                       "#RibbonPanel QToolButton { color: %4; padding: 2px 4px; }")
            .arg(top, bottom, border, text));
}
