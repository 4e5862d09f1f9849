/*
 * Draws the message list's four icons with QPainter onto transparent pixmaps, each built fresh on
 * every call. The two paper clips share DrawClip, which scales one path to its pixmap, so the 16 x
 * 16 row clip and the 12 x 13 header clip differ only in proportion.
 */
#include "views/ListIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace listicons {
namespace {

QPixmap Blank(int w, int h) {
    // A new QPixmap holds undefined contents, so it is cleared to transparent before anything is
    // drawn.
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

void DrawClip(QPainter& p, qreal w, qreal h) {
    // Two nested rounded loops of wire, open at the bottom left.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 110), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // At 16 x 16, x0 is 4.8, x1 is 11.2 and each bend is 6.4 across. The wire starts at y 11.2,
    // rises to 4.8, arcs over the top, falls on the right to 11.2, and arcs under the bottom. It
    // then climbs the left side to y 5.6.
    const qreal x0 = w * 0.30, x1 = w * 0.70, top = h * 0.10, bottom = h * 0.90;
    path.moveTo(x0, h * 0.70);
    path.lineTo(x0, top + (x1 - x0) / 2);
    path.arcTo(x0, top, x1 - x0, x1 - x0, 180, -180);
    path.lineTo(x1, bottom - (x1 - x0) / 2);
    path.arcTo(x0, bottom - (x1 - x0), x1 - x0, x1 - x0, 0, -180);
    path.lineTo(x0, h * 0.35);
    p.drawPath(path);
}

}  // namespace

QIcon Envelope() {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 100, 40), 1));
    p.setBrush(QColor(250, 232, 170));
    // Half-pixel coordinates put the 1-pixel antialiased strokes on pixel centres, so the edges
    // stay sharp. The two lines from the top corners meet at (8, 8.5) to form the flap.
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawLine(QPointF(1.5, 3.5), QPointF(8, 8.5));
    p.drawLine(QPointF(14.5, 3.5), QPointF(8, 8.5));
    return QIcon(pm);
}

QIcon PaperClip() {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    DrawClip(p, 16, 16);
    return QIcon(pm);
}

QIcon HeaderPage() {
    QPixmap pm = Blank(12, 13);
    QPainter p(&pm);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    // These are drawn without antialiasing: the page outline covers x 2 to 9 and y 1 to 11, with
    // three text lines at y 4, 6 and 8.
    p.drawRect(2, 1, 7, 10);
    p.drawLine(4, 4, 7, 4);
    p.drawLine(4, 6, 7, 6);
    p.drawLine(4, 8, 7, 8);
    return QIcon(pm);
}

QIcon HeaderPaperClip() {
    QPixmap pm = Blank(12, 13);
    QPainter p(&pm);
    // At 12 x 13, the wire runs at x 3.6 and 8.4, and the bends are 4.8 across.
    DrawClip(p, 12, 13);
    return QIcon(pm);
}

}  // namespace listicons
