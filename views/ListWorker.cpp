#include "views/ListWorker.h"

#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/UiPrompts.h"
#include "app/WindowMessages.h"
#include "scan/PathText.h"
#include "presentation/ParallelLister.h"
#include "views/MessageList.h"
#include "views/XHtmlTree.h"

namespace {

using namespace tallow::msg;
using Clock = std::chrono::steady_clock;

// Rows reach the list in batches: at most this many per hand-over, and at
// least one hand-over (with the newest status text) every this often.
constexpr size_t kMaxBatchRows = 4096;
constexpr auto kBatchInterval = std::chrono::milliseconds(90);
// Lister threads run at this nice value (per thread on Linux).
constexpr int kListerNice = 10;

QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

QString ProgressStatus(const QString& name, long long row, long long total) {
    return QStringLiteral("%1 [%2 / %3]").arg(name).arg(row).arg(total);
}

// Writes a text slot and sends its message in one hand-over to the UI thread,
// so the slot is never written while the UI thread reads it.
void SendText(CMainFrame& frame, QString CMainFrame::*slot, const QString& text, unsigned msg) {
    frame.RunOnUiThread([&] {
        frame.*slot = text;
        frame.SendMessage(msg, 0, 0);
    });
}

struct Selection {
    bool isCountNode = false;
    QString mailboxPath;  // the parent node's text
    size_t entryIndex = 0;  // 1-based
};

Selection ReadSelection(CMainFrame& frame) {
    Selection sel;
    frame.RunOnUiThread([&] {
        CXHtmlTree* tree = frame.m_pMailboxTree;
        HTREEITEM item = frame.m_hSelectedItem;
        if (!tree || !item) return;
        HTREEITEM parent = tree->GetParentItem(item);
        if (!parent) return;  // a root node: its full path, not the count node
        const quintptr k = tree->GetItemData(item);
        if (k == 0 || k > frame.m_mailboxes.size()) return;
        sel.isCountNode = true;
        sel.mailboxPath = tree->GetItemText(parent);
        sel.entryIndex = k;
    });
    return sel;
}

// Steps 6 to 16 of a listing: from emptying the list to hiding the progress
// bar. Rows come from the kept rows of the mailbox when it has them.
void FillList(CMainFrame& frame, const QString& name, tallow::MailboxFile* mailbox, bool isImm);

}  // namespace

int ShowMailboxItemsThread(CMainFrame& frame) {
    CTallowFenwickProjApp& app = TheApp();
    const Selection sel = ReadSelection(frame);
    if (!sel.isCountNode) {
        app.m_bProcessRunning = 0;
        return 0;
    }

    // The current mailbox, read by the preview of a clicked row afterwards.
    tallow::MailboxFile* mailbox = nullptr;
    bool isImm = false;
    bool kept = false;
    frame.RunOnUiThread([&] {
        tallow::MailboxEntry& entry = frame.m_mailboxes[sel.entryIndex - 1];
        frame.m_pCurrentMailbox = entry.pFile.get();
        app.m_strCurrentFile = Q(entry.strPath);
        frame.m_bCurrentIsImm = entry.bIsImm;
        frame.m_bCurrentHasAttachmentsDir = entry.bHasAttachmentsDir;
        mailbox = frame.m_pCurrentMailbox;
        isImm = frame.m_bCurrentIsImm;
        kept = mailbox && frame.m_pMessageList->Model()->HasKeptRows(mailbox);
    });

    const QString name = Q(tallow::FileNameFromPath(sel.mailboxPath.toStdU16String()));
    if (kept) {
        // Nothing to read: the same steps in one hand-over, so the rows show
        // at once (each hand-over below runs directly on the UI thread).
        frame.RunOnUiThread([&] { FillList(frame, name, mailbox, isImm); });
    } else {
        FillList(frame, name, mailbox, isImm);
    }
    app.m_bProcessRunning = 0;
    return 1;
}

