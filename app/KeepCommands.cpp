/*
 * Implements the commands behind the attachment strip, message list and mailbox menus: opening and
 * saving attachments, exporting messages as .eml, mbox, CSV or PDF, and printing the shown
 * message. Each command runs on the UI thread, picks a MessageSet (the shown message, the selected
 * rows or a whole mailbox), asks for a target with a dialog, and passes a lambda to StartJob.
 * StartJob sets up the busy state, the bar and the first output line, then runs the lambda on the
 * session's worker. The worker tests Job::Running between messages so Stop takes effect, and uses
 * RunOnUiThread for questions and desktop calls. Single-file exports write through ReplacingFile,
 * so a target is replaced only by complete output.
 */
#include "app/KeepCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/PdfJoin.h"
#include "app/PrintJobs.h"
#include "app/WindowMessages.h"
#include "dialogs/UiPrompts.h"
#include "export/AttachmentExport.h"
#include "export/CsvWriter.h"
#include "export/MboxrdWriter.h"
#include "export/MessageExport.h"
#include "export/OrderedAttachments.h"
#include "export/OutputFile.h"
#include "export/SafeFileName.h"
#include "host/WorkFolder.h"
#include "presentation/MessageRow.h"
#include "scan/PathText.h"
#include "text/TextCodec.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"

namespace tallow::keep {
namespace {

using exporting::MessageAttachment;

// Reinterprets the UTF-16 code units as QChar with an explicit length, so no terminator is needed
// and embedded zeros are kept.
QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Gives UTF-8 bytes for the POSIX calls and exporting functions, which take std::string paths.
std::string Utf8(const QString& s) { return s.toStdString(); }

// The messages a command works on: a mailbox of the frame and indexes in it.
struct MessageSet {
    // Null means no open mailbox applies; callers test this and items.empty() separately, because
    // a set can have an entry and no items.
    const MailboxEntry* entry = nullptr;
    // Message indexes into entry->pFile, in the order the command should process them.
    std::vector<uint64_t> items;
};

// Finds the session entry that owns this file. It returns null when no entry owns it or when the
// file is not open, so every non-null result refers to an open file.
const MailboxEntry* EntryOf(CMainFrame& frame, const MailboxFile* file) {
    if (!file) return nullptr;
    for (const MailboxEntry& entry : frame.Session().m_mailboxes)
        if (entry.pFile.get() == file) return entry.pFile->IsOpen() ? &entry : nullptr;
    return nullptr;
}

// The previewed message counts only while the header viewer is not the full pane; otherwise the
// set keeps its entry but has no items.
MessageSet ShownMessage(CMainFrame& frame) {
    MessageSet set;
    set.entry = EntryOf(frame, frame.Session().m_pPreviewedMailbox);
    if (set.entry && frame.m_pHeaderViewer && !frame.m_pHeaderViewer->IsFullPane())
        set.items.push_back(frame.Session().m_nPreviewedMessage);
    return set;
}

// Each entry comes from GetItemData of a selected row, which is the message index in that mailbox.
MessageSet SelectedMessages(CMainFrame& frame) {
    MessageSet set;
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    if (list && list->Model()->ShowsResults()) {
        // Search results mix mailboxes: the set is the current row's
        // mailbox and the selected rows of that mailbox.
        const int mailbox = list->Model()->ResultMailbox(list->SelectedRow());
        // ResultMailbox can return a negative value or one past the list, for example when there
        // is no selected row; either case gives an empty set.
        if (mailbox < 0 || static_cast<size_t>(mailbox) >= frame.Session().m_mailboxes.size()) return set;
        set.entry = EntryOf(frame, frame.Session().m_mailboxes[static_cast<size_t>(mailbox)].pFile.get());
        if (!set.entry) return set;
        for (int row : list->SelectedRows())
            if (list->Model()->ResultMailbox(row) == mailbox) set.items.push_back(list->GetItemData(row));
        return set;
    }
    // Outside search results, every selected row belongs to the current mailbox.
    set.entry = EntryOf(frame, frame.Session().m_pCurrentMailbox);
    if (!set.entry || !list) return set;
    for (int row : list->SelectedRows()) set.items.push_back(list->GetItemData(row));
    return set;
}

// mailboxNumber is 1-based: 1 selects m_mailboxes[0], and 0 or any number past the count gives an
// empty set.
MessageSet WholeMailbox(CMainFrame& frame, int mailboxNumber) {
    MessageSet set;
    if (mailboxNumber < 1 || static_cast<size_t>(mailboxNumber) > frame.Session().m_mailboxes.size()) return set;
    const MailboxEntry& entry = frame.Session().m_mailboxes[static_cast<size_t>(mailboxNumber - 1)];
    if (!entry.pFile || !entry.pFile->IsOpen()) return set;
    set.entry = &entry;
    // Lists every index from 0 to count-1, so the set covers the whole file without the message
    // list being built.
    const uint64_t count = MessageCount(entry.pFile->m_offsets);
    for (uint64_t i = 0; i < count; ++i) set.items.push_back(i);
    return set;
}

void AddOutputLine(CMainFrame& frame, const QString& line) { frame.Session().AddOutputLine(line); }

// What a worker of this file may do: test Stop, move the bar, write lines.
class Job {
  public:
    // m_total is kept so that Progress can always let the final step through.
    Job(CMainFrame& frame, size_t total) : m_frame(frame), m_total(total) {}

