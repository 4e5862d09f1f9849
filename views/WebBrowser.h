#pragma once
// The preview browser. Mail is untrusted: no script, no dialogs, no context
// menu, no downloads, no new windows, and no request leaves the machine.
// A rendered message file is not given to the engine's own MIME HTML reader
// (which loses bare-LF, 8bit and single-part messages); the host turns it into
// a clean multipart/related document first and shows that.

#include <QString>
#include <QWebEngineView>

class QWebEngineProfile;

class CTallowmereWebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int kControlId = 330;

    explicit CTallowmereWebBrowser(QWidget* parent = nullptr);
    ~CTallowmereWebBrowser() override;

    // While silent the engine shows no dialog of its own. Always true here;
    // kept so the frame's navigation reads like the window it drives.
    void SetSilent(bool on) { m_bSilent = on; }
    bool IsSilent() const { return m_bSilent; }

    // Shows a local file: an ".html" page as it is, a ".mht" message through the
    // clean document. Failures are absorbed after one retry.
    void Navigate(const QString& path);

    // The local file the engine was last pointed at (the clean document for a
    // ".mht" message); empty when nothing is shown.
    QString ShownFile() const { return m_shownFile; }

    // Requests the interceptor refused since start-up (tests read it).
    static int BlockedRequestCount();

signals:
    void navigated(const QString& path, bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool TryNavigate(const QString& path);

    bool m_bSilent = true;
    QString m_shownFile;
};
