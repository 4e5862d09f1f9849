/*
 * Implements the session's mailbox list, its work-folder helpers, the busy accounting and the
 * report forwarding. MakeCurrent copies the chosen entry's file pointer, path and flags into the
 * current-mailbox fields, and AddMailbox appends an entry and then calls it. Each BusyGuard adds
 * to m_nGuards, and the last release calls EndOperation, which clears the run flag, re-arms every
 * file's m_bRun and emits busyChanged. StartWorker keeps its guard alive in a shared pointer until
 * a queued call on the UI thread releases it after the body returns. The report functions all go
 * through RunOnUiThread, so their signals are emitted on the session's thread.
 */
#include "session/MailboxSession.h"

#include <QMetaObject>
#include <QThread>

#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "host/WorkFolder.h"

MailboxSession::MailboxSession(QObject* parent) : QObject(parent) {}

MailboxSession::~MailboxSession() = default;

// ---- the open mailboxes ----

bool MailboxSession::MakeCurrent(size_t number) {
    // number is 1-based: 0 and anything past the list size are refused, so number 3 with two
    // entries returns false and leaves the current mailbox unchanged.
    if (number == 0 || number > m_mailboxes.size()) return false;
    tallow::MailboxEntry& entry = m_mailboxes[number - 1];
    m_pCurrentMailbox = entry.pFile.get();
    m_strCurrentFile = QString::fromStdU16String(entry.strPath);
    m_bCurrentIsImm = entry.bIsImm;
    m_bCurrentHasAttachmentsDir = entry.bHasAttachmentsDir;
    return true;
}

tallow::MailboxFile* MailboxSession::AddMailbox(tallow::MailboxEntry entry) {
    // The list owns the file; the current entry keeps the rest.
    m_currentEntry.pFile.reset();
    // These copies must come before the push_back, which moves the entry's path and file away.
    m_currentEntry.strPath = entry.strPath;
    m_currentEntry.bIsImm = entry.bIsImm;
    m_currentEntry.bHasAttachmentsDir = entry.bHasAttachmentsDir;
    m_mailboxes.push_back(std::move(entry));
    // The new entry is last, so its 1-based number equals the new size; MakeCurrent sets
    // m_pCurrentMailbox, which is what is returned.
    MakeCurrent(m_mailboxes.size());
    return m_pCurrentMailbox;
}

void MailboxSession::FreeMailboxes() {
    for (tallow::MailboxEntry& entry : m_mailboxes) {
        m_pCurrentMailbox = entry.pFile.get();
        entry.pFile.reset();
        m_pCurrentMailbox = nullptr;
    }
    m_mailboxes.clear();
    m_currentEntry = tallow::MailboxEntry{};
    // Dropping the previewed-mailbox pointer keeps it from naming a file that was just freed.
    m_pPreviewedMailbox = nullptr;
}

// ---- the work folder ----

QString MailboxSession::GetTempWorkFolder() const {
    return QString::fromStdU16String(tallow::GetTempWorkFolder(m_strTempFolder.toStdU16String()));
}

void MailboxSession::DeleteFolderContents(const QString& folder) const {
    // An empty folder name is ignored rather than passed on.
    if (folder.isEmpty()) return;
    tallow::DeleteFolderContents(folder.toStdU16String());
}

void MailboxSession::RemoveTempWorkFolder() const { tallow::RemoveTempWorkFolder(m_strTempFolder.toStdU16String()); }

// ---- the busy state ----

MailboxSession::BusyGuard::BusyGuard(MailboxSession& session) : m_session(&session) {
    session.m_bProcessRunning = 1;
    // Every guard sets the run flag, but only the first of overlapping guards emits
    // busyChanged(true); later ones only raise the count.
    if (session.m_nGuards++ == 0) emit session.busyChanged(true);
}

MailboxSession::BusyGuard::BusyGuard(BusyGuard&& other) noexcept : m_session(std::exchange(other.m_session, {})) {}

MailboxSession::BusyGuard& MailboxSession::BusyGuard::operator=(BusyGuard&& other) noexcept {
    if (this != &other) {
        // Releasing first ends this guard's own hold before it takes over the other's, so the
        // count stays right.
        Release();
        m_session = std::exchange(other.m_session, {});
    }
    return *this;
}

