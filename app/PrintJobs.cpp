/*
 * Prints one message as its preview shows it, either to a PDF file or to a printer. On the calling
 * (worker) side, PreparePrintDocument renders the message into the work folder's Print folder and
 * prefixes a header block. LoadAndPrint then runs on the UI thread in one shared hidden browser,
 * and reports through a Completion that the worker waits on, at most kPrintTimeout. PDF output
 * goes to a hidden part file that is renamed over the target only when non-empty.
 * PrintedMessagesFolder is a temporary folder for messages printed before being joined.
 */
#include "app/PrintJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "export/OutputFile.h"
#include "export/SafeFileName.h"
#include "host/WorkFolder.h"
#include "presentation/BrowserDocument.h"
#include "presentation/MessagePreview.h"
#include "views/WebBrowser.h"

namespace tallow::keep {
namespace {

// Builds a QString from the UTF-16 code units as they are; QString(const QChar*, size) copies
// them.
QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// A printed page waits for its document at most this long.
constexpr auto kPrintTimeout = std::chrono::seconds(120);

// HTML-escaped, and CRLF pairs turned into spaces so a folded header value stays on one line.
QString Escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1String("\r\n"), QLatin1String(" ")); }

// The block above the message: what the header viewer shows.
std::string HeaderBlock(const PreviewResult& preview) {
    const MessageSummary& s = preview.summary;
    QString html = QStringLiteral(
        "<div style=\"font-family:sans-serif;font-size:10pt;border:1px solid #888;padding:6px 10px;"
        "margin:0 0 12px 0;background:#f4f4f4;color:#000\">");
    html += QStringLiteral("<div style=\"font-weight:bold;font-size:12pt\">%1</div>").arg(Escaped(Q(s.Subject)));
    // Empty values add no line, so a message without To or Date, or with no attachments, shows
    // fewer rows; the Subject row is always there.
    const auto line = [&](const QString& label, const QString& value) {
        if (!value.isEmpty()) html += QStringLiteral("<div><b>%1</b> %2</div>").arg(label, Escaped(value));
    };
    line(QStringLiteral("From:"), Q(s.From));
    line(QStringLiteral("To:"), Q(s.To));
    line(QStringLiteral("Date:"), Q(s.Date));
    QStringList names;
    for (const std::u16string& name : preview.attachmentItems) names << Q(name);
    line(QStringLiteral("Attachments:"), names.join(QStringLiteral(", ")));
    html += QStringLiteral("</div>");
    // toStdString yields UTF-8.
    return html.toStdString();
}

// The print document of a message, written into a folder of the work
// folder; its path, or empty with the reason.
QString PreparePrintDocument(const QString& work, const MailboxEntry& entry, uint64_t item, QString& error) {
    const QString root = QDir(work).filePath(QStringLiteral("Print"));
    // The empty check comes first, so mkdir is never tried on a relative "Print". An existing
    // folder (EEXIST) is accepted; a new one is private (0700).
    if (work.isEmpty() || (::mkdir(root.toStdString().c_str(), 0700) != 0 && errno != EEXIST)) {
        error = QStringLiteral("the work folder could not be used");
        return {};
    }
    // Renders the message as an MHT file inside `root`; bWritten tells whether that worked.
    const PreviewResult preview = RenderMessagePreview(*entry.pFile, item, entry.bIsImm, root.toStdU16String());
    if (!preview.bWritten) {
        error = QStringLiteral("the message could not be read");
        return {};
    }
    QFile mht(Q(preview.strMhtPath));
    if (!mht.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the message could not be read");
        return {};
    }
    const QByteArray bytes = mht.readAll();
    const std::string document = BuildPrintDocument(
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), HeaderBlock(preview));
    // The print document sits beside the rendered MHT, e.g. "x.mht" gives "x.mht.print.mhtml".
    const QString path = Q(preview.strMhtPath) + QStringLiteral(".print.mhtml");
    exporting::OutputFile out;
    // Written private (0600); the chain stops at the first failing step, whose reason ErrorText
    // gives.
    if (!out.Create(path.toStdString(), 0600) || !out.Write(document) || !out.Close()) {
        error = QString::fromStdString(out.ErrorText());
        return {};
    }
    return path;
}

