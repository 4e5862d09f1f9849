/*
 * Lays out the filter field, search button, match count and message list by hand, inside one
 * widget. Typing filters the list, either at once or after a short pause, depending on the list's
 * total row count. Emptying the field by any means shows every row again and emits filterEmptied.
 * Enter or the button emits searchRequested. The count label follows the model's insert, remove
 * and layout signals, and each count change runs LayOut again, so the field narrows to make room
 * for the label.
 */
#include "views/CentralView.h"

#include "views/MessageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {
// Keystrokes closer together than this filter once: a fast typist on a
// large mailbox does not wait for every letter.
constexpr int kTypingPauseMs = 40;
// Below this many rows a keystroke filters at once.
constexpr int kRowsFilteredAtOnce = 100000;
}  // namespace

CTallowFenwickProjView::CTallowFenwickProjView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CentralView"));
    m_pFilter = new QLineEdit(this);
    m_pFilter->setObjectName(QStringLiteral("MessageFilter"));
    m_pFilter->setPlaceholderText(QStringLiteral("Filter by To, From or Subject; Enter searches all open mailboxes"));
    m_pFilter->setClearButtonEnabled(true);
    m_pFilter->installEventFilter(this);
    m_pSearch = new QToolButton(this);
    m_pSearch->setObjectName(QStringLiteral("MessageSearch"));
    m_pSearch->setText(QStringLiteral("Search"));
    m_pSearch->setToolTip(QStringLiteral("Search the text of every open mailbox"));
    m_pCount = new QLabel(this);
    m_pCount->setObjectName(QStringLiteral("MessageFilterCount"));
    m_pList = new CTallowmereTopListCtrl(this);
    m_pTyping = new QTimer(this);
    m_pTyping->setSingleShot(true);
    m_pTyping->setInterval(kTypingPauseMs);

    connect(m_pTyping, &QTimer::timeout, this, &CTallowFenwickProjView::ApplyFilter);
    connect(m_pFilter, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;  // see textChanged
        // The total counts every row, not only the filtered ones. At 100000 rows or more, each key
        // restarts the single-shot timer, so only the text standing after a 40 ms pause is
        // applied, read from the field when the timer fires.
        if (m_pList->Model()->TotalRows() < kRowsFilteredAtOnce) ApplyFilter();
        else m_pTyping->start();
    });
    // Emptied by typing, Esc, the clear button or a new listing: every row
    // shows again, and search results give way to the mailbox.
    connect(m_pFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // textChanged also fires for clear() and setText(), so emptying from Esc, the clear button
        // or a new listing all pass through here.
        if (!text.isEmpty()) return;
        m_pTyping->stop();
        // When the model's filter is already empty, as after a new listing has cleared it, no
        // second filtering pass runs.
        if (!m_pList->Model()->Filter().isEmpty()) ApplyFilter();
        emit filterEmptied();
    });
    const auto search = [this] {
        // Any pending delayed filter is dropped. Whitespace-only text sends nothing, but a
        // non-empty query is sent untrimmed.
        m_pTyping->stop();
        if (!m_pFilter->text().trimmed().isEmpty()) emit searchRequested(m_pFilter->text());
    };
    connect(m_pFilter, &QLineEdit::returnPressed, this, search);
    connect(m_pSearch, &QToolButton::clicked, this, search);
    // A new listing ends the filter: the field empties with it.
    connect(m_pList, &CTallowmereTopListCtrl::filterCleared, this, [this] {
        m_pTyping->stop();
        m_pFilter->clear();
        UpdateCount();
    });
    // These three signals cover every way the visible row count changes, so the label stays
    // current.
    MessageListModel* model = m_pList->Model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &CTallowFenwickProjView::UpdateCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CTallowFenwickProjView::UpdateCount);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CTallowFenwickProjView::UpdateCount);

    LayOut();
}

QString CTallowFenwickProjView::CountText() const { return m_pCount->text(); }

void CTallowFenwickProjView::ApplyFilter() { m_pList->SetFilter(m_pFilter->text()); }

void CTallowFenwickProjView::UpdateCount() {
    const MessageListModel* model = m_pList->Model();
    // rowCount is the visible rows and TotalRows is all of them, giving "12 of 3400", for example.
    // With no filter, the label is emptied so LayOut gives it zero width.
    m_pCount->setText(model->Filter().isEmpty()
                          ? QString()
                          : QStringLiteral("%1 of %2").arg(model->rowCount()).arg(model->TotalRows()));
    LayOut();
}

bool CTallowFenwickProjView::eventFilter(QObject* watched, QEvent* event) {
    // Esc is consumed only while the field holds text. The clear then runs the textChanged path.
    // On an empty field, Esc passes on to normal handling.
    if (watched == m_pFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_pFilter->text().isEmpty()) {
        m_pFilter->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// For instance, with a field 24 high, a header of 20, a scroll bar of 16, a frame of 1 and five
// rows of 18, this gives 24 + 20 + 16 + 2 + 90 = 152.
void CTallowFenwickProjView::SetMinimumListRows(int rows) {
    // Above the rows the column header, below them the horizontal scroll bar.
    const int header = m_pList->header()->sizeHint().height();
    const int scrollBar = m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setMinimumHeight(m_pFilter->sizeHint().height() + header + scrollBar + 2 * m_pList->frameWidth() +
                     rows * m_pList->RowHeight());
}

// Widths are handed out from the right. The count takes its text width plus 8 (0 when empty), the
// button takes its hint, and the field takes the rest. At width 600, with a count of 80 and a
// button of 60, the field is 460. The list fills everything below the field.
void CTallowFenwickProjView::LayOut() {
    const int h = m_pFilter->sizeHint().height();
    const int w = width();
    const int countWidth = m_pCount->text().isEmpty() ? 0 : m_pCount->sizeHint().width() + 8;
    const int searchWidth = m_pSearch->sizeHint().width();
    m_pCount->setGeometry(w - countWidth, 0, countWidth, h);
    m_pSearch->setGeometry(w - countWidth - searchWidth, 0, searchWidth, h);
    m_pFilter->setGeometry(0, 0, std::max(0, w - countWidth - searchWidth), h);
    m_pList->setGeometry(0, h, w, std::max(0, height() - h));
}

void CTallowFenwickProjView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
    // After the resize the list's viewport is repainted in full.
    m_pList->viewport()->update();
}
