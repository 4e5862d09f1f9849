/*
 * Draws the message list on a scroll area. A horizontal header supplies the column geometry, and
 * only the rows in sight are painted, straight from MessageListModel's texts and icons. Vertical
 * scrolling counts rows, so the scroll bar's value is the first row shown, and RowAt and CellRect
 * convert between pixels and rows with m_rowHeight. The selection is a current row, an anchor for
 * Shift ranges and a mark per row in m_marked. Reorder carries it through the model's stored row
 * numbers whenever sorting or filtering changes what each position shows. Mouse and key handlers
 * only change the selection and emit signals for the frame.
 */
#include "views/MessageList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>

namespace {
// Message 1176: a key moved the selection; the view is told and ignores it.
constexpr int kKeyNotify = 1176;
// Sent with rowNotified on a right click over a row.
constexpr int kPreviewMessage = 1175;
// Starting widths in pixels, indexed by the model's column numbers; the first two are the icon
// columns.
constexpr int kColumnWidths[MessageListModel::ColumnCount] = {24, 24, 300, 300, 300, 200};
constexpr int kCellPadding = 4;
// Width of column 0 while search results put a mailbox name there instead of an icon.
constexpr int kResultMailboxWidth = 160;
}  // namespace

CTallowmereTopListCtrl::CTallowmereTopListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_model(new MessageListModel(this)),
      m_header(new QHeaderView(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("MessageList"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The row height follows the font with 4 pixels of room and is never under 18: a 13-pixel font
    // gives 18, a 16-pixel font gives 20.
    m_rowHeight = std::max(fontMetrics().height() + 4, 18);

    // The header knows only the columns; rows never reach it.
    m_header->setModel(m_model);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    m_header->setSectionsMovable(false);
    // A click sorts by the column, a second click reverses; column 0 restores the mailbox's order.
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    // Column -1 shows no indicator, which stands for the mailbox's own order.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setMinimumSectionSize(16);
    for (int c = 0; c < MessageListModel::ColumnCount; ++c) {
        m_header->resizeSection(c, kColumnWidths[c]);
        // The two icon columns and "To" cannot be resized by dragging.
        m_header->setSectionResizeMode(c, c <= MessageListModel::ColTo ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // Section widths drive both the horizontal scroll range and the cell positions that painting
    // reads, so both are redone.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        UpdateGeometries();
        viewport()->update();
    });

    // Rows appended below the last row in sight change only the scroll bar.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        UpdateGeometries();
        // FirstVisibleRow plus FullyVisibleRows is the partly shown bottom row, so rows landing
        // there still repaint; rows further down change only the scroll range.
        if (first <= FirstVisibleRow() + FullyVisibleRows()) viewport()->update();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        UpdateGeometries();
        viewport()->update();
    });
    // A change of data keeps the row count, so a repaint is enough.
    connect(m_model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        UpdateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // A click on column 0 clears the indicator while the header is silenced, so this handler
        // is not re-entered, and means the mailbox's order.
        if (column <= MessageListModel::ColEnvelope) {
            QSignalBlocker quiet(m_header);
            m_header->setSortIndicator(-1, Qt::AscendingOrder);
            column = -1;
        }
        // Nothing changes when the model already has this order; for column -1 the direction is
        // ignored, since an unsorted list has none.
        if (column == m_model->SortColumn() && (column < 0 || order == m_model->SortOrder())) return;
        // Reorder runs the sort and moves the selection with its rows.
        Reorder([&] { m_model->Sort(column, order); });
    });
    UpdateGeometries();
}

