/*
 * Renders the viewer's images from the SVG drawings and PNG compiled into the Qt resource file.
 * Each accessor picks a resource path and size, and one renderer draws that path after the
 * resources are registered. A drawing that fails to load gives a transparent pixmap of the
 * requested size, not a null one.
 */
#include "resources/ResourceImages.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources linked from a static library must be registered with Q_INIT_RESOURCE before any ":/"
// path is read. The function-local static makes this run only on the first call.
static void EnsureResources() {
    // The images live in a static library; register them once explicitly.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace tallow::res {
namespace {

// Holds one file name per ribbon index, without the ".svg" extension.
const char* const kRibbonFiles[kRibbonImageCount] = {
    "00_open",   "01_stop", "02_save",  "03_load",    "04_mailbox", "05_message", "06_attachment",
    "07_search", "08_help", "09_about", "10_upgrade", "11_export",  "12_print"};

QPixmap RenderSvg(const QString& path, QSize size) {
    EnsureResources();
    QSvgRenderer renderer(path);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid()) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

QPixmap RibbonImage(int index, int size) {
    if (index < 0 || index >= kRibbonImageCount) return {};
    return RenderSvg(QStringLiteral(":/tallow/ribbon/%1.svg").arg(QLatin1String(kRibbonFiles[index])),
                     QSize(size, size));
}

QIcon RibbonIcon(int index) {
    QIcon icon;
    // Adding both sizes lets QIcon choose the nearer pixmap for each size it draws.
    icon.addPixmap(RibbonImage(index, kLargeSize));
    icon.addPixmap(RibbonImage(index, kSmallSize));
    return icon;
}

QPixmap ApplicationButtonImage() {
    return RenderSvg(QStringLiteral(":/tallow/app_button.svg"), QSize(kAppButtonSize, kAppButtonSize));
}

QPixmap CaptionBarImage() {
    return RenderSvg(QStringLiteral(":/tallow/caption_icon.svg"), QSize(kCaptionIconSize, kCaptionIconSize));
}

QIcon SmallImage(int tabImage) {
    const QString file =
        tabImage == kTabFileImage ? QStringLiteral(":/tallow/tab_file.svg") : QStringLiteral(":/tallow/tab_log.svg");
    return QIcon(RenderSvg(file, QSize(kSmallSize, kSmallSize)));
}

QImage SplashBitmap() {
    // Registers the resources here because this image is not drawn through RenderSvg.
    EnsureResources();
    return QImage(QStringLiteral(":/tallow/splash.png")).convertToFormat(QImage::Format_RGB32);
}

QPixmap AboutBanner() { return RenderSvg(QStringLiteral(":/tallow/about_banner.svg"), QSize(395, 85)); }

}  // namespace tallow::res
