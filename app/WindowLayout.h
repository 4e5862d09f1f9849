#pragma once
// The main window's layout as the user left it: geometry (and whether it
// was maximized), the sizes of the two panes, and the message list's column
// widths, kept in the profile. Saved by the confirmed close; restored when
// the window is first shown.
class CMainFrame;

namespace tallow::layout {

void Save(CMainFrame& frame);
// Applies what was saved and shows the frame. Without a saved layout the
// frame fills the screen, maximized. Returns whether a saved layout was used.
bool RestoreAndShow(CMainFrame& frame);
// Only the pane sizes and column widths (the frame is already shown).
void RestoreInner(CMainFrame& frame);

}  // namespace tallow::layout