    // Only the value 1 means running; any other value counts as stopped.
    bool Running() const { return m_frame.Session().m_bProcessRunning.load() == 1; }
    void Output(const QString& line) { AddOutputLine(m_frame, line); }

    // The bar moves at most every 100 ms: each move is a round trip to the UI thread.
    void Progress(size_t done) {
        const auto now = std::chrono::steady_clock::now();
        // Example: with m_total 10, a call with done 4 that comes 40 ms after the last move is
        // dropped, but done 10 always moves the bar. m_lastProgress starts at the clock's epoch,
        // so the first call always moves it.
        if (done < m_total && now - m_lastProgress < std::chrono::milliseconds(100)) return;
        m_lastProgress = now;
        m_frame.Session().StepProgress(static_cast<qint64>(done));
    }

    CMainFrame& Frame() { return m_frame; }

  private:
    CMainFrame& m_frame;
    size_t m_total;
    std::chrono::steady_clock::time_point m_lastProgress{};
};

// Starts body(job) on a worker with the busy state, the bar and Stop.
// showOutput brings the Log Viewer tab to the front (bulk work); a job on the
// shown message leaves the File Viewer tab where it is.
void StartJob(CMainFrame& frame, size_t total, const QString& firstLine, std::function<void(Job&)> body,
              bool showOutput = true) {
    // The busy state is taken before any UI change and moved into StartWorker together with the
    // body, so the busy state covers the worker's run.
    MailboxSession::BusyGuard busy = frame.Session().Begin();
    frame.Session().ShowProgress(true);
    // The range is at least 1, so an empty set still gets a valid bar.
    frame.Session().ResetProgress(0, static_cast<qint64>(std::max<size_t>(total, 1)));
    if (showOutput) frame.Session().SelectOutputTab(0);
    frame.Session().AddOutputLine(firstLine);
    // frame is captured by reference, so the frame must outlive the worker.
    frame.Session().StartWorker(std::move(busy), [&frame, total, body = std::move(body)] {
        Job job(frame, total);
        try {
            body(job);
        } catch (const std::bad_alloc&) {
            job.Output(QStringLiteral("Not enough memory for a message; the rest was not done."));
        }
        // Runs whether the body returned normally or hit bad_alloc, so the bar never stays visible
        // after a job.
        frame.Session().ShowProgress(false);
    });
}

// Decided when the summary is written: a job that ran to its end while Running was still true gets
// no suffix.
QString StoppedOrDone(Job& job, const QString& done) {
    return job.Running() ? done : done + QStringLiteral(" (stopped)");
}

// ---- attachments ----

// Types a double click should not run without asking: by the declared
// type or by the name.
bool LooksRunnable(const QString& name, const std::string& declaredType) {
    // Three tests in turn: an exact, case-sensitive match of the declared MIME type; the
    // lowercased suffix against the list; and Qt's type guessed from the name inheriting one of
    // four program types.
    static const QStringList kTypes = {"application/x-sh",
                                       "application/x-shellscript",
                                       "application/x-executable",
                                       "application/x-msdownload",
                                       "application/x-msdos-program",
                                       "application/x-dosexec",
                                       "application/vnd.microsoft.portable-executable",
                                       "application/java-archive",
                                       "application/x-java-archive",
                                       "application/x-python",
                                       "text/x-python",
                                       "application/x-perl",
                                       "text/x-perl",
                                       "application/x-desktop",
                                       "application/x-msi",
                                       "application/x-bat",
                                       "text/x-shellscript",
                                       "text/x-sh",
                                       "application/javascript",
                                       "text/javascript"};
    if (kTypes.contains(QString::fromStdString(declaredType))) return true;
    static const QStringList kExtensions = {"exe", "com", "bat", "cmd",     "msi",      "scr", "pif",    "vbs", "js",
                                            "jse", "wsf", "ps1", "sh",      "bash",     "zsh", "csh",    "py",  "pl",
                                            "rb",  "php", "jar", "desktop", "appimage", "run", "bin",    "deb", "rpm",
                                            "apk", "lnk", "reg", "hta",     "cpl",      "elf", "x86_64", "out"};
    // suffix() is the text after the last dot, so "notes.txt.sh" gives "sh", and a name without a
    // dot gives an empty suffix that no entry matches.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (kExtensions.contains(suffix)) return true;
    // MatchExtension judges by the name only and never reads file content; the database is static
    // so it is built once.
    static QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.inherits(QStringLiteral("application/x-executable")) ||
           type.inherits(QStringLiteral("application/x-shellscript")) ||
           type.inherits(QStringLiteral("application/x-desktop")) ||
           type.inherits(QStringLiteral("application/x-msdownload"));
}

// The private folder for attachments opened with the desktop: inside the
// work folder, readable by this user only, removed with the work folder.
QString OpenedAttachmentsFolder(const MailboxSession& session) {
    // Without a work folder there is nowhere to put the file, and the caller reports that.
    const QString work = session.GetTempWorkFolder();
    if (work.isEmpty()) return {};
    const QString folder = QDir(work).filePath(QString::fromUtf8(kOpenedAttachmentsFolderName));
    const std::string bytes = Utf8(folder);
    // Creates the folder with mode 0700; a folder that already exists is accepted and checked on
    // the next line.
    if (::mkdir(bytes.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place fails S_ISDIR. A
    // folder owned by another user is refused as well.
    if (::lstat(bytes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    ::chmod(bytes.c_str(), 0700);
    // chmod then resets the mode to 0700 in case an existing folder had wider permissions.
    return folder;
}

// A single replaceable function for handing a file to the desktop; the default opens it as a local
// file URL with QDesktopServices.
std::function<bool(const QString&)>& DesktopOpener() {
    static std::function<bool(const QString&)> opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

}  // namespace

// Passing an empty function restores the QDesktopServices default instead of leaving the opener
// empty.
void SetDesktopOpenerForTests(std::function<bool(const QString&)> opener) {
    DesktopOpener() = opener ? std::move(opener)
                             : [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

namespace {

// The strip item's attachment of the shown message, read on the job's worker.
const MessageAttachment* ReadStripAttachment(Job& job, const MessageSet& shown, int item,
                                             std::vector<MessageAttachment>& attachments) {
    // The attachments are read again on the worker from the message's index. The returned pointer
    // points into `attachments`, so the caller must keep that vector alive while it uses the
    // pointer.
    attachments = exporting::ReadMessageAttachments(*shown.entry, shown.items.front());
    const MessageAttachment* attachment = exporting::AttachmentAtStripItem(attachments, static_cast<size_t>(item));
    // The strip can be out of date with the message, so a missing item is reported and not treated
    // as an error.
    if (!attachment) job.Output(QStringLiteral("The attachment is no longer in the message."));
    return attachment;
}

// An index outside the strip's names gives an empty string, which callers take as nothing to do.
QString StripItemText(CMainFrame& frame, int item) {
    const QStringList names = frame.m_pHeaderViewer->AttachmentNames();
    return item >= 0 && item < names.size() ? names[item] : QString();
}

}  // namespace

void OpenAttachment(CMainFrame& frame, int item) {
    if (frame.RefuseIfBusy()) return;
    const MessageSet shown = ShownMessage(frame);
    const QString itemText = StripItemText(frame, item);
    // The shown message is fixed here, on the UI thread, and copied into the job; a later change
    // of preview does not affect a job that has already started.
    if (!shown.entry || shown.items.empty() || itemText.isEmpty()) return;
    // The folder is made before the job starts, so a failure shows a dialog instead of an output
    // line.
    const QString folder = OpenedAttachmentsFolder(frame.Session());
    if (folder.isEmpty()) {
        frame.InfoBox(QStringLiteral("The work folder for opened attachments could not be created."));
        return;
    }
    // One step and showOutput false: a command on the shown message leaves the current tab in
    // front.
    StartJob(
        frame, 1, QStringLiteral("Opening attachment %1").arg(itemText),
        [shown, item, folder](Job& job) {
            std::vector<MessageAttachment> attachments;
            const MessageAttachment* attachment = ReadStripAttachment(job, shown, item, attachments);
            if (!attachment) return;
            CMainFrame& frame = job.Frame();
            const QString name = Q(attachment->name);
            // A possibly runnable attachment needs a Yes before anything is written to disk; a No
            // ends the job with no file and no output line.
            if (LooksRunnable(name, attachment->contentType)) {
                bool open = false;
                // `open` is read on the next line, so the question must have been answered by the
                // time RunOnUiThread returns.
                frame.RunOnUiThread([&] {
                    open = ui::AskYesNo(
                        &frame, QStringLiteral("\"%1\" may be a program or a script. Open it anyway?").arg(name),
                        ui::Icon::Warning);
                });
                if (!open) return;
            }
            // SaveAttachment picks the file name inside the private folder; an empty saved.file
            // means failure, and saved.error explains it.
            const exporting::SavedAttachment saved = exporting::SaveAttachment(*attachment, Utf8(folder));
            if (saved.file.empty()) {
                job.Output(
                    QStringLiteral("\"%1\" could not be written: %2").arg(name, QString::fromStdString(saved.error)));
                return;
            }
            ::chmod(saved.file.c_str(), 0600);
            const QString path = QString::fromStdString(saved.file);
            // Both the desktop open and the failure dialog run on the UI thread.
            frame.RunOnUiThread([&] {
                if (!DesktopOpener()(path))
                    frame.InfoBox(QStringLiteral("No application could open \"%1\".").arg(name));
            });
        },
        false);
}

void SaveAttachmentAs(CMainFrame& frame, int item) {
    if (frame.RefuseIfBusy()) return;
    const MessageSet shown = ShownMessage(frame);
    const QString itemText = StripItemText(frame, item);
    if (!shown.entry || shown.items.empty() || itemText.isEmpty()) return;
    // The suggested name is the strip text passed through SafeFileName.
    const QString suggested = QString::fromStdString(exporting::SafeFileName(itemText.toStdU16String()));
    const QString path = ui::FileDialogs().SaveFile(&frame, QStringLiteral("Save Attachment As"), suggested,
                                                    QStringLiteral("All files (*)"));
    if (path.isEmpty()) return;
    // Resolved paths are compared, so a link to an open mailbox or another spelling of its path is
    // also refused.
    for (const MailboxEntry& entry : frame.Session().m_mailboxes) {
        if (QFileInfo(path).canonicalFilePath() == QFileInfo(Q(entry.strPath)).canonicalFilePath()) {
            frame.InfoBox(QStringLiteral("\"%1\" is an open mailbox; mailboxes are only ever read.").arg(path));
            return;
        }
    }
    StartJob(
        frame, 1, QStringLiteral("Saving attachment %1 as %2").arg(itemText, path),
        [shown, item, path](Job& job) {
            std::vector<MessageAttachment> attachments;
            const MessageAttachment* attachment = ReadStripAttachment(job, shown, item, attachments);
            if (!attachment) return;
            std::string error;
            // WriteAttachmentTo writes the bytes to the exact path the user chose.
            if (!exporting::WriteAttachmentTo(*attachment, Utf8(path), error)) {
                job.Output(QStringLiteral("\"%1\" could not be written: %2").arg(path, QString::fromStdString(error)));
                return;
            }
            job.Output(QStringLiteral("Attachment saved as %1").arg(path));
        },
        false);
}

namespace {

// Shared by the shown-message, selection and whole-mailbox commands; the bar has one step per
// message, not per attachment.
void SaveAttachmentsOf(CMainFrame& frame, MessageSet set) {
    if (frame.RefuseIfBusy()) return;
    if (!set.entry || set.items.empty()) {
        frame.InfoBox(QStringLiteral("No message is selected."));
        return;
    }
    const QString folder =
        ui::Folders().BrowseFolder(&frame, QStringLiteral("Save Attachments Into"), QDir::homePath());
    if (folder.isEmpty()) return;
    const QString mailbox = Q(set.entry->strPath);
    StartJob(
        frame, set.items.size(), QStringLiteral("Saving attachments of %1 into %2").arg(mailbox, folder),
        [set, folder](Job& job) {
            std::string error;
            // The chosen folder is created on the worker if it does not exist; if that fails,
            // nothing is saved.
            if (!exporting::MakeFolders(folder.toStdString(), error)) {
                job.Output(QStringLiteral("%1 could not be created: %2").arg(folder, QString::fromStdString(error)));
                return;
            }
            size_t files = 0, failures = 0, done = 0;
            // Read and decoded on every core, written here in order.
            const std::string target = folder.toStdString();
            // One TakenNames object is passed to every SaveAttachment call in this run, so names
            // given to earlier messages are known when later ones are saved.
            exporting::TakenNames taken;
            // The callback gets messages in set order and returns false to end the reading early;
            // it checks Running both first and last.
            exporting::ReadAttachmentsInOrder(*set.entry, set.items, 0, [&](exporting::MessageAttachments& m) {
                if (!job.Running()) return false;
                // A message too large to read counts as one failure, and its attachments, if any,
                // are still saved.
                if (m.outOfMemory) {
                    job.Output(QStringLiteral("Message %1 is too large to read its attachments.").arg(m.item));
                    ++failures;
                }
                for (const MessageAttachment& attachment : m.attachments) {
                    const exporting::SavedAttachment a = exporting::SaveAttachment(attachment, target, &taken);
                    if (a.file.empty()) {
                        ++failures;
                        job.Output(QStringLiteral("Message %1: \"%2\" was not saved: %3")
                                       .arg(m.item)
                                       .arg(Q(a.name), QString::fromStdString(a.error)));
                    } else {
                        ++files;
                    }
                }
                // Progress counts messages, including ones whose attachments failed.
                job.Progress(++done);
                return job.Running();
            });
            // Example summary: "12 attachments saved into /x, 2 not saved"; the failure part is
            // added only when failures is non-zero.
            job.Output(
                StoppedOrDone(job, QStringLiteral("%1 attachments saved into %2%3")
                                       .arg(files)
                                       .arg(folder)
                                       .arg(failures ? QStringLiteral(", %1 not saved").arg(failures) : QString())));
        });
}

// ---- export ----

bool IsOpenMailbox(CMainFrame& frame, const QString& path) {
    // A path that does not exist yet is compared only by absolute path. The canonical comparison,
    // which resolves links, is used only when the path exists, since canonicalFilePath is empty
    // otherwise.
    const QString target = QFileInfo(path).absoluteFilePath();
    for (const MailboxEntry& entry : frame.Session().m_mailboxes) {
        const QFileInfo mailbox(Q(entry.strPath));
        if (target == mailbox.absoluteFilePath() ||
            (QFileInfo::exists(path) && QFileInfo(path).canonicalFilePath() == mailbox.canonicalFilePath()))
            return true;
    }
    return false;
}

// Writes a new file beside `target` and renames it over the target only
// when everything was written: a failed export never harms an old file.
class ReplacingFile {
  public:
    // Example: "/home/u/messages.mbox" gives folder "/home/u" and a temporary file based on
    // ".messages.mbox.part" in that folder. A target with no slash uses ".". Staying in the same
    // folder keeps the later rename on one file system.
    bool Create(const std::string& target, std::string& error) {
        m_target = target;
        const size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        m_temp = exporting::CreateUniqueFile(folder, "." + name + ".part", m_file, error);
        return !m_temp.empty();
    }
    bool Write(std::string_view bytes) { return m_file.Write(bytes); }
    // Close runs first so that write errors reported at close also count. If close fails or keep
    // is false, the part file is removed and error takes the file's own error text.
    bool Commit(bool keep, std::string& error) {
        const bool closed = m_file.Close();
        if (!closed || !keep) {
            error = m_file.ErrorText();
            ::unlink(m_temp.c_str());
            return false;
        }
        // rename replaces an existing target in one step, so readers see either the old file or
        // the complete new one.
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            error = std::strerror(errno);
            ::unlink(m_temp.c_str());
            return false;
        }
        return true;
    }

  private:
    exporting::OutputFile m_file;
    std::string m_target, m_temp;
};

// Used for mbox and CSV: every message is appended to one file in set order, with a header row
// first for CSV.
void ExportToOneFile(CMainFrame& frame, MessageSet set, ExportFormat format) {
    const bool csv = format == ExportFormat::Csv;
    const QString path = ui::FileDialogs().SaveFile(
        &frame, csv ? QStringLiteral("Export as CSV") : QStringLiteral("Export as mbox"),
        QDir::home().filePath(csv ? QStringLiteral("messages.csv") : QStringLiteral("messages.mbox")),
        csv ? QStringLiteral("CSV files (*.csv);;All files (*)") : QStringLiteral("Mailboxes (*.mbox);;All files (*)"));
    if (path.isEmpty()) return;
    if (IsOpenMailbox(frame, path)) {
        frame.InfoBox(QStringLiteral("\"%1\" is an open mailbox; mailboxes are only ever read.").arg(path));
        return;
    }
    StartJob(
        frame, set.items.size(), QStringLiteral("Exporting %1 messages to %2").arg(set.items.size()).arg(path),
        [set, path, csv](Job& job) {
            ReplacingFile out;
            std::string error;
            if (!out.Create(path.toStdString(), error)) {
                job.Output(QStringLiteral("%1 could not be created: %2").arg(path, QString::fromStdString(error)));
                return;
            }
            MailboxFile& file = *set.entry->pFile;
            MessageLister lister;
            if (csv) out.Write(exporting::CsvHeaderRow());
            std::string piece;
            size_t done = 0;
            bool written = true;
            for (uint64_t item : set.items) {
                if (!job.Running()) break;
                piece.clear();
                if (csv) {
                    // A MessageLister row gives the same columns the message list would show;
                    // bIsImm is passed through to it.
                    const MessageRow row = lister.Row(file, item, set.entry->bIsImm);
                    // An unreadable message gets no row but still advances `done`, and the export
                    // goes on with the next message.
                    if (row.outOfMemory) {
                        job.Output(QStringLiteral("Message %1 is too large to read; it has no CSV row.").arg(item));
                        job.Progress(++done);
                        continue;
                    }
                    // The row also includes the message's entry in m_offsets.
                    piece = exporting::CsvRow(row, file.m_offsets[item]);
                } else {
                    const exporting::ExportMessage m = exporting::ReadExportMessage(file, item);
                    // The message is appended in mboxrd form; hadFromLine and fromLineRest let its
                    // own separator line be kept.
                    exporting::AppendMboxrdMessage(piece, m.bytes, m.hadFromLine, m.fromLineRest);
                }
                // A failed write ends the loop with written false, so Commit discards the part
                // file and the target is left as it was.
                if (!(written = out.Write(piece))) break;
                job.Progress(++done);
            }
            // A stopped export keeps what it wrote: those messages are complete.
            if (!out.Commit(written, error)) {
                job.Output(QStringLiteral("%1 was not written: %2").arg(path, QString::fromStdString(error)));
                return;
            }
            // `done` counts the messages handled, including ones that had no CSV row.
            job.Output(StoppedOrDone(job, QStringLiteral("%1 messages exported to %2").arg(done).arg(path)));
        });
}

// Each message goes to its own new file, so an existing file is never replaced and no open-mailbox
// check is made.
void ExportEml(CMainFrame& frame, MessageSet set) {
    const QString folder = ui::Folders().BrowseFolder(&frame, QStringLiteral("Export Messages Into"), QDir::homePath());
    if (folder.isEmpty()) return;
    StartJob(
        frame, set.items.size(), QStringLiteral("Exporting %1 messages into %2").arg(set.items.size()).arg(folder),
        [set, folder](Job& job) {
            std::string folderError;
            if (!exporting::MakeFolders(folder.toStdString(), folderError)) {
                job.Output(
                    QStringLiteral("%1 could not be created: %2").arg(folder, QString::fromStdString(folderError)));
                return;
            }
            size_t done = 0;
            for (uint64_t item : set.items) {
                if (!job.Running()) break;
                const exporting::ExportMessage m = exporting::ReadExportMessage(*set.entry->pFile, item);
                exporting::OutputFile out;
                std::string error;
                // Example: message 42 asks for "42.eml"; CreateUniqueFile chooses the name it
                // actually uses, and the result is empty on failure.
                const std::string path =
                    exporting::CreateUniqueFile(folder.toStdString(), std::to_string(item) + ".eml", out, error);
                // The first failure removes any partial file and ends the whole export; messages
                // exported before it are kept.
                if (path.empty() || !out.Write(m.bytes) || !out.Close()) {
                    if (!path.empty()) ::unlink(path.c_str());
                    job.Output(QStringLiteral("Message %1 was not exported: %2")
                                   .arg(item)
                                   .arg(QString::fromStdString(path.empty() ? error : out.ErrorText())));
                    break;
                }
                job.Progress(++done);
            }
            job.Output(StoppedOrDone(job, QStringLiteral("%1 messages exported into %2").arg(done).arg(folder)));
        });
}

// One message is asked for as a file named "<index>.pdf"; more than one are asked for as a folder
// that gets one "<index>.pdf" per message.
void ExportPdf(CMainFrame& frame, MessageSet set) {
    QString target;
    if (set.items.size() == 1) {
        target = ui::FileDialogs().SaveFile(&frame, QStringLiteral("Export as PDF"),
                                            QDir::home().filePath(QStringLiteral("%1.pdf").arg(set.items.front())),
                                            QStringLiteral("PDF files (*.pdf);;All files (*)"));
    } else {
        target = ui::Folders().BrowseFolder(&frame, QStringLiteral("Export PDF Files Into"), QDir::homePath());
    }
    if (target.isEmpty()) return;
    // Only the single-file target can be an open mailbox; folder targets get fresh names inside
    // the folder.
    if (set.items.size() == 1 && IsOpenMailbox(frame, target)) {
        frame.InfoBox(QStringLiteral("\"%1\" is an open mailbox; mailboxes are only ever read.").arg(target));
        return;
    }
    const bool oneFile = set.items.size() == 1;
    StartJob(
        frame, set.items.size(), QStringLiteral("Exporting %1 messages as PDF to %2").arg(set.items.size()).arg(target),
        [set, target, oneFile](Job& job) {
            size_t done = 0;
            for (uint64_t item : set.items) {
                if (!job.Running()) break;
                const QString pdf = oneFile ? target : QDir(target).filePath(QStringLiteral("%1.pdf").arg(item));
                QString error;
                // A failed message is reported and skipped, and it is not counted in `done`; the
                // loop goes on with the next message.
                if (!PrintMessageToPdf(job.Frame(), *set.entry, item, pdf, !oneFile, error)) {
                    job.Output(QStringLiteral("Message %1 was not exported as PDF: %2").arg(item).arg(error));
                    continue;
                }
                job.Progress(++done);
            }
            job.Output(StoppedOrDone(job, QStringLiteral("%1 messages exported as PDF to %2").arg(done).arg(target)));
        });
}

// Every message printed alone, then their pages joined into one file in
// list order: each starts on a new page with its own header block, and only
// one message's document is in memory at a time.
void ExportOnePdf(CMainFrame& frame, MessageSet set) {
    const QString path = ui::FileDialogs().SaveFile(&frame, QStringLiteral("Export as One PDF File"),
                                                    QDir::home().filePath(QStringLiteral("messages.pdf")),
                                                    QStringLiteral("PDF files (*.pdf);;All files (*)"));
    if (path.isEmpty()) return;
    if (IsOpenMailbox(frame, path)) {
        frame.InfoBox(QStringLiteral("\"%1\" is an open mailbox; mailboxes are only ever read.").arg(path));
        return;
    }
    // The work folder is read on the UI thread and copied into the job.
    const QString work = frame.Session().GetTempWorkFolder();
    // One step per message and one for the join.
    StartJob(frame, set.items.size() + 1,
             QStringLiteral("Exporting %1 messages as one PDF to %2").arg(set.items.size()).arg(path),
             [set, path, work](Job& job) {
                 // If the folder for the per-message files cannot be used, nothing is printed.
                 const PrintedMessagesFolder printed(work);
                 if (!printed.IsValid()) {
                     job.Output(QStringLiteral("%1 was not written: the work folder could not be used").arg(path));
                     return;
                 }
                 std::vector<std::string> parts;
                 size_t done = 0;
                 for (uint64_t item : set.items) {
                     if (!job.Running()) break;
                     // Files are numbered by the count of successful parts, so failed messages
                     // leave no gaps in the numbering.
                     const QString pdf = printed.FileFor(parts.size());
                     QString error;
                     if (PrintMessageToPdf(job.Frame(), *set.entry, item, pdf, false, error))
                         parts.push_back(pdf.toStdString());
                     else job.Output(QStringLiteral("Message %1 was not exported as PDF: %2").arg(item).arg(error));
                     // Progress advances for failed messages too, so the bar still reaches the
                     // join step.
                     job.Progress(++done);
                 }
                 std::string error;
                 // Stopping, or having no printed message, skips the join entirely, so the target
                 // is not created.
                 if (!job.Running()) error = "stopped";
                 else if (parts.empty()) error = "no message could be printed";
                 // JoinPdfFiles gets a callback that reports Running, so Stop also applies during
                 // the join; the join's step is the final one of the bar.
                 if (error.empty() && JoinPdfFiles(
                                          parts, path.toStdString(), [&job] { return job.Running(); }, error)) {
                     job.Progress(++done);
                     job.Output(QStringLiteral("%1 messages exported as one PDF to %2").arg(parts.size()).arg(path));
                     return;
                 }
                 // A failed join is reported with its error, but a stop is reported only as
                 // stopped.
                 job.Output(job.Running()
                                ? QStringLiteral("%1 was not written: %2").arg(path, QString::fromStdString(error))
                                : QStringLiteral("%1 was not written (stopped)").arg(path));
             });
}

}  // namespace

// Uses the previewed message; SaveAttachmentsOf reports "No message is selected" when there is
// none.
void SaveAttachmentsOfShownMessage(CMainFrame& frame) { SaveAttachmentsOf(frame, ShownMessage(frame)); }

// In search results only the current row's mailbox is used; see SelectedMessages.
void SaveAttachmentsOfSelection(CMainFrame& frame) { SaveAttachmentsOf(frame, SelectedMessages(frame)); }

// The busy check and the selection check are made once here, before any dialog, for every export
// format.
void ExportSelectedMessages(CMainFrame& frame, ExportFormat format) {
    if (frame.RefuseIfBusy()) return;
    const MessageSet set = SelectedMessages(frame);
    if (!set.entry || set.items.empty()) {
        frame.InfoBox(QStringLiteral("Please select the messages to export in the message list."));
        return;
    }
    switch (format) {
    case ExportFormat::Eml: ExportEml(frame, set); break;
    case ExportFormat::Mbox:
    // Mbox and CSV share the one-file writer; the format chooses the dialog and the per-message
    // text.
    case ExportFormat::Csv: ExportToOneFile(frame, set, format); break;
    case ExportFormat::Pdf: ExportPdf(frame, set); break;
    case ExportFormat::OnePdf:
        if (set.items.size() == 1) ExportPdf(frame, set);  // one message is one file either way
        else ExportOnePdf(frame, set);
        break;
    }
}

// Printing runs through PrintMessageWithDialog on the UI thread, not as a worker job.
void PrintShownMessage(CMainFrame& frame) {
    if (frame.RefuseIfBusy()) return;
    const MessageSet shown = ShownMessage(frame);
    if (!shown.entry || shown.items.empty()) {
        frame.InfoBox(QStringLiteral("Please click a message to show it first."));
        return;
    }
    PrintMessageWithDialog(frame, *shown.entry, shown.items.front());
}

// ---- menus ----

namespace {

// The frame is captured by reference in each action; each action runs the full selection checks
// when it is chosen.
void AddExportActions(QMenu& menu, CMainFrame& frame) {
    QMenu* exportMenu = menu.addMenu(QStringLiteral("Export"));
    exportMenu->addAction(QStringLiteral("As .eml Files..."),
                          [&frame] { ExportSelectedMessages(frame, ExportFormat::Eml); });
    exportMenu->addAction(QStringLiteral("As mbox File..."),
                          [&frame] { ExportSelectedMessages(frame, ExportFormat::Mbox); });
    exportMenu->addAction(QStringLiteral("As CSV File..."),
                          [&frame] { ExportSelectedMessages(frame, ExportFormat::Csv); });
    exportMenu->addAction(QStringLiteral("As One PDF File..."),
                          [&frame] { ExportSelectedMessages(frame, ExportFormat::OnePdf); });
    exportMenu->addAction(QStringLiteral("As PDF File per Message..."),
                          [&frame] { ExportSelectedMessages(frame, ExportFormat::Pdf); });
}

}  // namespace

// Open and Save As need a strip item, so they are disabled for a negative item; Save All works on
// the whole shown message and stays enabled.
void ShowAttachmentMenu(CMainFrame& frame, int item, const QPoint& globalPos) {
    QMenu menu(&frame);
    menu.setObjectName(QStringLiteral("AttachmentMenu"));
    QAction* open = menu.addAction(QStringLiteral("Open"), [&frame, item] { OpenAttachment(frame, item); });
    QAction* saveAs = menu.addAction(QStringLiteral("Save As..."), [&frame, item] { SaveAttachmentAs(frame, item); });
    menu.addAction(QStringLiteral("Save All..."), [&frame] { SaveAttachmentsOfShownMessage(frame); });
    open->setEnabled(item >= 0);
    saveAs->setEnabled(item >= 0);
    // exec blocks until the menu closes, so the stack-allocated menu and its actions outlive any
    // click.
    menu.exec(globalPos);
}

void ShowMessageListMenu(CMainFrame& frame, const QPoint& globalPos) {
    QMenu menu(&frame);
    menu.setObjectName(QStringLiteral("MessageListMenu"));
    AddExportActions(menu, frame);
    menu.addAction(QStringLiteral("Save Attachments..."), [&frame] { SaveAttachmentsOfSelection(frame); });
    menu.addSeparator();
    QAction* copy = menu.addAction(QStringLiteral("Copy"), [&frame] {
        // Focus goes back to the list before the selected rows are copied as text.
        frame.m_pMessageList->setFocus();
        QApplication::clipboard()->setText(frame.m_pMessageList->SelectedRowsAsText());
    });
    // The shortcut only labels the menu entry with the standard Copy keys.
    copy->setShortcut(QKeySequence::Copy);
    menu.addAction(QStringLiteral("Print..."), [&frame] { PrintShownMessage(frame); });
    menu.exec(globalPos);
}

void ShowMailboxMenu(CMainFrame& frame, int mailboxNumber, const QPoint& globalPos) {
    QMenu menu(&frame);
    menu.setObjectName(QStringLiteral("MailboxMenu"));
    QAction* save = menu.addAction(QStringLiteral("Save All Attachments..."), [&frame, mailboxNumber] {
        SaveAttachmentsOf(frame, WholeMailbox(frame, mailboxNumber));
    });
    // The same range and open-file test as WholeMailbox, so the entry is enabled only when that
    // function would return a non-empty entry.
    const bool open = mailboxNumber >= 1 && static_cast<size_t>(mailboxNumber) <= frame.Session().m_mailboxes.size() &&
                      frame.Session().m_mailboxes[static_cast<size_t>(mailboxNumber - 1)].pFile &&
                      frame.Session().m_mailboxes[static_cast<size_t>(mailboxNumber - 1)].pFile->IsOpen();
    save->setEnabled(open);  // the message list of a whole mailbox is made only when chosen
    menu.exec(globalPos);
}

}  // namespace tallow::keep
