#include "session/ListOperation.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "presentation/ParallelLister.h"
#include "scan/PathText.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lister threads run at this nice value (per thread on Linux).
constexpr int kListerNice = 10;

QString ProgressStatus(const QString& name, long long row, long long total) {
    return QStringLiteral("%1 [%2 / %3]").arg(name).arg(row).arg(total);
}

}  // namespace

ListOperation::ListOperation(MailboxSession& session, QObject* parent) : QObject(parent), m_session(session) {}

void ListOperation::Start(MailboxSession::BusyGuard busy, size_t number, const QString& mailboxPath) {
    // The current mailbox, read by the preview of a clicked row afterwards.
    if (!m_session.MakeCurrent(number)) return;  // the guard ends the operation
    tallow::MailboxFile* mailbox = m_session.m_pCurrentMailbox;
    const bool isImm = m_session.m_bCurrentIsImm;
    const QString name = QString::fromStdU16String(tallow::FileNameFromPath(mailboxPath.toStdU16String()));

    qint64 kept = -1;
    if (mailbox) emit keptRowsAsked(mailbox, false, &kept);
    m_session.StartWorker(std::move(busy), [this, name, mailbox, isImm, kept] {
        if (kept >= 0) {
            // Nothing to read: the same steps in one hand-over, so the rows show
            // at once (each hand-over below runs directly on the UI thread).
            m_session.RunOnUiThread([&] { Run(name, mailbox, isImm); });
        } else {
            Run(name, mailbox, isImm);
        }
    });
}

// From emptying the list to hiding the progress bar. Rows come from the kept
// rows of the mailbox when the list has them.
void ListOperation::Run(const QString& name, tallow::MailboxFile* mailbox, bool isImm) {
    MailboxSession& session = m_session;
    session.RunOnUiThread([&] { emit listCleared(name); });
    session.SetStatusText(name);
    session.AddOutputLine(QStringLiteral("Please wait while ") + name + QStringLiteral(" folder is scanning...."));
    session.AddOutputLine(QStringLiteral("Displaying email items."));
    session.ShowProgress(true);

    const uint64_t count = mailbox ? mailbox->m_offsets.size() : 0;
    const long long total = static_cast<long long>(count) - 1;
    session.ResetProgress(0, total);

    // Rows listed so far; the list holds exactly these once every batch is handed over.
    long long rowsListed = 0;
    std::vector<MessageListRow> batch;
    batch.reserve(kMaxBatchRows);
    auto lastHandOver = Clock::now();
    uint64_t nextIndex = 0;  // the message about to be read, for the progress bar
    const auto handOver = [&] {
        const long long lastRow = rowsListed - 1;
        session.RunOnUiThread([&] {
            emit rowsReady(batch);
            emit session.progressStepped(static_cast<qint64>(nextIndex));
            if (lastRow >= 0) emit session.statusTextChanged(ProgressStatus(name, lastRow, total));
        });
        batch.clear();
        lastHandOver = Clock::now();
    };

    // A mailbox listed before, and open since, shows its kept rows at once.
    bool shownKept = false;
    if (mailbox && count >= 2) {
        session.RunOnUiThread([&] {
            qint64 rows = -1;
            emit keptRowsAsked(mailbox, true, &rows);
            if (rows < 0) return;
            shownKept = true;
            rowsListed = rows;
            nextIndex = count - 1;
        });
        if (shownKept) handOver();
    }

    if (mailbox && count >= 2 && !shownKept) {
        // Lister threads read and summarise; this thread hands their rows to
        // the list in table order. A message that cannot be held in memory
        // gets no row, and later rows keep their own item data.
        bool everyRow = true;
        tallow::ListingCallbacks callbacks;
        callbacks.keepGoing = [&session] { return session.m_bProcessRunning.load() != 0; };
        // The lister threads use every core; the window and the display
        // server come first, so the window never waits for a core.
        callbacks.onThreadStart = [] { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kListerNice); };
        callbacks.deliver = [&](std::vector<tallow::MessageRow>& listed) {
            // Once Stop is confirmed, rows may have been cut short inside their
            // parse: none of this delivery is shown.
            if (session.m_bProcessRunning.load() == 0) return false;
            for (tallow::MessageRow& in : listed) {
                nextIndex = in.item + 1;
                if (in.outOfMemory) {
                    everyRow = false;
                    continue;
                }
                MessageListRow row;
                row.item = in.item;
                row.to = std::move(in.summary.To);
                row.from = std::move(in.summary.From);
                row.subject = std::move(in.summary.Subject);
                row.date = std::move(in.summary.Date);
                row.hasAttachments = in.summary.hasAttachments != 0;
                batch.push_back(std::move(row));
                ++rowsListed;
                if (batch.size() >= kMaxBatchRows) handOver();
            }
            if (!batch.empty() && Clock::now() - lastHandOver >= std::chrono::milliseconds(kBatchIntervalMs))
                handOver();
            return session.m_bProcessRunning.load() != 0;  // Stop was confirmed: the rows so far stay
        };
        const tallow::ListingEnd end = tallow::ListMessagesInOrder(*mailbox, isImm, 0, callbacks);
        if (!batch.empty()) handOver();
        if (end == tallow::ListingEnd::Complete && everyRow) session.RunOnUiThread([&] { emit rowsComplete(mailbox); });
    }

    const long long rows = rowsListed;
    if (rows != 0) {
        session.AddOutputLine(QStringLiteral("Click on emails items to see preview."));
        session.SetStatusText(QStringLiteral("%1 [%2]").arg(name).arg(rows));
        session.RunOnUiThread([&] { emit listingShown(rows); });
    }

    session.StepProgress(total);
    session.ShowProgress(false);
}
