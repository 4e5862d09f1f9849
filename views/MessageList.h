#pragma once
// The report list in the central view: one row per message of the mailbox
// whose node was clicked last. Filled in batches by the listing worker.
//
// A scroll area that paints only the rows in sight, straight from the model.
// Qt's item views lay out every row again when rows are appended (per-row
// header sections or view items), which stalls the window for a large
// mailbox; here appending costs nothing beyond storing the rows.

#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

#include "views/MessageListModel.h"

class QHeaderView;

class CTallowmereTopListCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kControlId = 331;

    explicit CTallowmereTopListCtrl(QWidget* parent = nullptr);

    MessageListModel* Model() const { return m_model; }
    QAbstractItemModel* model() const { return m_model; }
    QHeaderView* header() const { return m_header; }

    void DeleteAllItems();
    void AppendRows(const std::vector<MessageListRow>& rows);
    int GetItemCount() const;
    uint64_t GetItemData(int row) const;
    QString GetItemText(int row, int column) const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int RowHeight() const { return m_rowHeight; }

    // The selected row, -1 when none.
    int SelectedRow() const { return m_selectedRow; }
    void SelectRow(int row);
    // The row under a point of the viewport, -1 over empty space.
    int RowAt(const QPoint& viewportPos) const;
    // A cell's rectangle in viewport coordinates (empty when the row is out of sight).
    QRect CellRect(int row, int column) const;
    // Scrolls so that the row is fully in view.
    void EnsureVisible(int row);
    // Scrolls the last row fully into view.
    void EnsureLastVisible();

signals:
    // A left click on a row: the frame previews that row (message 1175).
    void previewRequested(int row);
    // Right click on a row, or a key press: the parent is told, and does nothing with it.
    void rowNotified(int message, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void UpdateGeometries();
    int FirstVisibleRow() const;
    int FullyVisibleRows() const;

    MessageListModel* m_model;
    QHeaderView* m_header;
    int m_rowHeight = 18;
    int m_selectedRow = -1;
};