// The outcome of one print, handed from the UI thread to the waiting worker.
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    QString error;

    void Finish(bool success, const QString& reason) {
        std::lock_guard lock(mutex);
        // Only the first outcome counts; later calls are ignored.
        if (finished) return;
        finished = true;
        ok = success;
        error = reason;
        done.notify_all();
    }
    bool Wait(QString& reason) {
        std::unique_lock lock(mutex);
        // The predicate guards against spurious wakeups; false means kPrintTimeout passed without
        // Finish.
        if (!done.wait_for(lock, kPrintTimeout, [this] { return finished; })) {
            reason = QStringLiteral("printing took too long");
            return false;
        }
        reason = error;
        return ok;
    }
};

// UI thread: loads the document into a hidden browser, then print(browser)
// starts the printing and calls finish when it has ended.
using PrintStep = std::function<void(CTallowmereWebBrowser*, QObject* job, std::function<void(bool)>)>;

// One hidden browser serves every print of the session: creating a browser
// costs more than loading a message into it.
CTallowmereWebBrowser* PrintBrowser(CMainFrame& frame) {
    // QPointer turns null if the browser is destroyed, and then a new one is made on the next
    // print.
    static QPointer<CTallowmereWebBrowser> browser;
    if (!browser) {
        browser = new CTallowmereWebBrowser(&frame);
        // Never shown: the engine loads and prints a page without it, while a
        // shown one (even "not on screen") was drawn over the frame and kept
        // the frame's later paints from reaching the screen. A window of its
        // own, should anything show it all the same.
        browser->setWindowFlag(Qt::Window);
        browser->setAttribute(Qt::WA_DontShowOnScreen);
        browser->resize(800, 1000);
    }
    return browser;
}

// UI thread only. The browser is shared by every print, so each print's connections hang on its
// own `job` object; when job is deleted they are cut, and a later navigation cannot call an older
// print's handlers.
void LoadAndPrint(CMainFrame& frame, const QString& document, const std::shared_ptr<Completion>& completion,
                  PrintStep print) {
    CTallowmereWebBrowser* browser = PrintBrowser(frame);
    // The connections of this print live as long as this object.
    auto* job = new QObject(browser);
    auto finish = [job, completion](bool ok) {
        completion->Finish(ok, ok ? QString() : QStringLiteral("the page could not be printed"));
        job->deleteLater();
    };
    // A failed load ends the print at once; a successful one hands over to the print step, which
    // calls `finish` when the output is done.
    QObject::connect(browser, &CTallowmereWebBrowser::navigated, job,
                     [browser, job, finish, print, completion](const QString&, bool ok) {
                         if (!ok) {
                             completion->Finish(false, QStringLiteral("the page could not be loaded"));
                             job->deleteLater();
                             return;
                         }
                         print(browser, job, finish);
                     });
    browser->SetSilent(true);
    browser->Navigate(document);
}

}  // namespace

