#include "views/PreviewWorker.h"

#include <QString>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "mime/RunFlag.h"
#include "presentation/MessagePreview.h"
#include "search/Highlight.h"
#include "search/SearchQuery.h"
#include "views/BrowserDocumentFile.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"

namespace {

using namespace tallow::msg;

QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

void Navigate(CMainFrame& frame, const QString& url) {
    frame.RunOnUiThread([&] {
        frame.m_strPreviewUrl = url;
        frame.SendMessage(WM_NAVIGATE_PREVIEW, 0, 0);
    });
}

// The ranges of a text run that hold the words of the search.
tallow::MarkRanges SearchMarks(const QString& query) {
    tallow::search::SearchQuery parsed;
    std::string error;
    if (!parsed.Parse(query.toStdString(), error)) return {};
    return [terms = parsed.HighlightTerms()](std::u16string_view text) {
        std::vector<std::pair<size_t, size_t>> ranges;
        for (const tallow::search::TextRange& r : tallow::search::FindHighlightRanges(text, terms))
            ranges.emplace_back(r.begin, r.end);
        return ranges;
    };
}

}  // namespace

int ShowMessagePreviewThread(CMainFrame& frame) {
    CTallowFenwickProjApp& app = TheApp();

    uint64_t index = 0;
    bool validRow = false;
    tallow::MailboxFile* mailbox = nullptr;
    bool isImm = false;
    QString tempFolder;
    QString searchQuery;
    frame.RunOnUiThread([&] {
        if (frame.m_pMessageList && frame.m_pMessageList->Model()->ShowsResults()) searchQuery = frame.m_strSearchQuery;
        CTallowmereTopListCtrl* list = frame.m_pMessageList;
        validRow = list && frame.m_nPreviewItem >= 0 && frame.m_nPreviewItem < list->GetItemCount();
        if (validRow) index = list->GetItemData(frame.m_nPreviewItem);  // the message, not the row
        mailbox = frame.m_pCurrentMailbox;
        isImm = frame.m_bCurrentIsImm;
        tempFolder = app.m_strTempFolder;
        if (mailbox) mailbox->m_attachmentPaths.clear();
    });

    // A blank page first, and the "File Viewer" tab to the front.
    frame.RunOnUiThread([&] {
        frame.m_strPreviewUrl = app.CreateBlankPreviewPage();
        frame.SendMessage(WM_NAVIGATE_PREVIEW, 0, 0);
        frame.SendMessage(WM_SELECT_OUTPUT_TAB, 1, 0);
        frame.m_pHeaderViewer->update();
    });

    // A mailbox whose file could not be opened has offsets but nothing to read.
    if (!validRow || !mailbox || !mailbox->IsOpen()) {
        app.m_bProcessRunning = 0;
        return 1;
    }

    const tallow::PreviewResult preview =
        tallow::RenderMessagePreview(*mailbox, index, isImm, tempFolder.toStdU16String());
    if (!preview.bWritten || app.m_bProcessRunning.load() == 0) {
        app.m_bProcessRunning = 0;  // the browser keeps the blank page
        return 1;
    }

    // The browser's document is parsed here, off the UI thread; Stop ends
    // the parse of a large message too.
    {
        const tallow::mime::RunFlagScope stoppable(mailbox->m_bRun);
        if (searchQuery.isEmpty()) WriteBrowserDocumentFile(Q(preview.strMhtPath));
        else WriteMarkedBrowserDocumentFile(Q(preview.strMhtPath), SearchMarks(searchQuery));
    }
    if (app.m_bProcessRunning.load() == 0) return 1;  // a stopped parse leaves a partial document

    frame.RunOnUiThread([&] {
        const tallow::MessageSummary& s = preview.summary;
        frame.m_pHeaderViewer->SetHeaderTexts(Q(s.Subject), Q(s.From), Q(s.To), Q(s.Date));
    });
    Navigate(frame, Q(preview.strMhtPath));
    frame.RunOnUiThread([&] {
        for (const std::u16string& name : preview.attachmentItems)
            frame.m_pHeaderViewer->AddAttachment(Q(name));
        if (mailbox) mailbox->m_attachmentPaths.clear();
        frame.m_pHeaderViewer->update();
    });

    app.m_bProcessRunning = 0;
    return 1;
}

void StartPreviewWorker(CMainFrame& frame) {
    frame.StartWorker([&frame] { ShowMessagePreviewThread(frame); });
}
