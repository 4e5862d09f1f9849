/*
 * Builds the mailbox pane: a frameless tree, inset one pixel, inside a border that the pane paints
 * itself. The constructor draws the tree's two icons and sets them as its image list. It then
 * calls Initialize, and after that sets the check-box, read-only and image options. The pane
 * forwards focus to the tree and swallows context-menu events.
 */
#include "views/FileView.h"

#include "views/XHtmlTree.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The tree's two images: 0 a folder with an envelope, 1 a plain folder.
QList<QIcon> TreeImages(const QStyle* style) {
    // The envelope sits in the lower right of the 16 x 16 folder. Its two lines from the top
    // corners to the centre form the flap.
    const QPixmap folder = style->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16);
    QPixmap withEnvelope = folder;
    {
        QPainter p(&withEnvelope);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect envelope(6, 8, 9, 7);
        p.fillRect(envelope, Qt::white);
        p.setPen(QColor(40, 70, 140));
        // A 1-pixel pen draws a rectangle one pixel wider and taller than given, so the shrunken
        // rectangle's outline lands on the edge of the 9 x 7 fill.
        p.drawRect(envelope.adjusted(0, 0, -1, -1));
        p.drawLine(envelope.topLeft(), envelope.center());
        p.drawLine(envelope.topRight() - QPoint(1, 0), envelope.center());
    }
    return {QIcon(withEnvelope), QIcon(folder)};
}

}  // namespace

CFileView::CFileView(QWidget* parent) : QWidget(parent) {
    m_pTree = new CXHtmlTree(this);
    m_pTree->setObjectName(QStringLiteral("MailboxTree"));
    m_pTree->setProperty("controlId", kTreeId);
    m_pTree->setFrameShape(QFrame::NoFrame);
    m_pTree->SetImageList(TreeImages(style()));
    m_pTree->Initialize();
    m_pTree->SetSmartCheckBoxes(true);
    m_pTree->SetReadOnly(false);
    m_pTree->SetImages(true);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_pTree);
}

void CFileView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The one-pixel inset keeps the border from paintEvent visible around the tree.
    m_pTree->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void CFileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Shrinking by one puts the outline on the last row and column. A 200 x 300 pane is outlined
    // from 0 to 199 and from 0 to 299.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Accepted and ignored, so the event does not travel on to the parent.
void CFileView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void CFileView::focusInEvent(QFocusEvent*) { m_pTree->setFocus(); }
