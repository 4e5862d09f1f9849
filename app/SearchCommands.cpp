/*
 * Runs a full-text search over every loaded mailbox on a worker thread. SearchOpenMailboxes checks
 * the query and the session on the UI thread, copies each mailbox's path, kind and message offsets
 * into Source records, takes the busy state and hands all of it to the worker. The worker brings
 * each mailbox's index up to date, searches it and tags every hit with its source's position. A
 * side thread polls the session's running flag so that Stop reaches the index. A last step on the
 * UI thread turns the hits into list rows. EndSearch and MakeResultMailboxCurrent act only while
 * the list shows results.
 */
#include "app/SearchCommands.h"

#include <QFileInfo>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "scan/ProgressSink.h"
#include "search/IndexKey.h"
#include "search/MailboxIndex.h"
#include "search/SearchQuery.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"

namespace tallow::find {
namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

void AddOutputLine(CMainFrame& frame, const QString& line) {
    // Called from the worker, so the session's output is only touched through the UI thread.
    frame.RunOnUiThread([&] { frame.Session().AddOutputLine(line); });
}

// One open mailbox as the worker needs it, copied on the UI thread.
struct Source {
    // Lets each hit be mapped back to its mailbox when the results are shown.
    size_t entry = 0;  // index in m_mailboxes
    std::u16string path;
    bool isImm = false;
    // Copied so the worker never reads the mailbox file; it stays empty when the entry has no
    // file.
    std::vector<uint64_t> offsets;
    QString name;
};

// Forwards the index's progress to the bar, and Stop to the index's run flag.
class SearchProgress final : public ProgressSink {
  public:
    SearchProgress(CMainFrame& frame, std::atomic<uint8_t>& run) : m_frame(frame), m_run(run) {}
    void ProgressReset(uint64_t, uint64_t high) override {
        Follow();
        m_frame.Session().ResetProgress(0, static_cast<qint64>(high));
    }
    void ProgressStep(uint64_t position) override {
        Follow();
        m_frame.Session().StepProgress(static_cast<qint64>(position));
    }
    // Stop clears the session's running flag, and this copies it into the index's run flag; it
    // only ever sets that flag to 0, never back to 1.
    void Follow() {
        if (m_frame.Session().m_bProcessRunning.load() == 0) m_run = 0;
    }

  private:
    CMainFrame& m_frame;
    std::atomic<uint8_t>& m_run;
};

struct Found {
    // The position in the worker's sources, not in m_mailboxes.
    uint32_t source;
    search::SearchHit hit;
};

}  // namespace

