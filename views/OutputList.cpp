/*
 * A single-column tree widget used as a flat line log. Each line is one top-level item with one
 * text cell, inserted by position, read back singly or all at once, and cleared in one call. The
 * constructor fixes the column at kColumnWidth pixels with no stretch and no elision, so long
 * lines are cut at that edge and reached by pixel-wise horizontal scrolling.
 */
#include "views/OutputList.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>

CTallowListCtrl::CTallowListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("OutputList"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("rtrt")});
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);  // keeps appending cheap with many lines
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);  // a long line is cut at the column's edge
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    // A fixed section that does not stretch keeps the column at kColumnWidth whatever the widget's
    // width, and the always-on horizontal scrollbar covers the rest.
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    setColumnWidth(0, kColumnWidth);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

int CTallowListCtrl::GetItemCount() const { return topLevelItemCount(); }

void CTallowListCtrl::InsertItem(int row, const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // qBound clamps the position, so a negative row inserts at the top and one past the end
    // appends: with 3 rows, InsertItem(7, t) lands at index 3.
    insertTopLevelItem(qBound(0, row, topLevelItemCount()), item);
}

QString CTallowListCtrl::GetItemText(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // topLevelItem gives null for a row out of range, so such a row reads as an empty string.
    return item ? item->text(0) : QString();
}

void CTallowListCtrl::DeleteAllItems() { clear(); }

QStringList CTallowListCtrl::Lines() const {
    QStringList lines;
    lines.reserve(topLevelItemCount());
    for (int i = 0; i < topLevelItemCount(); ++i) lines << topLevelItem(i)->text(0);
    return lines;
}

void CTallowListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting without showing a menu keeps the event from reaching the parent widget.
    event->accept();  // the log has no context menu
}
