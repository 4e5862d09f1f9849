/*
 * Clicks a message-list row the way a user's hand would: a press event and then a release event,
 * each sent to the list's viewport at the centre of the row's Subject cell.
 */
#include "testhook/UserInput.h"

#include <QApplication>
#include <QMouseEvent>

#include "views/MessageList.h"

void ClickListRow(CTallowmereTopListCtrl& list, int row) {
    const QPoint at = list.CellRect(row, MessageListModel::ColSubject).center();
    const QPoint global = list.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    // The release reports no buttons held, because the left button is up once it is released.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
}