// Steps: prepare the document, optionally reserve a free name, create the hidden part file, print
// into it on the UI thread, wait, then rename the part over the target. On any failure the part
// file and any reserved name are removed.
bool PrintMessageToPdf(CMainFrame& frame, const MailboxEntry& entry, uint64_t item, const QString& pdfPath,
                       bool keepExisting, QString& error) {
    const QString document = PreparePrintDocument(frame.Session().GetTempWorkFolder(), entry, item, error);
    if (document.isEmpty()) return false;

    // The final name is reserved first when existing files must stay.
    std::string target = pdfPath.toStdString();
    // CreateUniqueFile creates the file under a free name, so no other writer can take it while
    // printing runs; it is removed again on failure.
    if (keepExisting) {
        exporting::OutputFile reserve;
        std::string reason;
        const QFileInfo info(pdfPath);
        target = exporting::CreateUniqueFile(info.absolutePath().toStdString(), info.fileName().toStdString(), reserve,
                                             reason);
        if (target.empty()) {
            error = QString::fromStdString(reason);
            return false;
        }
        reserve.Close();
    }
    // Printed beside the target, then renamed over it when complete.
    exporting::OutputFile part;
    std::string reason;
    const QFileInfo targetInfo(QString::fromStdString(target));
    // Created here only to claim a unique name; it is closed at once because printToPdf writes the
    // file itself.
    const std::string partPath = exporting::CreateUniqueFile(
        targetInfo.absolutePath().toStdString(), "." + targetInfo.fileName().toStdString() + ".part", part, reason);
    if (partPath.empty()) {
        error = QString::fromStdString(reason);
        if (keepExisting) ::unlink(target.c_str());
        return false;
    }
    part.Close();

    auto completion = std::make_shared<Completion>();
    const QString partFile = QString::fromStdString(partPath);
    // Only the loading and printing go to the UI thread; this thread then blocks in Wait.
    frame.RunOnUiThread([&] {
        LoadAndPrint(frame, document, completion,
                     [partFile](CTallowmereWebBrowser* browser, QObject* job, std::function<void(bool)> finish) {
                         QObject::connect(browser->page(), &QWebEnginePage::pdfPrintingFinished, job,
                                          [finish](const QString&, bool ok) { finish(ok); });
                         browser->page()->printToPdf(
                             partFile,
                             QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15)));
                     });
    });
    const bool ok = completion->Wait(error);
    // A print reported as done but leaving an empty file counts as a failure as well.
    if (!ok || QFileInfo(partFile).size() == 0 || ::rename(partPath.c_str(), target.c_str()) != 0) {
        // On a failed Wait, `error` already holds its reason; only the other failures need one
        // here.
        if (ok) error = QStringLiteral("the PDF file was not written");
        ::unlink(partPath.c_str());
        if (keepExisting) ::unlink(target.c_str());
        return false;
    }
    return true;
}

// On any failure m_path stays empty, so IsValid() reports false and the destructor does nothing.
PrintedMessagesFolder::PrintedMessagesFolder(const QString& workFolder) {
    if (workFolder.isEmpty()) return;
    // Beside the print documents' folder, not in it: each print empties that one.
    std::string path = QDir(workFolder).filePath(QStringLiteral("Joined-XXXXXX")).toStdString();
    // mkdtemp replaces the XXXXXX in the buffer in place with a unique suffix and creates the
    // folder.
    if (::mkdtemp(path.data())) m_path = QString::fromStdString(path);
}

// The folder is emptied first, because rmdir only removes an empty folder.
PrintedMessagesFolder::~PrintedMessagesFolder() {
    if (m_path.isEmpty()) return;
    DeleteFolderContents(m_path.toStdU16String());
    ::rmdir(m_path.toStdString().c_str());
}

QString PrintedMessagesFolder::FileFor(size_t n) const {
    // FileFor(3) gives "<folder>/3.pdf".
    return QDir(m_path).filePath(QStringLiteral("%1.pdf").arg(n));
}

void PrintMessageWithDialog(CMainFrame& frame, const MailboxEntry& entry, uint64_t item) {
    // Shared, because the worker task and the UI-side print step use the printer after this
    // function has returned.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), &frame);
    dialog.setWindowTitle(QStringLiteral("Print Message"));
    if (dialog.exec() != QDialog::Accepted) return;

    // The busy guard is handed to StartWorker along with the task; the work folder is read here,
    // before the task starts.
    MailboxSession::BusyGuard busy = frame.Session().Begin();
    const QString work = frame.Session().GetTempWorkFolder();
    frame.Session().StartWorker(std::move(busy), [&frame, &entry, item, printer, work] {
        QString error;
        const QString document = PreparePrintDocument(work, entry, item, error);
        auto completion = std::make_shared<Completion>();
        if (!document.isEmpty()) {
            frame.RunOnUiThread([&] {
                LoadAndPrint(frame, document, completion,
                             [printer](CTallowmereWebBrowser* browser, QObject* job, std::function<void(bool)> finish) {
                                 QObject::connect(browser, &QWebEngineView::printFinished, job,
                                                  [finish, printer](bool ok) { finish(ok); });
                                 browser->print(printer.get());
                             });
            });
        }
        // Wait runs only if a document was made; otherwise `error` keeps PreparePrintDocument's
        // reason.
        const bool ok = !document.isEmpty() && completion->Wait(error);
        // The result goes to the output pane either way; there is no message box.
        frame.Session().AddOutputLine(ok ? QStringLiteral("Message %1 was printed.").arg(item)
                                         : QStringLiteral("Message %1 was not printed: %2").arg(item).arg(error));
    });
}

}  // namespace tallow::keep
