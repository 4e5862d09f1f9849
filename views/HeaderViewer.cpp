/*
 * Paints a header box with four texts and a bevelled frame, and places the attachment strip and
 * preview browser over it in one of two layouts. Until the first Reset, the browser covers the
 * pane inside a 10-pixel margin and the strip has no size. After Reset, the box shows at the top,
 * the strip sits inside it and the browser fills the rest. SetHeaderTexts only stores and
 * schedules a repaint, because the texts are drawn in paintEvent. Item activation and context
 * menus on the strip become signals carrying a row index. One process-wide flag marks the first
 * paint of any viewer.
 */
#include "views/HeaderViewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPainter>

#include <atomic>

#include "views/WebBrowser.h"

namespace {

// Set until the first header viewer of the process paints.
std::atomic<bool> g_firstPaint{true};

// The box runs from y 6 to y 115 inclusive. Text stays 120 pixels clear of its right edge, and
// none is drawn unless the box is wider than that.
constexpr int kBoxMargin = 6;
constexpr int kBoxTop = 6;
constexpr int kBoxBottom = 116;
constexpr int kTextRightMargin = 120;

// The built-in % keeps the sign of a negative operand, so 256 is added before the second %.
// Mod256(-118) = (-118 + 256) % 256 = 138.
int Mod256(int v) { return ((v % 256) + 256) % 256; }

// The bevel colours: one rule per edge, i counting from the outside.
QColor TopColour(int i) {
    // Integer division truncates toward zero. i = 0 gives (138, 146, 166). i = 1 gives -32/6 = -5,
    // so -123 maps to 133, and the colour is (133, 141, 160).
    return QColor(Mod256(-32 * i / 6 - 118), Mod256(-34 * i / 6 - 110), Mod256(-38 * i / 6 - 90));
}
QColor LeftColour(int i) {
    return QColor(Mod256(-32 * i / 5 - 118), Mod256(-34 * i / 5 - 110), Mod256(-38 * i / 5 - 90));
}
QColor BottomRightColour(int i) {
    // i = 0 gives (106, 112, 128), since -128 maps to 128.
    return QColor(Mod256(32 * i / 5 + 106), Mod256(34 * i / 5 + 112), Mod256(38 * i / 5 - 128));
}

// The lookup falls back in order: the theme icon for the MIME type, then its generic icon, then
// the platform's plain file icon.
QIcon IconForFileName(const QString& name) {
    // Only the name's extension matters; the file need not exist.
    static QMimeDatabase mimeDb;
    const QMimeType type = mimeDb.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) {
        static QFileIconProvider provider;
        icon = provider.icon(QFileIconProvider::File);
    }
    return icon;
}

}  // namespace

CTallowStaticViewer::CTallowStaticViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HeaderViewer"));
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    QFont messageFont = QApplication::font("QMessageBox");
    m_boldFont = messageFont;
    m_boldFont.setWeight(QFont::Bold);
    m_normalFont = messageFont;
    m_normalFont.setWeight(QFont::Normal);

    m_pAttachments = new QListWidget(this);
    m_pAttachments->setObjectName(QStringLiteral("AttachmentList"));
    m_pAttachments->setViewMode(QListView::ListMode);
    m_pAttachments->setFlow(QListView::TopToBottom);
    m_pAttachments->setWrapping(true);
    m_pAttachments->setResizeMode(QListView::Adjust);
    m_pAttachments->setIconSize(QSize(16, 16));
    m_pAttachments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pAttachments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pAttachments, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit attachmentActivated(m_pAttachments->row(item)); });
    // Right-clicking an item makes it current before the signal fires, so a handler can act on the
    // current item. The position is mapped from viewport coordinates to global ones for placing a
    // menu.
    connect(m_pAttachments, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QListWidgetItem* item = m_pAttachments->itemAt(pos);
        if (item) m_pAttachments->setCurrentItem(item);
        emit attachmentMenuRequested(item ? m_pAttachments->row(item) : -1,
                                     m_pAttachments->viewport()->mapToGlobal(pos));
    });

    m_pBrowser = new CTallowmereWebBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("PreviewBrowser"));
    m_bFullPane = 1;  // the browser exists: it covers the pane until the first reset
    LayoutChildren();
}

void CTallowStaticViewer::Reset() {
    // Only a change away from the full-pane layout moves the children. A second Reset leaves them
    // where they are.
    const bool wasFullPane = m_bFullPane != 0;
    m_bFullPane = 0;
    m_strSubject.clear();
    m_strFrom.clear();
    m_strTo.clear();
    m_strDate.clear();
    m_pAttachments->clear();
    // The header box appears at once rather than at the next resize.
    if (wasFullPane) LayoutChildren();
}

void CTallowStaticViewer::SetHeaderTexts(const QString& subject, const QString& from, const QString& to,
                                         const QString& date) {
    m_strSubject = subject;
    m_strFrom = from;
    m_strTo = to;
    m_strDate = date;
    update();
}

void CTallowStaticViewer::AddAttachment(const QString& fileName) {
    m_pAttachments->addItem(new QListWidgetItem(IconForFileName(fileName), fileName));
}

QStringList CTallowStaticViewer::AttachmentNames() const {
    QStringList names;
    for (int i = 0; i < m_pAttachments->count(); ++i) names << m_pAttachments->item(i)->text();
    return names;
}

void CTallowStaticViewer::Navigate(const QString& path) {
    if (!m_pBrowser) return;
    m_pBrowser->SetSilent(true);
    m_pBrowser->Navigate(path);
}