MailboxSession::BusyGuard::~BusyGuard() { Release(); }

void MailboxSession::BusyGuard::Release() {
    // exchange empties the guard before counting down, so a second Release or the destructor does
    // nothing; a null QPointer after the session died also skips.
    if (MailboxSession* session = std::exchange(m_session, {}).data()) {
        // With two guards held, the first release takes m_nGuards from 2 to 1 and nothing else
        // happens.
        if (--session->m_nGuards == 0) session->EndOperation();
    }
}

void MailboxSession::EndOperation() {
    m_bProcessRunning = 0;
    // A Stop that the worker's parser never saw must not stop the next operation.
    for (tallow::MailboxEntry& entry : m_mailboxes)
        if (entry.pFile) entry.pFile->m_bRun = 1;
    emit busyChanged(IsBusy());
}

void MailboxSession::StartWorker(BusyGuard guard, std::function<void()> body, std::function<void()> then) {
    // Set before the thread exists, so IsBusy is true from this call on.
    m_bWorkerAlive = true;
    // The guard is move-only and std::function needs a copyable callable, so it is shared; the
    // worker and the queued call keep it alive until the UI thread releases it.
    auto held = std::make_shared<BusyGuard>(std::move(guard));
    std::thread([this, held, body = std::move(body), then = std::move(then)] {
        QString failure;
        try {
            body();
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("Not enough memory: the operation stopped.");
        } catch (const std::exception& e) {
            failure = QStringLiteral("The operation stopped after an error: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            failure = QStringLiteral("The operation stopped after an unknown error.");
        }
        // What the worker held is freed by now: say so and end the operation.
        if (!failure.isEmpty()) {
            // These blocking calls are made from the worker and wait for the UI thread.
            ShowProgress(false);
            AddOutputLine(failure);
        }
        // The worker has let go of everything: now new operations may start.
        QMetaObject::invokeMethod(
            this,
            [this, held, then] {
                // Clearing the flag before Release lets EndOperation's busyChanged report idle
                // when this was the last guard.
                m_bWorkerAlive = false;
                held->Release();
                emit busyChanged(IsBusy());  // also when the worker ran without a guard of its own
                if (then) then();
            },
            Qt::QueuedConnection);
    }).detach();
}

bool MailboxSession::IsBusy() const { return m_bProcessRunning.load() != 0 || m_nGuards > 0 || m_bWorkerAlive.load(); }

void MailboxSession::RequestStop() {
    m_bProcessRunning = 0;
    // Only the current mailbox's parser is told to stop; EndOperation re-arms every file
    // afterwards.
    if (m_pCurrentMailbox) m_pCurrentMailbox->m_bRun = 0;
    emit busyChanged(IsBusy());
}

void MailboxSession::RunOnUiThread(const std::function<void()>& fn) {
    // On the session's own thread a blocking queued call would deadlock, so fn runs directly.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&] { fn(); }, Qt::BlockingQueuedConnection);
}

// ---- reports ----

void MailboxSession::SetStatusText(const QString& text) {
    // text is captured by reference; the wait in RunOnUiThread keeps it valid while the signal is
    // emitted.
    RunOnUiThread([&] { emit statusTextChanged(text); });
}

void MailboxSession::AddOutputLine(const QString& line) {
    RunOnUiThread([&] { emit outputLineAdded(line); });
}

void MailboxSession::SelectOutputTab(int tab) {
    RunOnUiThread([&] { emit outputTabSelected(tab); });
}

void MailboxSession::NavigatePreview(const QString& url) {
    RunOnUiThread([&] { emit previewNavigated(url); });
}

void MailboxSession::ShowProgress(bool show) {
    RunOnUiThread([&] { emit progressShown(show); });
}

void MailboxSession::ResetProgress(qint64 low, qint64 high) {
    RunOnUiThread([&] { emit progressReset(low, high); });
}

void MailboxSession::StepProgress(qint64 position) {
    RunOnUiThread([&] { emit progressStepped(position); });
}
