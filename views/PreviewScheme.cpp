#include "views/PreviewScheme.h"

#include <QBuffer>
#include <QHash>
#include <QMutex>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

constexpr char kCidScheme[] = "cid";
// One host for every page: a navigation within one site keeps its renderer,
// which makes it several times faster than one to another site.
const QString kHost = QStringLiteral("view");
const QByteArray kBlankPage = "<html><head><title></title></head><body></body></html>";

struct Resource {
    QByteArray bytes;  // shared, not copied, by every reply
    QByteArray mimeType;
};

struct Document {
    quint64 serial = 0;
    Resource body;
    QHash<QString, Resource> inlineParts;  // by "cid:<reference>"
};

struct Store {
    QMutex mutex;
    QHash<QString, Document> bySlot;
    QString lastServed;  // the slot whose page was served last
    quint64 nextSerial = 1;
};

Store& Documents() {
    static Store* store = new Store;  // outlives every page that may still ask
    return *store;
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

QByteArray TypeOf(const tallow::BrowserDocumentPart& part) {
    QByteArray type = Bytes(part.contentType.empty() ? std::string("application/octet-stream") : part.contentType);
    if (!part.charset.empty()) type += ";charset=" + Bytes(part.charset);
    return type;
}

// "tallow-preview://view/<slot>/<serial>" split; false for any other address.
bool ParseDocumentUrl(const QUrl& url, QString& slot, quint64& serial) {
    if (!IsPreviewUrl(url) || url.host() != kHost) return false;
    const QStringList parts = url.path().split(QLatin1Char('/'));
    if (parts.size() != 3 || !parts[0].isEmpty()) return false;
    bool ok = false;
    serial = parts[2].toULongLong(&ok);
    slot = parts[1];
    return ok;
}

QUrl Publish(const QString& slot, Document document) {
    Store& store = Documents();
    quint64 serial = 0;
    {
        // Numbered under the lock: of two publishers the later one stays.
        QMutexLocker lock(&store.mutex);
        serial = document.serial = store.nextSerial++;
        store.bySlot.insert(slot, std::move(document));
    }
    return QUrl(QStringLiteral("%1://%2/%3/%4").arg(QLatin1String(kPreviewScheme), kHost, slot).arg(serial));
}

void Reply(QWebEngineUrlRequestJob* job, const Resource& resource) {
    auto* buffer = new QBuffer(job);
    buffer->setData(resource.bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(resource.mimeType, buffer);
}

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QUrl url = job->requestUrl();
        if (url.scheme() == QLatin1String(kCidScheme)) {
            ReplyInlinePart(job, url);
            return;
        }
        Resource resource{kBlankPage, QByteArrayLiteral("text/html")};
        QString slot;
        quint64 serial = 0;
        if (ParseDocumentUrl(url, slot, serial)) {
            Store& store = Documents();
            QMutexLocker lock(&store.mutex);
            const auto it = store.bySlot.constFind(slot);
            if (it != store.bySlot.constEnd() && it->serial == serial) {
                resource = it->body;
                store.lastServed = slot;
            }
        }
        // Anything else (a replaced document, a made-up address) is the blank page.
        Reply(job, resource);
    }

  private:
    // A part of the document served last: a page asks for its parts right
    // after its body, and one page loads at a time (the frame's busy state).
    static void ReplyInlinePart(QWebEngineUrlRequestJob* job, const QUrl& url) {
        if (!IsPreviewUrl(job->initiator())) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        Store& store = Documents();
        QMutexLocker lock(&store.mutex);
        const auto doc = store.bySlot.constFind(store.lastServed);
        if (doc != store.bySlot.constEnd()) {
            for (const QString& key : {url.toString(QUrl::FullyEncoded), url.toString(QUrl::FullyDecoded)}) {
                const auto part = doc->inlineParts.constFind(key);
                if (part != doc->inlineParts.constEnd()) {
                    const Resource resource = *part;
                    lock.unlock();
                    Reply(job, resource);
                    return;
                }
            }
        }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
};

}  // namespace

void RegisterPreviewScheme() {
    // Secure, so that its pages may show their inline parts; no other flag:
    // its pages may not read files or the network.
    QWebEngineUrlScheme scheme(kPreviewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QWebEngineUrlScheme cid(kCidScheme);
    cid.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    cid.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(cid);
}

void InstallPreviewSchemeHandler(QWebEngineProfile* profile) {
    if (!profile || profile->urlSchemeHandler(kPreviewScheme)) return;
    auto* handler = new PreviewSchemeHandler(profile);
    profile->installUrlSchemeHandler(kPreviewScheme, handler);
    profile->installUrlSchemeHandler(kCidScheme, handler);
}

QUrl PreviewBlankUrl() { return QUrl(QStringLiteral("%1://%2/blank").arg(QLatin1String(kPreviewScheme), kHost)); }

bool IsPreviewUrl(const QUrl& url) { return url.scheme() == QLatin1String(kPreviewScheme); }

QUrl PublishPreviewDocument(const QString& slot, const std::vector<tallow::BrowserDocumentPart>& parts) {
    Document document;
    if (parts.empty()) {
        document.body = Resource{kBlankPage, QByteArrayLiteral("text/html")};
        return Publish(slot, std::move(document));
    }
    document.body = Resource{Bytes(parts.front().content), TypeOf(parts.front())};
    for (size_t i = 1; i < parts.size(); ++i) {
        const QString location = QString::fromUtf8(Bytes(parts[i].location));
        const Resource resource{Bytes(parts[i].content), TypeOf(parts[i])};
        // The engine asks in its own spelling of the address: both forms are kept.
        for (const QString& key : {QUrl(location).toString(QUrl::FullyEncoded), location})
            if (!document.inlineParts.contains(key)) document.inlineParts.insert(key, resource);
    }
    return Publish(slot, std::move(document));
}

QUrl PublishPreviewPage(const QString& slot, const QByteArray& html) {
    Document document;
    document.body = Resource{html, QByteArrayLiteral("text/html")};
    return Publish(slot, std::move(document));
}

void DropPreviewDocument(const QUrl& url) {
    QString slot;
    quint64 serial = 0;
    if (!ParseDocumentUrl(url, slot, serial)) return;
    Store& store = Documents();
    QMutexLocker lock(&store.mutex);
    const auto it = store.bySlot.find(slot);
    if (it != store.bySlot.end() && it->serial == serial) store.bySlot.erase(it);
}
