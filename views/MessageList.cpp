#include "views/MessageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Message 1176: a key moved the selection; the view is told and ignores it.
constexpr int kKeyNotify = 1176;
constexpr int kPreviewMessage = 1175;
constexpr int kColumnWidths[MessageListModel::ColumnCount] = {24, 24, 300, 300, 300, 200};
}  // namespace

CTallowmereTopListCtrl::CTallowmereTopListCtrl(QWidget* parent)
    : QTableView(parent), m_model(new MessageListModel(this)) {
    setObjectName(QStringLiteral("MessageList"));
    setModel(m_model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);  // rows keep the order of the offset table
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(16, 16));
    setMouseTracking(true);

    // Uniform rows: the view never measures a million rows one by one.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(16);
    for (int c = 0; c < MessageListModel::ColumnCount; ++c) {
        setColumnWidth(c, kColumnWidths[c]);
        // The two icon columns and "To" cannot be resized by dragging.
        header->setSectionResizeMode(c, c <= MessageListModel::ColTo ? QHeaderView::Fixed
                                                                     : QHeaderView::Interactive);
    }
}

void CTallowmereTopListCtrl::DeleteAllItems() { m_model->Clear(); }

void CTallowmereTopListCtrl::AppendRows(const std::vector<MessageListRow>& rows) {
    m_model->AppendRows(rows);
}

int CTallowmereTopListCtrl::GetItemCount() const { return m_model->rowCount(); }

uint64_t CTallowmereTopListCtrl::GetItemData(int row) const { return m_model->ItemData(row); }

QString CTallowmereTopListCtrl::GetItemText(int row, int column) const {
    return m_model->CellText(row, column);
}

void CTallowmereTopListCtrl::EnsureLastVisible() {
    const int rows = m_model->rowCount();
    if (rows > 0) scrollTo(m_model->index(rows - 1, 0), QAbstractItemView::EnsureVisible);
}

void CTallowmereTopListCtrl::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);  // selects the row first
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid()) return;
    if (event->button() == Qt::LeftButton)
        emit previewRequested(hit.row());
    else if (event->button() == Qt::RightButton)
        emit rowNotified(kPreviewMessage, hit.row());
}

void CTallowmereTopListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double clicks do nothing: the single click already asked for the preview.
    event->accept();
}

void CTallowmereTopListCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (indexAt(event->position().toPoint()).isValid())
        QTableView::mouseMoveEvent(event);
    else
        event->accept();
}

void CTallowmereTopListCtrl::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
    emit rowNotified(kKeyNotify, currentIndex().isValid() ? currentIndex().row() : -1);
}

void CTallowmereTopListCtrl::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    emit rowNotified(kKeyNotify, currentIndex().isValid() ? currentIndex().row() : -1);
}
