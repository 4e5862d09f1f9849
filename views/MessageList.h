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
#include <functional>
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

    // Empties the list; the sort and the filter end with it.
    void DeleteAllItems();
    // Search results in place of the rows, column 0 naming each row's mailbox;
    // the next DeleteAllItems ends them.
    void ShowResults(const std::vector<QString>& mailboxNames, const std::vector<MessageListRow>& rows,
                     const std::vector<uint32_t>& mailboxOfRow);
    // Shows only the rows whose To, From or Subject hold the text (see the model).
    void SetFilter(const QString& text);
    void AppendRows(const std::vector<MessageListRow>& rows);
    int GetItemCount() const;
    uint64_t GetItemData(int row) const;
    QString GetItemText(int row, int column) const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int RowHeight() const { return m_rowHeight; }

    // The current row (the one last clicked or moved to), -1 when none.
    int SelectedRow() const { return m_selectedRow; }
    // Makes the row the only selected and current one.
    void SelectRow(int row);
    // Every selected row in order: Ctrl+click adds or removes a row,
    // Shift+click and Shift+arrows select a range, Ctrl+A all rows.
    std::vector<int> SelectedRows() const;
    bool IsRowSelected(int row) const;
    // The selected rows as tab-separated text, one line per row (To, From,
    // Subject, Date), as Ctrl+C puts them on the clipboard.
    QString SelectedRowsAsText() const;
    // The row under a point of the viewport, -1 over empty space.
    int RowAt(const QPoint& viewportPos) const;
    // A cell's rectangle in viewport coordinates (empty when the row is out of sight).
    QRect CellRect(int row, int column) const;
    // Scrolls so that the row is fully in view.
    void EnsureVisible(int row);
    // Scrolls the last row fully into view.
    void EnsureLastVisible();

  signals:
    // The rows were sorted or filtered; the selection moved with its rows.
    void rowsReordered();
    // DeleteAllItems ended the filter.
    void filterCleared();
    // A left click on a row: the frame previews that row (message 1175).
    void previewRequested(int row);
    // Right click on a row, or a key press: the parent is told, and does nothing with it.
    void rowNotified(int message, int row);
    // The arrow, page, Home or End keys made another row the only selected
    // one: the frame shows that message once the keys pause.
    void currentRowMovedByKeys(int row);
    // The context menu key or a right click over the rows (global position).
    void contextMenuRequested(const QPoint& globalPos);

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
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void UpdateGeometries();
    int FirstVisibleRow() const;
    int FullyVisibleRows() const;
    void SelectRange(int from, int to);
    void ToggleRow(int row);
    void Reorder(const std::function<void()>& change);

    MessageListModel* m_model;
    QHeaderView* m_header;
    int m_rowHeight = 18;
    int m_selectedRow = -1;
    int m_anchorRow = -1;        // where Shift ranges start
    std::vector<bool> m_marked;  // rows selected besides the current one
};
