#include "app/ScanWorkerStart.h"

#include "app/Application.h"
#include "app/MainFrame.h"
#include "app/WindowMessages.h"
#include "dialogs/SelectFilesDlg.h"
#include "scan/MailboxFile.h"
#include "scan/ProgressSink.h"
#include "scan/ScanWorker.h"
#include "views/XHtmlTree.h"

#include <QProgressBar>

#include <atomic>
#include <memory>

namespace {

using tallow::ScanWorkerHost;

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The scan worker's view of the session and the mailbox tree. Every call
// that touches them runs on the UI thread while the worker waits; only the
// atomic busy flag is read directly.
class FrameScanHost final : public ScanWorkerHost, public tallow::ProgressSink {
public:
    explicit FrameScanHost(CMainFrame& frame) : m_frame(frame), m_session(frame.Session()) {}

    bool IsProcessRunning() override { return m_session.m_bProcessRunning.load() != 0; }
    void ClearProcessRunning() override {
        // The scan's work is done: Stop goes grey before the last box shows.
        m_session.RunOnUiThread([this] {
            m_session.m_bProcessRunning = 0;
            m_frame.UpdateStopButton();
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
        m_session.RunOnUiThread([&] { m_session.m_strCurrentFile = Q(path); });
    }

    int NextMailboxNumber() override {
        int number = 0;
        m_session.RunOnUiThread([&] { number = ++m_session.m_nMailboxCount; });
        return number;
    }
    tallow::MailboxFile* RegisterMailbox(std::unique_ptr<tallow::MailboxFile> file, const std::u16string& path,
                                         bool bIsImm, bool bHasAttachmentsDir) override {
        tallow::MailboxFile* registered = file.get();
        m_session.RunOnUiThread([&] {
            m_session.m_pCurrentMailbox = registered;
            m_session.m_bCurrentIsImm = bIsImm;
            m_session.m_bCurrentHasAttachmentsDir = bHasAttachmentsDir;
            // The loaded list owns the file; the current entry keeps the rest.
            m_session.m_currentEntry.pFile.reset();
            m_session.m_currentEntry.strPath = path;
            m_session.m_currentEntry.bIsImm = bIsImm;
            m_session.m_currentEntry.bHasAttachmentsDir = bHasAttachmentsDir;
            m_session.m_mailboxes.push_back({std::move(file), path, bIsImm, bHasAttachmentsDir});
        });
        return registered;
    }
    tallow::ProgressSink* Progress() override { return this; }

    Node InsertNode(Node parent, const std::u16string& text, int nImage) override {
        HTREEITEM item = nullptr;
        m_session.RunOnUiThread([&] {
            if (CXHtmlTree* tree = m_frame.m_pMailboxTree) {
                auto* hParent = reinterpret_cast<HTREEITEM>(parent);
                item = tree->InsertItem(Q(text), nImage, nImage, hParent, hParent ? TVI_FIRST : TVI_LAST);
            }
        });
        return reinterpret_cast<Node>(item);
    }
    void SetNodeData(Node node, std::uint32_t data) override {
        OnTree(node, [data](CXHtmlTree& tree, HTREEITEM item) { tree.SetItemData(item, data); });
    }
    void SetNodeCheck(Node node, bool bChecked) override {
        OnTree(node, [bChecked](CXHtmlTree& tree, HTREEITEM item) { tree.SetCheck(item, bChecked); });
    }
    void ExpandNode(Node node) override {
        OnTree(node, [](CXHtmlTree& tree, HTREEITEM item) { tree.Expand(item); });
    }

    void AddOutputLine(const std::u16string& line) override { m_session.AddOutputLine(Q(line)); }
    void HideProgress() override {
        m_session.RunOnUiThread([this] {
            m_frame.ShowProgress(false);
            if (QProgressBar* bar = m_frame.ProgressBar()) bar->setValue(0);
        });
    }
    void ShowInfoBox(const std::u16string& text) override {
        m_session.RunOnUiThread([&] { m_frame.InfoBox(Q(text)); });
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
    template <typename Fn>
    void OnTree(Node node, Fn fn) {
        if (!node) return;
        m_session.RunOnUiThread([&] {
            if (CXHtmlTree* tree = m_frame.m_pMailboxTree) fn(*tree, reinterpret_cast<HTREEITEM>(node));
        });
    }

    struct PendingStep {
        std::atomic<uint64_t> value{0};
        std::atomic<bool> posted{false};
    };

    CMainFrame& m_frame;
    MailboxSession& m_session;
    uint64_t m_lastStep = 0;  // worker thread only
    std::shared_ptr<PendingStep> m_step = std::make_shared<PendingStep>();
};

}  // namespace

bool RunSelectFilesDialog(CMainFrame& frame) {
    MailboxSession& session = frame.Session();
    CSelectFilesDlg& dialog = SelectFilesDlg(&frame);
    dialog.SetSelectionTarget(session.m_selectedFiles, session.m_strTempFolder);
    const bool accepted = dialog.DoModal() == QDialog::Accepted;
    dialog.ResetSelectionTarget();  // the dialog outlives the frame
    return accepted;
}

void StartScanWorker(CMainFrame& frame, MailboxSession::BusyGuard busy) {
    frame.Session().StartWorker(std::move(busy), [&frame] {
        FrameScanHost host(frame);
        tallow::ScanWorker(host);
    });
}
