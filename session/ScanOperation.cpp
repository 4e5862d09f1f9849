#include "session/ScanOperation.h"

#include <QMetaObject>

#include <atomic>
#include <memory>

#include "scan/MailboxFile.h"
#include "scan/ProgressSink.h"
#include "scan/ScanWorker.h"

namespace {

// The scan worker's view of the session and the operation's signals. Every
// call that touches them runs on the UI thread while the worker waits; only
// the atomic busy flag is read directly.
class SessionScanHost final : public tallow::ScanWorkerHost, public tallow::ProgressSink {
  public:
    SessionScanHost(MailboxSession& session, ScanOperation& operation) : m_session(session), m_op(operation) {}

    bool IsProcessRunning() override { return m_session.m_bProcessRunning.load() != 0; }
    void ClearProcessRunning() override {
        // The scan's work is done: Stop goes grey before the last box shows.
        m_session.RunOnUiThread([this] {
            m_session.m_bProcessRunning = 0;
            emit m_session.busyChanged(m_session.IsBusy());
        });
    }

    std::size_t SelectedFileCount() override {
        std::size_t count = 0;
        m_session.RunOnUiThread([&] { count = static_cast<std::size_t>(m_session.m_selectedFiles.size()); });
        return count;
    }
    std::u16string SelectedFile(std::size_t index) override {
        std::u16string path;
        m_session.RunOnUiThread([&] {
            const QStringList& files = m_session.m_selectedFiles;
            if (index < static_cast<std::size_t>(files.size())) path = files[index].toStdU16String();
        });
        return path;
    }
    void ClearSelectedFiles() override {
        m_session.RunOnUiThread([this] { m_session.m_selectedFiles.clear(); });
    }
    void SetCurrentFile(const std::u16string& path) override {
        m_session.RunOnUiThread([&] { m_session.m_strCurrentFile = QString::fromStdU16String(path); });
    }

    int NextMailboxNumber() override {
        int number = 0;
        m_session.RunOnUiThread([&] { number = ++m_session.m_nMailboxCount; });
        return number;
    }
    tallow::MailboxFile* RegisterMailbox(std::unique_ptr<tallow::MailboxFile> file, const std::u16string& path,
                                         bool bIsImm, bool bHasAttachmentsDir) override {
        tallow::MailboxFile* registered = nullptr;
        m_session.RunOnUiThread([&] {
            registered = m_session.AddMailbox({std::move(file), path, bIsImm, bHasAttachmentsDir});
        });
        return registered;
    }
    tallow::ProgressSink* Progress() override { return this; }

    Node InsertNode(Node parent, const std::u16string& text, int nImage) override {
        ScanOperation::Node node = 0;
        m_session.RunOnUiThread(
            [&] { emit m_op.nodeInserted(parent, QString::fromStdU16String(text), nImage, &node); });
        return node;
    }
    void SetNodeData(Node node, std::uint32_t data) override {
        if (node) m_session.RunOnUiThread([&] { emit m_op.nodeDataSet(node, data); });
    }
    void SetNodeCheck(Node node, bool bChecked) override {
        if (node) m_session.RunOnUiThread([&] { emit m_op.nodeChecked(node, bChecked); });
    }
    void ExpandNode(Node node) override {
        if (node) m_session.RunOnUiThread([&] { emit m_op.nodeExpanded(node); });
    }

    void AddOutputLine(const std::u16string& line) override {
        m_session.AddOutputLine(QString::fromStdU16String(line));
    }
    void HideProgress() override {
        m_session.RunOnUiThread([this] { emit m_op.progressHidden(); });
    }
    void ShowInfoBox(const std::u16string& text) override {
        m_session.RunOnUiThread([&] { emit m_op.infoBoxRequested(QString::fromStdU16String(text)); });
    }

    // The scans report every hundredth position. A changed per-mille value
    // goes to the UI thread without the worker waiting for it: at most one
    // update is in flight, and it shows the latest value when it lands. Posted
    // events keep their order, so the update lands before the worker's next
    // blocking call (the count line, hiding the bar) is handled.
    void ProgressReset(uint64_t wParam, uint64_t lParam) override {
        m_lastStep = 0;
        m_session.ResetProgress(static_cast<qint64>(wParam), static_cast<qint64>(lParam));
    }
    void ProgressStep(uint64_t wParam) override {
        if (wParam == m_lastStep) return;
        m_lastStep = wParam;
        m_step->value.store(wParam);
        if (m_step->posted.exchange(true)) return;
        MailboxSession* session = &m_session;
        QMetaObject::invokeMethod(
            session,
            [session, step = m_step] {
                step->posted.store(false);
                emit session->progressStepped(static_cast<qint64>(step->value.load()));
            },
            Qt::QueuedConnection);
    }

  private:
    struct PendingStep {
        std::atomic<uint64_t> value{0};
        std::atomic<bool> posted{false};
    };

    MailboxSession& m_session;
    ScanOperation& m_op;
    uint64_t m_lastStep = 0;  // worker thread only
    std::shared_ptr<PendingStep> m_step = std::make_shared<PendingStep>();
};

}  // namespace

ScanOperation::ScanOperation(MailboxSession& session, QObject* parent) : QObject(parent), m_session(session) {}

void ScanOperation::Start(MailboxSession::BusyGuard busy) {
    m_session.StartWorker(std::move(busy), [this] {
        SessionScanHost host(m_session, *this);
        tallow::ScanWorker(host);
    });
}
