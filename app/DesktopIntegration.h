#pragma once
// What makes the main window behave like a desktop application: keyboard
// shortcuts, the application menu with the recent files, and dropping files
// and folders on the window.
class CMainFrame;

namespace tallow {

void InstallDesktopIntegration(CMainFrame& frame);

}  // namespace tallow
