/*
 * Reports refused non-UTF-8 names: one session output line each, then one info box listing them
 * all; an empty list does nothing.
 */
#include "app/NonUtf8Report.h"

#include "app/MainFrame.h"
#include "dialogs/NonUtf8Names.h"

namespace tallow {

void ReportNonUtf8Names(CMainFrame& frame, const QStringList& refused) {
    if (refused.isEmpty()) return;
    QStringList lines;
    for (const QString& name : refused) {
        lines << NonUtf8NameMessage(name);
        frame.Session().AddOutputLine(lines.back());
    }
    frame.InfoBox(lines.join(QLatin1Char('\n')));
}

}  // namespace tallow