void CTallowmereTopListCtrl::DeleteAllItems() {
    // The selection is dropped before the rows go, so no index points past the new, empty list.
    m_selectedRow = -1;
    m_anchorRow = -1;
    m_marked.clear();
    m_model->Clear();
    // Column 0 returns to its icon width in case ShowResults widened it.
    m_header->resizeSection(MessageListModel::ColEnvelope, kColumnWidths[MessageListModel::ColEnvelope]);
    {
        // A new listing starts in the mailbox's order.
        QSignalBlocker quiet(m_header);
        // Silenced so the sort handler does not run a sort on the empty model.
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    verticalScrollBar()->setValue(0);
    // The model's Clear ended the filter, so whoever shows the filter text can empty it.
    emit filterCleared();
}

void CTallowmereTopListCtrl::ShowResults(const std::vector<QString>& mailboxNames,
                                         const std::vector<MessageListRow>& rows,
                                         const std::vector<uint32_t>& mailboxOfRow) {
    // Selection and sort indicator are reset before the model swaps in the results, so no old
    // index refers to the new rows.
    m_selectedRow = -1;
    m_anchorRow = -1;
    m_marked.clear();
    {
        QSignalBlocker quiet(m_header);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    m_model->ShowResults(mailboxNames, rows, mailboxOfRow);
    // Column 0 becomes the Mailbox column while results are shown.
    m_header->resizeSection(MessageListModel::ColEnvelope, kResultMailboxWidth);
    verticalScrollBar()->setValue(0);
}

void CTallowmereTopListCtrl::SetFilter(const QString& text) {
    Reorder([&] { m_model->SetFilter(text); });
}

// Positions are turned into stored row numbers before change() runs and back into shown positions
// after it. The current and anchor rows ride at the end of the same vector, so the last two
// results are theirs. For example, if position 1 shows stored row 3 and is current, and after
// sorting stored row 3 shows at position 0, m_selectedRow becomes 0. A row that the filter hides
// comes back as -1: it stays unmarked, and a current row that vanished becomes -1.
void CTallowmereTopListCtrl::Reorder(const std::function<void()>& change) {
    // The selection follows its rows (not their positions) to where they are shown now.
    std::vector<uint32_t> stored;
    for (int row : SelectedRows()) stored.push_back(m_model->StoredRow(row));
    const uint32_t current = m_model->StoredRow(m_selectedRow);
    const uint32_t anchor = m_model->StoredRow(m_anchorRow);
    stored.push_back(current);
    stored.push_back(anchor);
    change();
    const std::vector<int> rows = m_model->ShownRows(stored);
    // The marks are rebuilt at the new row count, since the filter may have changed it.
    m_marked.assign(static_cast<size_t>(m_model->rowCount()), false);
    for (size_t i = 0; i + 2 < rows.size(); ++i)
        if (rows[i] >= 0) m_marked[static_cast<size_t>(rows[i])] = true;
    m_selectedRow = current == UINT32_MAX ? -1 : rows[rows.size() - 2];
    m_anchorRow = anchor == UINT32_MAX ? -1 : rows.back();
    // The current row is scrolled into view; without one the list returns to its top.
    if (m_selectedRow >= 0) EnsureVisible(m_selectedRow);
    else verticalScrollBar()->setValue(0);
    viewport()->update();
    emit rowsReordered();
}

void CTallowmereTopListCtrl::AppendRows(const std::vector<MessageListRow>& rows) { m_model->AppendRows(rows); }

int CTallowmereTopListCtrl::GetItemCount() const { return m_model->rowCount(); }

uint64_t CTallowmereTopListCtrl::GetItemData(int row) const { return m_model->ItemData(row); }

QString CTallowmereTopListCtrl::GetItemText(int row, int column) const { return m_model->CellText(row, column); }

int CTallowmereTopListCtrl::columnWidth(int column) const { return m_header->sectionSize(column); }

void CTallowmereTopListCtrl::setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }

// Scroll bar values are row numbers, not pixels.
int CTallowmereTopListCtrl::FirstVisibleRow() const { return verticalScrollBar()->value(); }

// At least 1, so the page step and scroll range stay sensible when the viewport is shorter than
// one row; a 400-pixel viewport with 18-pixel rows holds 22.
int CTallowmereTopListCtrl::FullyVisibleRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

void CTallowmereTopListCtrl::UpdateGeometries() {
    const int headerHeight = m_header->sizeHint().height();
    // The header sits in the top margin, directly above the viewport.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);

    // Vertical scrolling counts rows, so its range never overflows.
    const int rows = m_model->rowCount();
    const int visible = FullyVisibleRows();
    // The last value puts the last row at the bottom: 100 rows with 22 in view give a range of 0
    // to 78.
    verticalScrollBar()->setRange(0, std::max(0, rows - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    // Horizontal scrolling is in pixels: the columns' total width minus what the viewport shows.
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - vg.width()));
    horizontalScrollBar()->setPageStep(vg.width());
    horizontalScrollBar()->setSingleStep(20);
    // Keeps the header aligned with the rows after a resize changed the range.
    m_header->setOffset(horizontalScrollBar()->value());
}

void CTallowmereTopListCtrl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateGeometries();
}

