/*
 * Turns drops anywhere in the main window into openings. An application-wide event filter catches
 * drag and drop events for widgets of the frame's window. Drop sorts the dropped URLs into files,
 * folders and refusal lines. It then either opens the files directly or first searches the folders
 * on a session worker. Refusal lines are written after the opening, so the freshly emptied output
 * pane keeps them.
 */
#include "app/DropHandler.h"

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "dialogs/FolderSearch.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include <sys/stat.h>

#include <memory>

namespace {

enum class Kind { File, Folder, Missing };

Kind KindOf(const QString& path) {
    struct stat st {};
    // A path stat cannot read counts as missing; anything that is not a directory, not only a
    // regular file, counts as a file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return Kind::Missing;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

}  // namespace

CDropHandler::CDropHandler(CMainFrame& frame) : QObject(&frame), m_frame(frame) {
    setObjectName(QStringLiteral("DropHandler"));
    frame.setAcceptDrops(true);
    // Watched for the whole application: the preview browser takes drops
    // itself, and a drop anywhere in the window should open the files.
    qApp->installEventFilter(this);
}

bool CDropHandler::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for other top-level windows, such as the About box, pass through untouched.
    if (!widget || widget->window() != &m_frame) return false;
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        // Any list of addresses is taken, so that what cannot be opened is
        // refused with a line rather than silently.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
        // Returning true even without URLs keeps the widget under the cursor from handling the
        // drag itself.
        return true;
    }
    if (type == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop with no URLs is left to the widget it landed on.
        if (!drop->mimeData()->hasUrls()) return false;
        drop->acceptProposedAction();
        Drop(drop->mimeData()->urls());
        return true;
    }
    return false;
}

void CDropHandler::Drop(const QList<QUrl>& urls) {
    // By this point the drop has already been accepted; a busy frame simply opens nothing.
    if (m_frame.RefuseIfBusy()) return;
    QStringList files, folders, refusals;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            refusals << QStringLiteral("Dropped item is not a mailbox file or folder: ") + url.toDisplayString();
            continue;
        }
        const QString path = url.toLocalFile();
        switch (KindOf(path)) {
        case Kind::File: files << path; break;
        case Kind::Folder: folders << path; break;
        case Kind::Missing: refusals << QStringLiteral("Dropped file does not exist: ") + path; break;
        }
    }
    // Example: dropping a.mbox, folder D and a web address gives files [a.mbox], folders [D] and
    // one refusal, so D is searched before a.mbox opens.
    if (folders.isEmpty()) OpenFiles(files, refusals);
    else SearchFoldersThenOpen(folders, files, refusals);
}

void CDropHandler::AddOutputLine(const QString& line) { m_frame.Session().AddOutputLine(line); }

void CDropHandler::OpenFiles(const QStringList& files, const QStringList& refusals) {
    if (files.isEmpty()) {
        for (const QString& line : refusals) AddOutputLine(line);
        return;
    }
    m_frame.OpenMailboxesFromCommandLine(files);
    // Opening empties the output pane first; the refusals follow its lines.
    for (const QString& line : refusals) AddOutputLine(line);
}

void CDropHandler::SearchFoldersThenOpen(const QStringList& folders, const QStringList& files,
                                         const QStringList& refusals) {
    struct Search {
        std::vector<std::string> folders;
        QStringList found;
        bool stopped = false;
    };
    // Shared, so the worker and the completion both reach the same results whichever of them runs
    // last.
    auto search = std::make_shared<Search>();
    for (const QString& folder : folders) {
        // The folder names are converted here, before the worker starts.
        search->folders.push_back(QFile::encodeName(folder).toStdString());
        AddOutputLine(QStringLiteral("Searching dropped folder: ") + folder);
    }
    // Stop ends the search like any other operation.
    MailboxSession& session = m_frame.Session();
    session.StartWorker(
        session.Begin(),
        [search, &session] {
            auto keepGoing = [&] {
                // A zero running flag means Stop was pressed: the search ends and the result is
                // marked stopped.
                if (session.m_bProcessRunning.load() != 0) return true;
                search->stopped = true;
                return false;
            };
            for (const std::string& folder : search->folders)
                tallow::SearchFolder(folder, keepGoing, [&](std::string&& path) {
                    search->found << QFile::decodeName(QByteArray::fromStdString(path));
                });
            // A Stop the user gave after the last entry still counts.
            session.RunOnUiThread([&] {
                if (session.m_bProcessRunning.load() == 0) search->stopped = true;
            });
        },
        [this, search, files, refusals] {
            // A stopped search opens nothing, not even the files dropped alongside the folders,
            // and writes none of the refusals.
            if (search->stopped) {
                AddOutputLine(QStringLiteral("Search of the dropped folder was stopped."));
                return;
            }
            // With nothing found and no dropped files, OpenFiles then only writes the refusals.
            if (search->found.isEmpty() && files.isEmpty())
                AddOutputLine(QStringLiteral("No files were found in the dropped folder."));
            OpenFiles(files + search->found, refusals);
        });
}
