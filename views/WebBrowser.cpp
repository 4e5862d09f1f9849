#include "views/WebBrowser.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>
#include <unistd.h>

#include "session/BrowserDocumentFile.h"

namespace {

std::atomic<int> g_blockedRequests{0};

// Lets a page load its own local file and the parts inside it; everything
// else (remote images, stylesheets, fonts, frames, other local files) is refused.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetAllowedFile(const QString& path) {
        QMutexLocker lock(&m_mutex);
        m_allowed = path;
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        bool allow = scheme == QLatin1String("data") || scheme == QLatin1String("cid") ||
                     (scheme == QLatin1String("about") && url.path() == QLatin1String("blank"));
        if (!allow && scheme == QLatin1String("file")) {
            QMutexLocker lock(&m_mutex);
            allow = !m_allowed.isEmpty() && url.toLocalFile() == m_allowed;
        }
        if (!allow) {
            ++g_blockedRequests;
            info.block(true);
        }
    }

private:
    QMutex m_mutex;
    QString m_allowed;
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
        if (!isMainFrame) return url.scheme() == QLatin1String("cid") || url.scheme() == QLatin1String("data") ||
                                 url.toString() == QLatin1String("about:blank");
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
    auto* interceptor = new LocalOnlyInterceptor(page);
    page->setUrlRequestInterceptor(interceptor);
    LockDownSettings(page->settings());
    setPage(page);
    connect(this, &QWebEngineView::loadFinished, this,
            [this](bool ok) { emit navigated(m_shownFile, ok); });
    installEventFilter(this);
}

CTallowmereWebBrowser::~CTallowmereWebBrowser() = default;

int CTallowmereWebBrowser::BlockedRequestCount() { return g_blockedRequests.load(); }

void CTallowmereWebBrowser::Navigate(const QString& path) {
    // One retry, then silence: the next navigation works as usual.
    if (!TryNavigate(path)) TryNavigate(path);
}

bool CTallowmereWebBrowser::TryNavigate(const QString& path) {
    QString target = path;
    if (path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive)) {
        target = WriteBrowserDocumentFile(path);
        if (target.isEmpty()) return false;
    }
    auto* silent = static_cast<SilentPage*>(page());
    const QUrl url = target.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromLocalFile(target);
    if (auto* interceptor = page()->findChild<LocalOnlyInterceptor*>()) interceptor->SetAllowedFile(target);
    silent->SetExpectedUrl(url);
    m_shownFile = target;
    load(url);
    return true;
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
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (IsSystemKey(static_cast<QKeyEvent*>(event))) return true;
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
