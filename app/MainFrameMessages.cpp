// The handlers of the frame's private messages; all run on the UI thread.
#include "app/Application.h"
#include "app/CaptionBar.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "resources/ProductInfo.h"
#include "session/ListOperation.h"
#include "session/PreviewOperation.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/OutputWnd.h"
#include "views/PreviewScheme.h"
#include "views/XHtmlTree.h"

#include <QProgressBar>

#include <algorithm>

using namespace tallow::msg;

qintptr CMainFrame::DispatchMessage(unsigned msg, quintptr wParam, qintptr lParam) {
    const auto text = [lParam] { return lParam ? *reinterpret_cast<const QString*>(lParam) : QString(); };
    switch (msg) {
    case WM_SHOW_MAILBOX_ITEMS: return OnShowMailboxItems(wParam, lParam);
    case WM_SHOW_MESSAGE_PREVIEW: return OnShowMessagePreview(wParam);
    case WM_PROGRESS_RESET: return OnProgressReset(wParam, lParam);
    case WM_PROGRESS_STEP: return OnProgressStep(wParam);
    case WM_LOG_APPEND: return OnLogAppend(wParam, lParam);
    case WM_SELECT_OUTPUT_TAB: return OnSelectOutputTab(wParam);
    case WM_SET_STATUS_TEXT: return OnSetStatusText(text());
    case WM_NAVIGATE_PREVIEW: return OnNavigatePreview(text());
    case WM_ADD_OUTPUT_LINE: return OnAddOutputLine(text());
    default: return 0;
    }
}

qintptr CMainFrame::OnShowMailboxItems(quintptr, qintptr lParam) {
    auto* item = reinterpret_cast<QTreeWidgetItem*>(lParam);
    m_hSelectedItem = item;  // kept even when the request is refused
    if (IsBusy()) {
        if (m_pMailboxTree && item) {
            m_pMailboxTree->SelectItem(item);
            m_pMailboxTree->SetDropHilite(item);
        }
        InfoBox(tallow::product::kBusyMessage);
        return 0;
    }
    MailboxSession& session = *m_pSession;
    MailboxSession::BusyGuard busy = session.Begin();
    session.DeleteFolderContents(session.GetTempWorkFolder());
    session.m_pPreviewedMailbox = nullptr;
    m_pHeaderViewer->Reset();
    ShowBlankPreview();
    OnSelectOutputTab(0);
    // Only a mailbox's count node lists; a root node holds the full path.
    QTreeWidgetItem* parent = item && m_pMailboxTree ? m_pMailboxTree->GetParentItem(item) : nullptr;
    const quintptr number = parent ? m_pMailboxTree->GetItemData(item) : 0;
    if (number == 0 || number > session.m_mailboxes.size()) return 1;  // the guard ends the operation
    m_pListOperation->Start(std::move(busy), number, m_pMailboxTree->GetItemText(parent));
    return 1;
}

qintptr CMainFrame::OnShowMessagePreview(quintptr wParam) {
    if (IsBusy()) {
        InfoBox(tallow::product::kBusyMessage);
        return 0;
    }
    MailboxSession& session = *m_pSession;
    MailboxSession::BusyGuard busy = session.Begin();
    const int row = static_cast<int>(wParam);
    const bool validRow = m_pMessageList && row >= 0 && row < m_pMessageList->GetItemCount();
    const uint64_t message = validRow ? m_pMessageList->GetItemData(row) : 0;  // the message, not the row
    session.m_pPreviewedMailbox = session.m_pCurrentMailbox;
    if (validRow) session.m_nPreviewedMessage = message;
    m_pHeaderViewer->Reset();
    // The preview of a search's hit marks the words of the search.
    const QString query =
        m_pMessageList && m_pMessageList->Model()->ShowsResults() ? session.m_strSearchQuery : QString();
    m_pPreviewOperation->Start(std::move(busy), validRow, message, query);
    return 1;
}

qintptr CMainFrame::OnProgressReset(quintptr wParam, qintptr lParam) {
    // Bounds up to 65,535 are the bar's own; larger ones are scaled onto
    // 0..65,535 so that the bar fills in proportion for any count.
    m_progressLow = static_cast<qint64>(wParam);
    m_progressHigh = std::max<qint64>(static_cast<qint64>(lParam), m_progressLow);
    QProgressBar* bar = ProgressBar();
    if (m_progressHigh <= kProgressBarLimit) {
        const int low = static_cast<int>(m_progressLow);
        const int high = static_cast<int>(m_progressHigh);
        // An empty range would turn Qt's bar into a busy indicator.
        bar->setRange(low, high > low ? high : low + 1);
    } else {
        bar->setRange(0, kProgressBarLimit);
    }
    bar->setValue(bar->minimum());
    return 1;
}

qintptr CMainFrame::OnProgressStep(quintptr wParam) {
    const auto pos = static_cast<qintptr>(wParam);
    if (pos <= 0) return 1;  // 0 and negative positions leave the bar alone
    QProgressBar* bar = ProgressBar();
    // Like the native control, a position past the range end shows as full.
    if (m_progressHigh <= kProgressBarLimit) {
        bar->setValue(static_cast<int>(qMin<qintptr>(pos, bar->maximum())));
    } else {
        const qint64 done = std::clamp<qint64>(pos - m_progressLow, 0, m_progressHigh - m_progressLow);
        const auto scaled = static_cast<double>(done) / static_cast<double>(m_progressHigh - m_progressLow);
        bar->setValue(static_cast<int>(scaled * kProgressBarLimit));
    }
    return 1;
}

qintptr CMainFrame::OnLogAppend(quintptr wParam, qintptr lParam) {
    if (wParam != 0 && lParam > 0)
        TheApp().WriteLogBytes(reinterpret_cast<const char*>(wParam), static_cast<size_t>(lParam));
    return 1;
}

qintptr CMainFrame::OnSelectOutputTab(quintptr wParam) {
    m_pOutputWnd->SetActiveTab(static_cast<int>(wParam));
    return 1;
}

qintptr CMainFrame::OnSetStatusText(const QString& text) {
    m_pCaptionBar->SetText(text);
    return 1;
}

void CMainFrame::ShowBlankPreview() { OnNavigatePreview(PreviewBlankUrl().toString()); }

qintptr CMainFrame::OnNavigatePreview(const QString& url) {
    m_lastPreviewUrl = url;
    m_pHeaderViewer->Navigate(url);
    m_pHeaderViewer->update();
    return 1;
}

qintptr CMainFrame::OnAddOutputLine(const QString& line) {
    m_pOutputWnd->AppendLine(line);
    TheApp().WriteLogLine(line);
    return 1;
}
