#include "views/WebBrowser.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <unistd.h>
#include <atomic>

#include "views/PreviewScheme.h"

namespace {

std::atomic<int> g_blockedRequests{0};

// Lets a page load what the viewer serves through its own scheme and the
// parts inside that document; everything else (remote images, stylesheets,
// fonts, frames, local files) is refused.
class PreviewOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        const bool allow = IsPreviewUrl(url) || scheme == QLatin1String("data") || scheme == QLatin1String("cid");
        if (!allow) {
            ++g_blockedRequests;
            info.block(true);
        }
    }
};

// A page that never opens a dialog, a window or a file chooser, and follows
// no link: the preview shows the message and nothing else.
class SilentPage : public QWebEnginePage {
  public:
    SilentPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
    }
    void SetExpectedUrl(const QUrl& url) { m_expected = url; }

  protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame) return url.scheme() == QLatin1String("cid") || url.scheme() == QLatin1String("data");
        return url == m_expected;
    }

  private:
    QUrl m_expected;
};

QWebEngineProfile* SharedProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // Off the record: nothing of a message is cached or stored on disk.
        profile = new QWebEngineProfile(qApp);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        InstallPreviewSchemeHandler(profile);
    }
    return profile;
}

void LockDownSettings(QWebEngineSettings* s) {
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);  // inline parts of the message
}

bool IsSystemKey(const QKeyEvent* key) {
    return (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F10 || key->key() == Qt::Key_Alt;
}

}  // namespace

CTallowmereWebBrowser::CTallowmereWebBrowser(QWidget* parent) : QWebEngineView(parent) {
    // The engine's sandbox cannot start as root (CI); everyone else keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new SilentPage(SharedProfile(), this);
    auto* interceptor = new PreviewOnlyInterceptor(page);
    page->setUrlRequestInterceptor(interceptor);
    LockDownSettings(page->settings());
    setPage(page);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) { emit navigated(m_shownUrl, ok); });
    installEventFilter(this);
}

CTallowmereWebBrowser::~CTallowmereWebBrowser() { DropPreviewDocument(QUrl(m_shownUrl)); }

int CTallowmereWebBrowser::BlockedRequestCount() { return g_blockedRequests.load(); }

void CTallowmereWebBrowser::Navigate(const QString& path) {
    // One retry, then silence: the next navigation works as usual.
    if (!TryNavigate(path)) TryNavigate(path);
}

bool CTallowmereWebBrowser::TryNavigate(const QString& target) {
    QUrl url;
    if (IsPreviewUrl(QUrl(target))) {
        url = QUrl(target);
    } else if (target.isEmpty() || target.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive)) {
        // A message file is the preview worker's to parse, never this
        // thread's: until its document is handed over, the page stays blank.
        url = PreviewBlankUrl();
    } else {
        // A page the viewer wrote (a print document): read here and served
        // from memory like every other page.
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = file.readAll();
        const QString slot = QStringLiteral("page-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        const bool html = target.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                          target.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
        url = html ? PublishPreviewPage(slot, bytes)
                   : PublishPreviewDocument(slot, tallow::SplitBrowserDocument(std::string_view(
                                                      bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    auto* silent = static_cast<SilentPage*>(page());
    silent->SetExpectedUrl(url);
    const QUrl previous(m_shownUrl);
    m_shownUrl = url.toString();
    if (previous != url) DropPreviewDocument(previous);
    load(url);
    return true;
}

bool CTallowmereWebBrowser::ShowsDocument() const {
    const QUrl shown(m_shownUrl);
    return IsPreviewUrl(shown) && shown != PreviewBlankUrl();
}

void CTallowmereWebBrowser::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void CTallowmereWebBrowser::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The engine draws through a child widget it creates later; it gets the same filter.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool CTallowmereWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        break;
    case QEvent::ContextMenu: return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (IsSystemKey(static_cast<QKeyEvent*>(event))) return true;
        break;
    default: break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
