#include "session/PreviewOperation.h"

#include "presentation/PreviewDocument.h"
#include "search/Highlight.h"
#include "search/SearchQuery.h"

namespace {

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

PreviewOperation::PreviewOperation(MailboxSession& session, QObject* parent) : QObject(parent), m_session(session) {}

void PreviewOperation::Start(MailboxSession::BusyGuard busy, bool validRow, uint64_t index,
                             const QString& searchQuery) {
    MailboxSession& session = m_session;
    tallow::MailboxFile* mailbox = session.m_pCurrentMailbox;
    const bool isImm = session.m_bCurrentIsImm;
    const QString tempFolder = session.m_strTempFolder;
    if (mailbox) mailbox->m_attachmentPaths.clear();
    // Read here, before the worker exists: its only hand-over is the finished preview.
    emit previewCleared();

    session.StartWorker(std::move(busy), [this, &session, mailbox, isImm, tempFolder, validRow, index, searchQuery] {
        // A mailbox whose file could not be opened has offsets but nothing to read.
        if (!validRow || !mailbox || !mailbox->IsOpen()) return;

        // One read and one parse, off the UI thread; Stop ends the parse of a
        // large message too.
        tallow::PreviewOptions options;
        options.withBrowserDocument = true;
        if (!searchQuery.isEmpty()) options.marks = SearchMarks(searchQuery);
        const tallow::PreviewDocument preview =
            tallow::BuildPreviewDocument(*mailbox, index, isImm, tempFolder.toStdU16String(), options);
        if (!preview.bWritten || session.m_bProcessRunning.load() == 0) return;  // the browser keeps the blank page
        const std::vector<tallow::BrowserDocumentPart> document = tallow::SplitBrowserDocument(preview.browserDocument);

        PreviewTexts texts;
        texts.subject = QString::fromStdU16String(preview.summary.Subject);
        texts.from = QString::fromStdU16String(preview.summary.From);
        texts.to = QString::fromStdU16String(preview.summary.To);
        texts.date = QString::fromStdU16String(preview.summary.Date);
        for (const std::u16string& name : preview.attachmentItems) texts.attachments << QString::fromStdU16String(name);
        // The header box, the browser and the attachment strip, from the same value.
        session.RunOnUiThread([&] {
            emit previewReady(texts, document);
            mailbox->m_attachmentPaths.clear();
        });
    });
}