void SearchOpenMailboxes(CMainFrame& frame, const QString& query) {
    if (frame.RefuseIfBusy()) return;
    search::SearchQuery parsed;
    std::string error;
    // A query that cannot be parsed ends here, before the busy state or the worker is started.
    if (!parsed.Parse(query.toStdString(), error)) {
        frame.InfoBox(QStringLiteral("The search cannot be read: %1").arg(QString::fromStdString(error)));
        return;
    }
    if (frame.Session().m_mailboxes.empty()) {
        frame.InfoBox(QStringLiteral("Open a mailbox to search it."));
        return;
    }
    std::vector<Source> sources;
    for (size_t i = 0; i < frame.Session().m_mailboxes.size(); ++i) {
        const MailboxEntry& entry = frame.Session().m_mailboxes[i];
        Source s;
        s.entry = i;
        s.path = entry.strPath;
        s.isImm = entry.bIsImm;
        if (entry.pFile) s.offsets = entry.pFile->m_offsets;
        s.name = QFileInfo(Q(entry.strPath)).fileName();
        sources.push_back(std::move(s));
    }

    // The guard is moved into StartWorker, so the busy state lasts until the worker has ended.
    MailboxSession::BusyGuard busy = frame.Session().Begin();
    frame.ShowProgress(true);
    frame.Session().SelectOutputTab(0);
    frame.Session().AddOutputLine(QStringLiteral("Searching %1 mailboxes for: %2").arg(sources.size()).arg(query));

    // The sources, the parsed query and the text are captured by value; the frame is captured by
    // reference.
    frame.Session().StartWorker(std::move(busy), [&frame, sources = std::move(sources), parsed, query] {
        std::atomic<uint8_t> run{1};
        SearchProgress progress(frame, run);
        // Stop reaches the index also while it waits for another process's update.
        std::atomic<bool> searching{true};
        // Polls every 50 ms, so Stop also lands while Update is blocked and not reporting
        // progress.
        std::thread stopWatch([&] {
            while (searching.load()) {
                progress.Follow();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        std::vector<Found> found;
        bool partial = false;
        const std::u16string folder = search::DefaultIndexFolder();
        for (uint32_t n = 0; n < sources.size(); ++n) {
            progress.Follow();
            // Checked before each mailbox, so after Stop no further mailbox is indexed or
            // searched.
            if (!run) break;
            const Source& source = sources[n];
            search::MailboxIndex index(folder, source.path, source.isImm, [&](const std::string& line) {
                AddOutputLine(frame, QString::fromStdString(line));
            });
            // Gives the index the offsets copied on the UI thread, and false when there are none.
            const auto scan = [&](std::vector<uint64_t>& offsets) {
                offsets = source.offsets;
                return !offsets.empty();
            };
            const search::IndexStatus status = index.Update(scan, run, &progress);
            if (!status.ok) {
                AddOutputLine(frame, QStringLiteral("%1: %2").arg(source.name, QString::fromStdString(status.error)));
                // A mailbox whose index fails is reported and skipped; the remaining mailboxes are
                // still searched.
                continue;
            }
            if (!status.complete) {
                partial = true;
                AddOutputLine(frame, QStringLiteral("%1: %2 of %3 messages indexed, the search is partial")
                                         .arg(source.name)
                                         .arg(status.indexed)
                                         .arg(status.total));
            }
            std::string error;
            if (!index.Search(
                    parsed,
                    [&](const search::SearchHit& hit) {
                        // Tags the hit with n, the position in sources.
                        found.push_back({n, hit});
                    },
                    error))
                AddOutputLine(frame, QStringLiteral("%1: %2").arg(source.name, QString::fromStdString(error)));
        }

        // Cleared before the join so the watcher leaves its loop within about one 50 ms sleep.
        searching = false;
        stopWatch.join();
        frame.RunOnUiThread([&] {
            frame.ShowProgress(false);
            CTallowmereTopListCtrl* list = frame.m_pMessageList;
            // Names and rows for the list, all from the index: a mailbox
            // never listed shows its results in full.
            std::vector<QString> names(frame.Session().m_mailboxes.size());
            for (const Source& s : sources)
                if (s.entry < names.size()) names[s.entry] = s.name;
            std::vector<MessageListRow> rows;
            std::vector<uint32_t> mailboxOf;
            rows.reserve(found.size());
            for (Found& f : found) {
                const size_t entry = sources[f.source].entry;
                // Mailboxes can change while the worker runs, so a hit whose entry no longer
                // exists is dropped.
                if (entry >= frame.Session().m_mailboxes.size()) continue;
                MessageListRow row;
                row.item = f.hit.item;
                row.from = std::move(f.hit.from);
                row.subject = std::move(f.hit.subject);
                row.date = std::move(f.hit.date);
                row.to = std::move(f.hit.to);
                row.hasAttachments = f.hit.hasAttachments;
                rows.push_back(std::move(row));
                // Parallel to rows: row i came from mailbox mailboxOf[i].
                mailboxOf.push_back(static_cast<uint32_t>(entry));
            }
            frame.Session().m_strSearchQuery = query;
            frame.m_pHeaderViewer->Reset();
            list->ShowResults(names, rows, mailboxOf);
            frame.Session().AddOutputLine(QStringLiteral("%1 messages found%2")
                                              .arg(rows.size())
                                              .arg(partial || !run ? QStringLiteral(" (partial search)") : QString()));
            frame.Session().SetStatusText(QStringLiteral("Search: %1 [%2]").arg(query).arg(rows.size()));
        });
    });
}

void EndSearch(CMainFrame& frame) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    // Does nothing unless the list is showing search results.
    if (!list || !list->Model()->ShowsResults()) return;
    frame.Session().m_strSearchQuery.clear();
    list->DeleteAllItems();
    // The selected mailbox's rows are only requested again when no work is running.
    if (frame.m_hSelectedItem && !frame.IsBusy())
        frame.SendMessage(msg::WM_SHOW_MAILBOX_ITEMS, 0, reinterpret_cast<qintptr>(frame.m_hSelectedItem));
}

void MakeResultMailboxCurrent(CMainFrame& frame, int row) {
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    if (!list || frame.IsBusy()) return;
    const int mailbox = list->Model()->ResultMailbox(row);
    // ResultMailbox gives -1 when there is no mailbox; otherwise the index is passed plus one, so
    // result mailbox 0 is passed as 1.
    if (mailbox >= 0) frame.Session().MakeCurrent(static_cast<size_t>(mailbox) + 1);
}

}  // namespace tallow::find
