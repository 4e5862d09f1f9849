/*
 * Attaches the frame actions, the application menu and the drop handler to the main frame. Each of
 * them is parented to the frame, which owns them.
 */
#include "app/DesktopIntegration.h"

#include "app/ApplicationMenu.h"
#include "app/DropHandler.h"
#include "app/FrameActions.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"

#include <QToolButton>

namespace tallow {

void InstallDesktopIntegration(CMainFrame& frame) {
    auto* actions = new CFrameActions(frame);
    auto* menu = new CApplicationMenu(frame, *actions);
    // When the button is not a QToolButton the menu is never attached, but the actions' shortcuts
    // still work.
    if (auto* button = qobject_cast<QToolButton*>(frame.RibbonBar()->ApplicationButton())) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        button->setToolTip(QStringLiteral("Open, recent files, close"));
    }
    new CDropHandler(frame);
}

}  // namespace tallow