namespace {

void FillList(CMainFrame& frame, const QString& name, tallow::MailboxFile* mailbox, bool isImm) {
    CTallowFenwickProjApp& app = TheApp();
    frame.RunOnUiThread([&] {
        frame.m_pMessageList->DeleteAllItems();
        frame.m_pMessageList->Model()->SetMailboxName(name);
    });
    SendText(frame, &CMainFrame::m_strStatusText, name, WM_SET_STATUS_TEXT);
    SendText(frame, &CMainFrame::m_strOutputLine,
             QStringLiteral("Please wait while ") + name + QStringLiteral(" folder is scanning...."),
             WM_ADD_OUTPUT_LINE);
    SendText(frame, &CMainFrame::m_strOutputLine, QStringLiteral("Displaying email items."),
             WM_ADD_OUTPUT_LINE);
    frame.RunOnUiThread([&] { frame.ShowProgress(true); });

    const uint64_t count = mailbox ? mailbox->m_offsets.size() : 0;
    const long long total = static_cast<long long>(count) - 1;
    frame.SendMessage(WM_PROGRESS_RESET, 0, static_cast<qintptr>(total));

    // Rows listed so far; the list holds exactly these once every batch is handed over.
    long long rowsListed = 0;
    std::vector<MessageListRow> batch;
    batch.reserve(kMaxBatchRows);
    auto lastHandOver = Clock::now();
    uint64_t nextIndex = 0;  // the message about to be read, for the progress bar
    const auto handOver = [&] {
        const long long lastRow = rowsListed - 1;
        frame.RunOnUiThread([&] {
            frame.m_pMessageList->AppendRows(batch);
            frame.SendMessage(WM_PROGRESS_STEP, static_cast<quintptr>(nextIndex), 0);
            if (lastRow >= 0) {
                frame.m_strStatusText = ProgressStatus(name, lastRow, total);
                frame.SendMessage(WM_SET_STATUS_TEXT, 0, 0);
            }
        });
        batch.clear();
        lastHandOver = Clock::now();
    };

    // A mailbox listed before, and open since, shows its kept rows at once.
    bool shownKept = false;
    if (mailbox && count >= 2) {
        frame.RunOnUiThread([&] {
            MessageListModel* model = frame.m_pMessageList->Model();
            if (!model->ShowKeptRows(mailbox)) return;
            shownKept = true;
            rowsListed = model->rowCount();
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
        callbacks.keepGoing = [&app] { return app.m_bProcessRunning.load() != 0; };
        // The lister threads use every core; the window and the display
        // server come first, so the window never waits for a core.
        callbacks.onThreadStart = [] { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kListerNice); };
        callbacks.deliver = [&](std::vector<tallow::MessageRow>& listed) {
            // Once Stop is confirmed, rows may have been cut short inside their
            // parse: none of this delivery is shown.
            if (app.m_bProcessRunning.load() == 0) return false;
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
            if (!batch.empty() && Clock::now() - lastHandOver >= kBatchInterval) handOver();
            return app.m_bProcessRunning.load() != 0;  // Stop was confirmed: the rows so far stay
        };
        const tallow::ListingEnd end = tallow::ListMessagesInOrder(*mailbox, isImm, 0, callbacks);
        if (!batch.empty()) handOver();
        if (end == tallow::ListingEnd::Complete && everyRow)
            frame.RunOnUiThread([&] { frame.m_pMessageList->Model()->KeepRowsFor(mailbox); });
    }

    const long long rows = rowsListed;
    if (rows != 0) {
        SendText(frame, &CMainFrame::m_strOutputLine, QStringLiteral("Click on emails items to see preview."),
                 WM_ADD_OUTPUT_LINE);
        SendText(frame, &CMainFrame::m_strStatusText, QStringLiteral("%1 [%2]").arg(name).arg(rows),
                 WM_SET_STATUS_TEXT);
        frame.RunOnUiThread([&] {
            frame.m_pMessageList->EnsureLastVisible();
            frame.InfoBox(QStringLiteral("Click on emails items to see preview."));
        });
    }

    frame.SendMessage(WM_PROGRESS_STEP, static_cast<quintptr>(total), 0);
    frame.RunOnUiThread([&] { frame.ShowProgress(false); });
}

}  // namespace

void StartListWorker(CMainFrame& frame) {
    frame.StartWorker([&frame] { ShowMailboxItemsThread(frame); });
}