void CTallowStaticViewer::LayoutChildren() {
    const int cx = width(), cy = height();
    // With an 800 x 600 pane, the full layout puts the browser at (10, 10), 780 x 580. The box
    // layout puts the strip at (120, 75), 670 x 40, inside the box, which ends at y 115, and the
    // browser at (10, 125), 780 x 455. Sizes are clamped at 0 for tiny panes.
    if (m_bFullPane) {
        m_pAttachments->setGeometry(0, 0, 0, 0);
        m_pBrowser->setGeometry(10, 10, std::max(0, cx - 20), std::max(0, cy - 20));
    } else {
        m_pAttachments->setGeometry(120, 75, std::max(0, cx - 130), 40);
        m_pBrowser->setGeometry(10, 125, std::max(0, cx - 20), std::max(0, cy - 145));
    }
    m_pAttachments->update();
    m_pBrowser->update();
    update();
}

void CTallowStaticViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CTallowStaticViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect client = rect();
    const QColor window = palette().color(QPalette::Base);

    // The default brush is white and nothing in the pane is pure red, so the
    // flood fill of the background covers the whole client area.
    p.fillRect(client, Qt::white);
    // exchange returns true only for the first paint in the whole process. That one paint covers
    // the client with the Base colour; later paints stay white outside the box.
    if (g_firstPaint.exchange(false)) p.fillRect(client, window);

    m_headerBox =
        QRect(QPoint(client.left() + kBoxMargin, kBoxTop), QPoint(client.right() - kBoxMargin, kBoxBottom - 1));
    p.fillRect(m_headerBox, window);
    // Raised frame: highlight on top and left, shadow on bottom and right.
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const int bx = m_headerBox.left(), by = m_headerBox.top();
    const int bw = m_headerBox.width(), bh = m_headerBox.height();
    // The light rules are one pixel short. The shadow rules, drawn after them at full length, own
    // the top-right and bottom-left corner pixels.
    p.fillRect(bx, by, bw - 1, 1, light);
    p.fillRect(bx, by, 1, bh - 1, light);
    p.fillRect(bx + bw - 1, by, 1, bh, shadow);
    p.fillRect(bx, by + bh - 1, bw, 1, shadow);

    if (bw > kTextRightMargin) {
        const int right = bx + bw;  // exclusive, as the box is measured
        p.setPen(palette().color(QPalette::WindowText));
        // With the box above, right is 794, so the names are clipped at x 673.
        const QRect textClip(QPoint(bx, by), QPoint(right - kTextRightMargin - 1, by + bh - 1));
        const auto draw = [&](const QFont& font, int x, int y, const QString& text, const QRect& clip) {
            if (text.isEmpty() || clip.isEmpty()) return;
            p.save();
            p.setClipRect(clip);
            p.setFont(font);
            // The 100000-wide rectangle keeps Qt from wrapping or eliding, so only the clip cuts
            // the text. save and restore keep each clip and font from leaking into the next call.
            p.drawText(QRect(x, y, 100000, bh), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
            p.restore();
        };
        draw(m_boldFont, bx + 9, by + 4, m_strSubject, textClip);
        draw(m_boldFont, bx + 9, by + 23, m_strFrom, textClip);
        draw(m_normalFont, bx + 10, by + 45, m_strTo, textClip);
        // The date starts 290 pixels from the right; a date too long for the
        // band up to the right margin starts further left, so it is never cut.
        const int dateWidth = QFontMetrics(m_normalFont).horizontalAdvance(m_strDate);
        // With right 794: a date 150 wide starts at min(504, 524) = 504. A date 400 wide starts at
        // min(504, 274) = 274. It never starts left of bx + 9, where the other lines begin.
        const int dateLeft = std::max(bx + 9, std::min(right - 290, right - kTextRightMargin - dateWidth));
        const QRect dateClip(QPoint(dateLeft, by), QPoint(right - kTextRightMargin - 1, by + bh - 1));
        draw(m_normalFont, dateLeft, by + 30, m_strDate, dateClip);
    }

    // The bevelled frame around the whole client area.
    const int left = client.left(), top = client.top();
    const int w = client.width(), h = client.height();
    const int rightEdge = left + w, bottomEdge = top + h;
    // For an 800 x 600 client, the top rules land on rows 0 to 5, the left columns on 0 to 4, the
    // bottom rows on 595 to 599 and the right columns on 795 to 799. Each later loop paints over
    // the corners of the earlier ones.
    for (int i = 0; i < 6; ++i) p.fillRect(left + i, top + i, w - i, 1, TopColour(i));
    for (int i = 0; i < 5; ++i) p.fillRect(left + 5 - i, bottomEdge - 5 + i, w + 5 - i, 1, BottomRightColour(i));
    for (int i = 0; i < 5; ++i) p.fillRect(left + i, top + i, 1, h - 2 * i, LeftColour(i));
    for (int i = 0; i < 5; ++i) p.fillRect(rightEdge - 5 + i, top + 5 - i, 1, h - 10 + 2 * i, BottomRightColour(i));

    // A one-pixel black frame inside the bevel.
    const QRect inner = client.adjusted(5, 5, -5, -5);
    if (inner.width() > 0 && inner.height() > 0) {
        p.fillRect(inner.left(), inner.top(), inner.width(), 1, Qt::black);
        p.fillRect(inner.left(), inner.bottom(), inner.width(), 1, Qt::black);
        p.fillRect(inner.left(), inner.top(), 1, inner.height(), Qt::black);
        p.fillRect(inner.right(), inner.top(), 1, inner.height(), Qt::black);
    }
}

void CTallowStaticViewer::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void CTallowStaticViewer::mouseReleaseEvent(QMouseEvent* event) {
    // The right-button release stops here. Other buttons reach the base handler.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