// The deltas are ignored: painting reads both scroll values directly, so only the header offset
// and a repaint are needed.
void CTallowmereTopListCtrl::scrollContentsBy(int, int) {
    m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

int CTallowmereTopListCtrl::RowAt(const QPoint& pos) const {
    if (pos.y() < 0 || pos.x() < 0) return -1;
    // Header length minus the horizontal offset is the right edge of the last column, so the space
    // right of it is empty.
    if (pos.x() >= m_header->length() - horizontalScrollBar()->value()) return -1;
    // With the scroll bar at 40, 18-pixel rows and y = 37, the row is 40 + 2 = 42.
    const long long row = static_cast<long long>(FirstVisibleRow()) + pos.y() / m_rowHeight;
    return row < m_model->rowCount() ? static_cast<int>(row) : -1;
}

QRect CTallowmereTopListCtrl::CellRect(int row, int column) const {
    const int first = FirstVisibleRow();
    // first + FullyVisibleRows is the partly shown bottom row, which still has a rectangle.
    if (row < first || row > first + FullyVisibleRows() || column < 0 || column >= MessageListModel::ColumnCount)
        return {};
    return QRect(m_header->sectionViewportPosition(column), (row - first) * m_rowHeight, m_header->sectionSize(column),
                 m_rowHeight);
}

void CTallowmereTopListCtrl::EnsureVisible(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    QScrollBar* bar = verticalScrollBar();
    const int visible = FullyVisibleRows();
    // With 22 rows in view and the scroll bar at 0, row 30 sets it to 9, making row 30 the last
    // full row.
    if (row < bar->value()) bar->setValue(row);
    else if (row >= bar->value() + visible) bar->setValue(row - visible + 1);
}

void CTallowmereTopListCtrl::EnsureLastVisible() { EnsureVisible(m_model->rowCount() - 1); }

void CTallowmereTopListCtrl::SelectRow(int row) {
    // Row -1 is accepted and clears the selection.
    if (row < -1 || row >= m_model->rowCount()) return;
    m_selectedRow = row;
    m_anchorRow = row;
    m_marked.clear();
    viewport()->update();
}

bool CTallowmereTopListCtrl::IsRowSelected(int row) const {
    if (row < 0) return false;
    // A row counts when it is current or marked; m_marked may be shorter than the list, and rows
    // past its end count as unmarked.
    return row == m_selectedRow || (static_cast<size_t>(row) < m_marked.size() && m_marked[static_cast<size_t>(row)]);
}

std::vector<int> CTallowmereTopListCtrl::SelectedRows() const {
    std::vector<int> rows;
    const int count = m_model->rowCount();
    for (int row = 0; row < count && static_cast<size_t>(row) < m_marked.size(); ++row)
        if (m_marked[static_cast<size_t>(row)]) rows.push_back(row);
    // The current row is added in its sorted place only when not already marked, so the result
    // stays ascending and holds no row twice.
    if (m_selectedRow >= 0 && m_selectedRow < count && !std::binary_search(rows.begin(), rows.end(), m_selectedRow))
        rows.insert(std::upper_bound(rows.begin(), rows.end(), m_selectedRow), m_selectedRow);
    return rows;
}

QString CTallowmereTopListCtrl::SelectedRowsAsText() const {
    QString text;
    for (int row : SelectedRows()) {
        QStringList cells;
        for (int column : {MessageListModel::ColTo, MessageListModel::ColFrom, MessageListModel::ColSubject,
                           MessageListModel::ColDate}) {
            QString cell = m_model->CellText(row, column);
            // Tabs and line breaks inside a cell would split the line's columns or rows, so each
            // becomes a space; CR LF is replaced first so it gives one space, not two.
            cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
            cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
            cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << cell;
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void CTallowmereTopListCtrl::SelectRange(int from, int to) {
    const int count = m_model->rowCount();
    if (count == 0) return;
    // Both ends are clamped into the list, so an anchor beyond a shortened list still gives a
    // range.
    from = std::clamp(from, 0, count - 1);
    to = std::clamp(to, 0, count - 1);
    m_marked.assign(static_cast<size_t>(count), false);
    // The range replaces any earlier marks: anchor 5 and a Shift+click on row 2 mark rows 2 to 5.
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) m_marked[static_cast<size_t>(row)] = true;
    // The far end becomes current; the anchor stays, so further Shift moves extend from the same
    // row.
    m_selectedRow = to;
    viewport()->update();
}

void CTallowmereTopListCtrl::ToggleRow(int row) {
    const int count = m_model->rowCount();
    if (row < 0 || row >= count) return;
    // Marks may be shorter than the list after rows were appended.
    if (m_marked.size() < static_cast<size_t>(count)) m_marked.resize(static_cast<size_t>(count), false);
    // The current row joins the marked ones, so that it can be unmarked like any other.
    if (m_selectedRow >= 0 && m_selectedRow < count) m_marked[static_cast<size_t>(m_selectedRow)] = true;
    m_marked[static_cast<size_t>(row)] = !m_marked[static_cast<size_t>(row)];
    // Unmarking the current row hands the current role to the first marked row, or to none.
    m_selectedRow = m_marked[static_cast<size_t>(row)] ? row : -1;
    if (m_selectedRow < 0) {
        const auto first = std::find(m_marked.begin(), m_marked.end(), true);
        if (first != m_marked.end()) m_selectedRow = static_cast<int>(first - m_marked.begin());
    }
    m_anchorRow = row;
    viewport()->update();
}

void CTallowmereTopListCtrl::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int rows = m_model->rowCount();
    const int first = FirstVisibleRow();
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Highlights and row lines stop at the last column's right edge or at the viewport's edge,
    // whichever comes first.
    const int right = std::min(width, m_header->length() - horizontalScrollBar()->value());
    const QColor grid = pal.color(QPalette::Midlight);
    const QFontMetrics fm = fontMetrics();

    // Drawing stops at the last row or once y passes the viewport's bottom, so the partly shown
    // bottom row is still drawn.
    for (int row = first, y = 0; row < rows && y < height; ++row, y += m_rowHeight) {
        const bool selected = IsRowSelected(row);
        if (selected)
            p.fillRect(QRect(0, y, right, m_rowHeight),
                       pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        for (int column = 0; column < MessageListModel::ColumnCount; ++column) {
            const int x = m_header->sectionViewportPosition(column);
            const int w = m_header->sectionSize(column);
            // Columns scrolled fully out of sight are skipped.
            if (x + w <= 0 || x >= width) continue;
            const QRect cell(x, y, w, m_rowHeight);
            // In search results column 0 holds the mailbox name, so it is drawn as text, not as
            // the envelope.
            if ((column == MessageListModel::ColEnvelope && !m_model->ShowsResults()) ||
                column == MessageListModel::ColAttachment) {
                // Icon columns: the item text of column 0 stays hidden by the width.
                const QVariant icon = m_model->data(m_model->index(row, column), Qt::DecorationRole);
                if (icon.isValid())
                    icon.value<QIcon>().paint(&p, QRect(x + (w - 16) / 2, y + (m_rowHeight - 16) / 2, 16, 16));
                continue;
            }
            const QString text = m_model->CellText(row, column);
            if (text.isEmpty()) continue;
            const QRect textRect = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
            // Text longer than the cell is cut with an ellipsis at the right.
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        // Grid lines under every row.
        p.setPen(grid);
        p.drawLine(0, y + m_rowHeight - 1, right - 1, y + m_rowHeight - 1);
    }
    // Grid lines between the columns, down to the last row in sight.
    const int bottom = std::min(height, (rows - first) * m_rowHeight);
    if (bottom > 0) {
        p.setPen(grid);
        for (int column = 0; column < MessageListModel::ColumnCount; ++column) {
            // Each line is drawn on the last pixel inside its column.
            const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - 1;
            if (x >= 0 && x < width) p.drawLine(x, 0, x, bottom - 1);
        }
    }
}

bool CTallowmereTopListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The info tip of a row: its item text, the mailbox file name.
        auto* help = static_cast<QHelpEvent*>(event);
        if (const int row = RowAt(help->pos()); row >= 0)
            QToolTip::showText(help->globalPos(), m_model->CellText(row, MessageListModel::ColEnvelope), viewport());
        else QToolTip::hideText();
        // Returning true keeps the base class from showing a tip of its own.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CTallowmereTopListCtrl::mousePressEvent(QMouseEvent* event) {
    // Focus is taken even over empty space, so the keys work after any click.
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    // Clicks over empty space leave the selection as it is.
    if (row < 0) return;
    if (event->button() == Qt::LeftButton && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Extending the selection changes neither the preview nor the current message.
        if (event->modifiers() & Qt::ShiftModifier) SelectRange(m_anchorRow < 0 ? row : m_anchorRow, row);
        else ToggleRow(row);
        return;
    }
    // A right click on a selected row keeps the selection for its context menu.
    if (!(event->button() == Qt::RightButton && IsRowSelected(row)))
        SelectRow(row);  // the control selects the row first
    // A left click asks the frame to preview the row; a right click only notifies.
    if (event->button() == Qt::LeftButton) emit previewRequested(row);
    else if (event->button() == Qt::RightButton) emit rowNotified(kPreviewMessage, row);
}

void CTallowmereTopListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double clicks do nothing: the single click already asked for the preview.
    event->accept();
}

void CTallowmereTopListCtrl::mouseMoveEvent(QMouseEvent* event) {
    // Over empty space the move is swallowed; over a row there is nothing to track either.
    event->accept();
}

void CTallowmereTopListCtrl::keyPressEvent(QKeyEvent* event) {
    const int rows = m_model->rowCount();
    if (event->matches(QKeySequence::SelectAll)) {
        if (rows > 0) SelectRange(0, rows - 1);
        // Set even with no rows, so a later Shift move extends from the top.
        m_anchorRow = 0;
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (!SelectedRows().empty()) QApplication::clipboard()->setText(SelectedRowsAsText());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_selectedRow >= 0 &&
        m_selectedRow < rows) {
        emit previewRequested(m_selectedRow);  // Enter previews at once, as a click does
        return;
    }
    // Moves start from the current row, which may be -1: Down then goes to row 0, and Up stays at
    // 0.
    int row = m_selectedRow;
    switch (event->key()) {
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(rows - 1, row + 1); break;
    case Qt::Key_PageUp: row = std::max(0, row - FullyVisibleRows()); break;
    // From no current row, PageDown counts from row 0.
    case Qt::Key_PageDown: row = std::min(rows - 1, std::max(0, row) + FullyVisibleRows()); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    // Other keys fall through to the scroll area's own handling.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    const int before = m_selectedRow;
    bool moved = false;
    // On an empty list a move key changes nothing, though the notification is still sent.
    if (rows > 0) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // Without an anchor the range starts at the row moved to.
            SelectRange(m_anchorRow < 0 ? std::max(row, 0) : m_anchorRow, row);
        } else {
            SelectRow(row);
            // Only a plain move to another row counts as moved; Shift ranges never do.
            moved = row != before;
        }
        EnsureVisible(row);
    }
    // The parent is notified on every move key, whether or not the row changed.
    emit rowNotified(kKeyNotify, m_selectedRow);
    if (moved) emit currentRowMovedByKeys(m_selectedRow);
}

void CTallowmereTopListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // With no rows there is no menu at all.
    if (m_model->rowCount() == 0) return;
    // Viewport events arrive in viewport coordinates.
    if (event->reason() == QContextMenuEvent::Mouse && RowAt(event->pos()) < 0) return;
    emit contextMenuRequested(event->globalPos());
}

void CTallowmereTopListCtrl::keyReleaseEvent(QKeyEvent* event) {
    QAbstractScrollArea::keyReleaseEvent(event);
    // A second notification when the key is released, with the current row at that moment.
    emit rowNotified(kKeyNotify, m_selectedRow);
}
