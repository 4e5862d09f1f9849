#include "views/PreviewWorker.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "presentation/PreviewDocument.h"
#include "search/Highlight.h"
#include "search/SearchQuery.h"
#include "views/HeaderViewer.h"
#include "views/MessageList.h"
#include "views/PreviewScheme.h"

namespace {

using namespace tallow::msg;

QString Q(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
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

PreviewRequest PreparePreview(CMainFrame& frame) {
    CTallowFenwickProjApp& app = TheApp();
    PreviewRequest request;
    CTallowmereTopListCtrl* list = frame.m_pMessageList;
    if (list && list->Model()->ShowsResults()) request.searchQuery = frame.m_strSearchQuery;
    request.validRow = list && frame.m_nPreviewItem >= 0 && frame.m_nPreviewItem < list->GetItemCount();
    if (request.validRow) request.index = list->GetItemData(frame.m_nPreviewItem);  // the message, not the row
    request.mailbox = frame.m_pCurrentMailbox;
    request.isImm = frame.m_bCurrentIsImm;
    request.tempFolder = app.m_strTempFolder;
    if (request.mailbox) request.mailbox->m_attachmentPaths.clear();

    // A blank page first, and the "File Viewer" tab to the front.
    frame.m_strPreviewUrl = app.CreateBlankPreviewPage();
    frame.SendMessage(WM_NAVIGATE_PREVIEW, 0, 0);
    frame.SendMessage(WM_SELECT_OUTPUT_TAB, 1, 0);
    frame.m_pHeaderViewer->update();
    return request;
}

int ShowMessagePreviewThread(CMainFrame& frame, const PreviewRequest& request) {
    CTallowFenwickProjApp& app = TheApp();
    tallow::MailboxFile* mailbox = request.mailbox;

    // A mailbox whose file could not be opened has offsets but nothing to read.
    if (!request.validRow || !mailbox || !mailbox->IsOpen()) {
        app.m_bProcessRunning = 0;
        return 1;
    }

    // One read and one parse, here off the UI thread; Stop ends the parse of
    // a large message too.
    tallow::PreviewOptions options;
    options.withBrowserDocument = true;
    if (!request.searchQuery.isEmpty()) options.marks = SearchMarks(request.searchQuery);
    const tallow::PreviewDocument preview = tallow::BuildPreviewDocument(
        *mailbox, request.index, request.isImm, request.tempFolder.toStdU16String(), options);
    if (!preview.bWritten || app.m_bProcessRunning.load() == 0) {
        app.m_bProcessRunning = 0;  // the browser keeps the blank page
        return 1;
    }
    const QUrl document = PublishPreviewDocument(kMessagePreviewSlot, tallow::SplitBrowserDocument(preview.browserDocument));

    // The header box, the browser and the attachment strip, from the same value.
    frame.RunOnUiThread([&] {
        const tallow::MessageSummary& s = preview.summary;
        frame.m_pHeaderViewer->SetHeaderTexts(Q(s.Subject), Q(s.From), Q(s.To), Q(s.Date));
        frame.m_strPreviewUrl = document.toString();
        frame.SendMessage(WM_NAVIGATE_PREVIEW, 0, 0);
        for (const std::u16string& name : preview.attachmentItems)
            frame.m_pHeaderViewer->AddAttachment(Q(name));
        if (mailbox) mailbox->m_attachmentPaths.clear();
        frame.m_pHeaderViewer->update();
    });

    app.m_bProcessRunning = 0;
    return 1;
}

void StartPreviewWorker(CMainFrame& frame) {
    // Read here, on the UI thread, before the worker exists: the worker's
    // only hand-over is the finished preview.
    const PreviewRequest request = PreparePreview(frame);
    frame.StartWorker([&frame, request] { ShowMessagePreviewThread(frame, request); });
}
