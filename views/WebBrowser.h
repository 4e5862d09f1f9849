#pragma once
// The preview browser. Mail is untrusted: no script, no dialogs, no context
// menu, no downloads, no new windows, and no request leaves the machine.
// Every page comes from memory through the viewer's own scheme
// (views/PreviewScheme.h): a message as the clean multipart/related document
// the preview worker built, the blank page, or a page file the viewer wrote.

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

    // Shows an address of the viewer's scheme, or a page file the viewer
    // wrote (read and served from memory). An empty target or a ".mht"
    // message file shows the blank page: messages are parsed by the preview
    // worker, never here. Failures are absorbed after one retry.
    void Navigate(const QString& target);

    // The address the engine was last pointed at; empty before the first.
    QString ShownUrl() const { return m_shownUrl; }

    // True while a document (not the blank page) is shown.
    bool ShowsDocument() const;

    // Requests the interceptor refused since start-up (tests read it).
    static int BlockedRequestCount();

  signals:
    void navigated(const QString& path, bool ok);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void childEvent(QChildEvent* event) override;

  private:
    bool TryNavigate(const QString& target);

    bool m_bSilent = true;
    QString m_shownUrl;
};
