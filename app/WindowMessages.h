#pragma once
// Private messages through which workers and controls reach the main frame.
// Send them with CMainFrame::SendMessage: the handler always runs on the UI
// thread, and a worker waits until it has run.

namespace tallow::msg {

constexpr unsigned kWmUser = 1024;

constexpr unsigned WM_SHOW_MAILBOX_ITEMS = kWmUser + 150;    // 1174: wParam hit flags, lParam tree item
constexpr unsigned WM_SHOW_MESSAGE_PREVIEW = kWmUser + 151;  // 1175: wParam row index
constexpr unsigned WM_PROGRESS_RESET = kWmUser + 155;        // 1179: wParam min, lParam max (above 65,535: scaled)
constexpr unsigned WM_PROGRESS_STEP = kWmUser + 156;         // 1180: wParam position (> 0 only)
constexpr unsigned WM_LOG_APPEND = kWmUser + 157;            // 1181: wParam address of bytes, lParam count
constexpr unsigned WM_SELECT_OUTPUT_TAB = kWmUser + 179;     // 1203: wParam 0 "Log Viewer", 1 "File Viewer"
constexpr unsigned WM_SET_STATUS_TEXT = kWmUser + 181;       // 1205: lParam const QString*, the caption bar's text
constexpr unsigned WM_NAVIGATE_PREVIEW = kWmUser + 182;      // 1206: lParam const QString*, where the browser goes
constexpr unsigned WM_ADD_OUTPUT_LINE = kWmUser + 183;       // 1207: lParam const QString*, the line to append

// Hit-test flag of a click on a tree item's label (wParam of 1174).
constexpr unsigned TVHT_ONITEMLABEL = 4;

static_assert(WM_SHOW_MAILBOX_ITEMS == 1174 && WM_ADD_OUTPUT_LINE == 1207);

}  // namespace tallow::msg

// Command ids of the ribbon, status bar and frame.
namespace tallow::cmd {
constexpr int ID_LOOK_FIRST = 210;
constexpr int ID_LOOK_LAST = 218;
constexpr int ID_VIEW_CAPTION_BAR = 221;
constexpr int ID_STATUSBAR_LINK = 310;
constexpr int ID_STATUSBAR_PANE = 121;
constexpr int ID_OPEN = 313;
constexpr int ID_STOP = 314;
constexpr int ID_NOTHING = 315;
constexpr int ID_SNAPSHOT_LOAD = 317;
constexpr int ID_SNAPSHOT_SAVE = 318;
constexpr int ID_HELP = 319;
constexpr int ID_ABOUT = 320;
constexpr int ID_PROGRESS = 324;
constexpr int ID_UPGRADE = 332;
// Commands this viewer adds: exporting and printing messages.
constexpr int ID_EXPORT = 400;
constexpr int ID_PRINT = 401;
constexpr int ID_CUSTOMIZE = 126;
}  // namespace tallow::cmd
