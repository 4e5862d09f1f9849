/*
 * Sorts paths into kept and refused by MayNameANonUtf8File, and reports each refused name as an
 * output line plus one summary info box.
 */
#include "app/NonUtf8Names.h"

#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "host/PathNames.h"

namespace tallow {

QString NonUtf8NameMessage(const QString& shownName) {
    return QStringLiteral("The file name \"%1\" is not valid UTF-8; the file was not opened.").arg(shownName);
}

QStringList WithoutNonUtf8Names(const QStringList& paths, QStringList& refused) {
    QStringList kept;
    // Each path lands in exactly one list; `refused` is appended to, not cleared, so names already
    // in it stay.
    for (const QString& path : paths) (MayNameANonUtf8File(path.toStdU16String()) ? refused : kept) << path;
    return kept;
}

void ReportNonUtf8Names(CMainFrame& frame, const QStringList& refused) {
    if (refused.isEmpty()) return;
    QStringList lines;
    for (const QString& name : refused) {
        lines << NonUtf8NameMessage(name);
        // The line travels to the frame in m_strOutputLine, so it is set anew before each
        // WM_ADD_OUTPUT_LINE.
        frame.m_strOutputLine = lines.back();
        frame.SendMessage(msg::WM_ADD_OUTPUT_LINE);
    }
    frame.InfoBox(lines.join(QLatin1Char('\n')));
}

}  // namespace tallow
