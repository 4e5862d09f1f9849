#pragma once
// The report list in the central view: one row per message of the mailbox
// whose node was clicked last. Filled in batches by the listing worker.

#include <QTableView>

#include <cstdint>
#include <vector>

#include "views/MessageListModel.h"

class CTallowmereTopListCtrl : public QTableView {
    Q_OBJECT
public:
    static constexpr int kControlId = 331;

    explicit CTallowmereTopListCtrl(QWidget* parent = nullptr);

    MessageListModel* Model() const { return m_model; }

    void DeleteAllItems();
    void AppendRows(const std::vector<MessageListRow>& rows);
    int GetItemCount() const;
    uint64_t GetItemData(int row) const;
    QString GetItemText(int row, int column) const;
    // Scrolls the last row fully into view.
    void EnsureLastVisible();

signals:
    // A left click on a row: the frame previews that row (message 1175).
    void previewRequested(int row);
    // Right click on a row, or a key press: the parent is told, and does nothing with it.
    void rowNotified(int message, int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    MessageListModel* m_model;
};
