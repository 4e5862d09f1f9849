#pragma once
// The "Log Viewer" list: one row per output line, one 2000-pixel column with
// no visible header, no context menu. Appending neither scrolls nor selects.
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class CTallowListCtrl : public QTreeWidget {
    Q_OBJECT
  public:
    static constexpr int kControlId = 323;
    static constexpr int kColumnWidth = 2000;

    explicit CTallowListCtrl(QWidget* parent = nullptr);

    int GetItemCount() const;
    // Inserts a text-only row before row (row == count appends).
    void InsertItem(int row, const QString& text);
    QString GetItemText(int row) const;
    void DeleteAllItems();
    QStringList Lines() const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
