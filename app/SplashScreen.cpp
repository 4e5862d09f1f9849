/*
 * A frameless, click-through-free splash window shaped to a bitmap. Create sets the window flags
 * and the one-shot timer; SetBitmap must then be called before Show, because it sets the position,
 * size and mask that Show uses. Show starts the timer, whose timeout leads to Hide, which may fade
 * out before DestroyNow closes and deletes the window. Fades are used only when the platform can
 * show them. A global count tracks live instances.
 */
#include "app/SplashScreen.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {
// Counts splash objects that have been constructed and not yet destroyed.
int g_liveCount = 0;
// Set to 0 or 1 by SetAnimationAvailable, which then overrides the platform check.
int g_animation = -1;  // -1: decide from the platform
}  // namespace

CSplashScreenEx::CSplashScreenEx() {
    ++g_liveCount;
    m_bAnimate = AnimationAvailable();
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_font.setPixelSize(25);
}

CSplashScreenEx::~CSplashScreenEx() { --g_liveCount; }

int CSplashScreenEx::LiveCount() { return g_liveCount; }

bool CSplashScreenEx::AnimationAvailable() {
    if (g_animation >= 0) return g_animation == 1;
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms get no fade animations.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void CSplashScreenEx::SetAnimationAvailable(bool available) { g_animation = available ? 1 : 0; }

bool CSplashScreenEx::Create(QWidget* parent, const QString& text, int timeoutMs, unsigned style) {
    m_parent = parent;
    m_text = text;
    m_timeoutMs = timeoutMs;
    m_style = style;
    // A tool window owned by the parent, above everything, never activated.
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);  // no background erase
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CSplashScreenEx::OnTimeout);
    return true;
}

QRegion CSplashScreenEx::RegionFromBitmap(const QImage& bitmap, QRgb transparent) {
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    // The alpha bits are forced to 0xFF on both sides, so only the colour channels are compared.
    const QRgb key = transparent | 0xFF000000u;
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        // Each run of non-key pixels becomes a one-pixel-high rectangle: a row key,A,A,key,B gives
        // (1,y,2,1) and (4,y,1,1).
        while (x < image.width()) {
            while (x < image.width() && (line[x] | 0xFF000000u) == key) ++x;
            const int start = x;
            while (x < image.width() && (line[x] | 0xFF000000u) != key) ++x;
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

bool CSplashScreenEx::SetBitmap(const QImage& bitmap, const QColor& transparent) {
    if (bitmap.isNull()) return false;
    m_bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    m_textRect = m_bitmap.rect();
    const QSize size = m_bitmap.size();
    QRect area;
    // Centres on the parent's frame with CSS_CENTERAPP and a parent, otherwise on the primary
    // screen's free area.
    if ((m_style & CSS_CENTERAPP) && m_parent) area = m_parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    // For example, an area starting at 0 and 1920 wide with a 600 wide bitmap gives x = 660.
    m_x = area.x() + (area.width() - size.width()) / 2;
    m_y = area.y() + (area.height() - size.height()) / 2;
    m_region = RegionFromBitmap(m_bitmap, transparent.rgb());
    setFixedSize(size);
    setMask(m_region);
    return true;
}

void CSplashScreenEx::SetText(const QString& text) {
    m_text = text;
    update();
}

void CSplashScreenEx::Show() {
    setGeometry(m_x, m_y, m_bitmap.width(), m_bitmap.height());
    if ((m_style & CSS_FADEIN) && m_bAnimate) {
        setWindowOpacity(0.0);
        show();
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(kFadeInMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        show();
    }
    // Started after show, so the timeout counts from the moment the window appears.
    m_timer->start(m_timeoutMs);
}

void CSplashScreenEx::OnTimeout() {
    m_timer->stop();
    Hide();
}

void CSplashScreenEx::Hide() {
    // A hidden window is destroyed at once, with no fade.
    if ((m_style & CSS_FADEOUT) && m_bAnimate && isVisible()) {
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(kFadeOutMs);
        fade->setStartValue(windowOpacity());
        fade->setEndValue(0.0);
        // The window is closed only once the fade has finished.
        connect(fade, &QPropertyAnimation::finished, this, &CSplashScreenEx::DestroyNow);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    DestroyNow();
}

void CSplashScreenEx::DestroyNow() {
    hide();
    close();  // deletes the object (WA_DeleteOnClose)
}

void CSplashScreenEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    // Centred across; vertical centring holds only for a single line, a
    // wrapped text starts at the top.
    const QFontMetrics metrics(m_font);
    // A text wider than the bitmap wraps and is drawn from the top.
    const bool singleLine = metrics.horizontalAdvance(m_text) <= m_textRect.width();
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap | (singleLine ? Qt::AlignVCenter : Qt::AlignTop);
    painter.drawText(m_textRect, flags, m_text);
}

void CSplashScreenEx::mousePressEvent(QMouseEvent* event) {
    // With CSS_HIDEONCLICK a click closes the window at once, with no fade.
    if (m_style & CSS_HIDEONCLICK) {
        DestroyNow();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSplashScreenEx::keyPressEvent(QKeyEvent* event) {
    if (m_style & CSS_HIDEONCLICK) {
        DestroyNow();
        return;
    }
    QWidget::keyPressEvent(event);
}
