#pragma once
// Telling the user which names were refused for not being valid UTF-8.
#include <QStringList>

class CMainFrame;

namespace tallow {

// One output-pane line per refused name and one message box naming them all.
void ReportNonUtf8Names(CMainFrame& frame, const QStringList& refused);

}  // namespace tallow
