// The message list on its own: columns, rows, item data, icons, tips, clicks.

#include <QHeaderView>
#include <QSignalSpy>

#include "tests/views/WidgetTestMain.h"
#include "views/CentralView.h"
#include "views/MessageList.h"

#include <QLineEdit>

namespace {

MessageListRow Row(uint64_t item, std::u16string subject, bool attachments = false) {
    MessageListRow r;
    r.item = item;
    r.to = u"to" + subject;
    r.from = u"from" + subject;
    r.subject = std::move(subject);
    r.date = u"Mon, 1 Jan 2024";
    r.hasAttachments = attachments;
    return r;
}

}  // namespace

class MessageListTest : public QObject {
    Q_OBJECT
  private slots:
    void columnsHeadersAndTracking() {
        CTallowmereTopListCtrl list;
        QHeaderView* header = list.header();
        const struct {
            int width;
            QString text;
            bool image;
            bool resizable;
        } expected[] = {
            {24, "", true, false},      {24, "", true, false},         {300, "To", false, false},
            {300, "From", false, true}, {300, "Subject", false, true}, {200, "Arrival Date/Time", false, true},
        };
        QCOMPARE(list.model()->columnCount(), 6);
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(list.columnWidth(c), expected[c].width);
            QCOMPARE(list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), expected[c].text);
            QCOMPARE(!list.model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).isNull(), expected[c].image);
            QCOMPARE(header->sectionResizeMode(c) == QHeaderView::Interactive, expected[c].resizable);
            QCOMPARE(header->visualIndex(c), c);
        }
        QVERIFY(header->sectionsClickable());  // a click sorts
    }

    void rowsKeepTheirItemDataTextsAndIcons() {
        CTallowmereTopListCtrl list;
        list.Model()->SetMailboxName("box.mbox");
        // Message 1 gave no row: later rows still carry their own message index.
        list.AppendRows({Row(0, u"a"), Row(2, u"b", true)});
        list.AppendRows({Row(3, u"")});
        QCOMPARE(list.GetItemCount(), 3);
        const uint64_t items[] = {0, 2, 3};
        for (int r = 0; r < 3; ++r) QCOMPARE(list.GetItemData(r), items[r]);
        QCOMPARE(list.GetItemText(1, 0), QString("box.mbox"));
        QCOMPARE(list.GetItemText(1, 2), QString("tob"));
        QCOMPARE(list.GetItemText(1, 3), QString("fromb"));
        QCOMPARE(list.GetItemText(1, 4), QString("b"));
        QCOMPARE(list.GetItemText(1, 5), QString("Mon, 1 Jan 2024"));
        QCOMPARE(list.GetItemText(2, 4), QString());
        const QAbstractItemModel* m = list.model();
        QVERIFY(!m->index(0, 0).data(Qt::DecorationRole).isNull());  // envelope on every row
        QVERIFY(m->index(0, 1).data(Qt::DecorationRole).isNull());
        QVERIFY(!m->index(1, 1).data(Qt::DecorationRole).isNull());  // paper clip
        QCOMPARE(m->index(2, 4).data(Qt::ToolTipRole).toString(), QString("box.mbox"));
        QCOMPARE(m->index(1, 0).data(MessageListModel::ItemDataRole).toULongLong(), 2ull);

        list.DeleteAllItems();
        QCOMPARE(list.GetItemCount(), 0);
        QCOMPARE(list.GetItemData(0), 0ull);  // out of range reads as 0, never crashes
    }

    void longTextsAcrossArenaChunksStayIntact() {
        CTallowmereTopListCtrl list;
        // Each row nearly fills 16K characters, so the arena moves to new chunks many times.
        std::vector<MessageListRow> rows;
        for (uint64_t i = 0; i < 200; ++i) {
            MessageListRow r;
            r.item = i;
            r.to.assign(4000, u'a' + i % 26);
            r.subject.assign(MessageListModel::kMaxCellChars + 500, u'S');  // capped
            r.date = u"d" + std::u16string(1, u'0' + i % 10);
            rows.push_back(r);
        }
        list.AppendRows(rows);
        for (int r : {0, 63, 64, 65, 199}) {
            QCOMPARE(list.GetItemText(r, 2), QString(4000, QChar(u'a' + r % 26)));
            QCOMPARE(list.GetItemText(r, 4).size(), qsizetype(MessageListModel::kMaxCellChars));
            QCOMPARE(list.GetItemText(r, 5), QString("d%1").arg(r % 10));
        }
    }

    void leftClickOnARowAsksForItsPreview() {
        CTallowmereTopListCtrl list;
        list.resize(900, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.AppendRows({Row(0, u"a"), Row(1, u"b"), Row(2, u"c")});
        QSignalSpy preview(&list, &CTallowmereTopListCtrl::previewRequested);

        const QRect row1 = list.CellRect(1, 4);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row1.center());
        QCOMPARE(preview.count(), 1);
        QCOMPARE(preview.at(0).at(0).toInt(), 1);
        QCOMPARE(list.SelectedRow(), 1);

        // Below the last row, a right click and a double click ask for nothing more.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, list.viewport()->height() - 5));
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, row1.center());
        QCOMPARE(preview.count(), 1);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row1.center());
        QVERIFY(preview.count() <= 2);  // the press of a double click is an ordinary click
    }

    void scrollsRowsNotPixels() {
        CTallowmereTopListCtrl list;
        list.resize(900, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        std::vector<MessageListRow> rows;
        for (uint64_t i = 0; i < 100000; ++i) rows.push_back(Row(i, u"s"));
        list.AppendRows(rows);
        list.EnsureLastVisible();
        const QRect last = list.CellRect(99999, 4);
        QVERIFY(!last.isEmpty() && last.top() >= 0 && last.bottom() < list.viewport()->height());
        QCOMPARE(list.RowAt(QPoint(400, list.CellRect(99999, 4).center().y())), 99999);

        // Keys move the selection and keep it in sight; they do not click, but
        // say where the current row went (the frame previews it once they pause).
        QSignalSpy preview(&list, &CTallowmereTopListCtrl::previewRequested);
        QSignalSpy moved(&list, &CTallowmereTopListCtrl::currentRowMovedByKeys);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.SelectedRow(), 0);
        QCOMPARE(list.RowAt(QPoint(400, 1)), 0);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.SelectedRow(), 1);
        QCOMPARE(preview.count(), 0);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.at(1).at(0).toInt(), 1);
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Home);                     // already there: no move
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);  // extends: no move either
        QCOMPARE(moved.count(), 3);
        // Enter asks for the current row's preview at once.
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(preview.count(), 1);
        QCOMPARE(preview.at(0).at(0).toInt(), 0);

        // Clearing keeps the column widths the header was given.
        list.setColumnWidth(4, 420);
        list.DeleteAllItems();
        QCOMPARE(list.columnWidth(4), 420);
        QCOMPARE(list.SelectedRow(), -1);
        QCOMPARE(list.RowAt(QPoint(400, 1)), -1);
    }
    void headerClicksSortStablyAndKeepItemDataAndSelection() {
        CTallowmereTopListCtrl list;
        list.resize(900, 400);
        const struct {
            std::u16string date, subject;
            bool clip;
        } rows[] = {
            {u"Mon, 1 Jan 2024 10:00:00 +0000", u"item 10", false},
            {u"no date here", u"Émile", true},
            {u"1 Jan 24 09:00 EST", u"item 9", false},          // two-digit year, named zone: 14:00 UTC
            {u"Sun, 31 Dec 2023 23:59 -0800", u"emile", true},  // no seconds: 07:59 UTC on 1 Jan
            {u"", u"ITEM 10", false},
            {u"01 Jan 2024 12:30:00 GMT", u"alpha", false},
        };
        std::vector<MessageListRow> in;
        for (uint64_t i = 0; i < std::size(rows); ++i) {
            MessageListRow r = Row(i * 10, rows[i].subject, rows[i].clip);
            r.date = rows[i].date;
            in.push_back(r);
        }
        list.AppendRows(in);
        list.SelectRow(2);  // item 20
        const auto items = [&] {
            std::vector<uint64_t> out;
            for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemData(r));
            return out;
        };
        QHeaderView* header = list.header();
        const auto click = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        const struct {
            int column;
            std::vector<uint64_t> expected;
            Qt::SortOrder order;
        } steps[] = {
            // Dated rows in UTC order, undated after them (stable among themselves).
            {MessageListModel::ColDate, {30, 0, 50, 20, 10, 40}, Qt::AscendingOrder},
            {MessageListModel::ColDate, {20, 50, 0, 30, 10, 40}, Qt::DescendingOrder},
            // Case and diacritics ignored (Émile == emile keeps their order), digits as numbers.
            {MessageListModel::ColSubject, {50, 10, 30, 20, 0, 40}, Qt::AscendingOrder},
            {MessageListModel::ColSubject, {0, 40, 20, 10, 30, 50}, Qt::DescendingOrder},
            {MessageListModel::ColAttachment, {10, 30, 0, 20, 40, 50}, Qt::AscendingOrder},
            {MessageListModel::ColEnvelope, {0, 10, 20, 30, 40, 50}, Qt::AscendingOrder},
        };
        for (const auto& step : steps) {
            click(step.column);
            QCOMPARE(items(), step.expected);
            if (step.column != MessageListModel::ColEnvelope) {
                QCOMPARE(header->sortIndicatorSection(), step.column);
                QCOMPARE(header->sortIndicatorOrder(), step.order);
            } else {
                QCOMPARE(header->sortIndicatorSection(), -1);
            }
            // The selection moved with its message.
            QCOMPARE(list.GetItemData(list.SelectedRow()), 20ull);
        }
        // A click on a sorted row previews the message shown there.
        click(MessageListModel::ColDate);
        QSignalSpy preview(&list, &CTallowmereTopListCtrl::previewRequested);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(0, 4).center());
        QCOMPARE(preview.count(), 1);
        QCOMPARE(list.GetItemData(preview.at(0).at(0).toInt()), 30ull);
        QCOMPARE(list.GetItemText(0, 4), QString("emile"));
    }

    void filterKeepsMatchingRowsIgnoringCaseAndDiacritics() {
        CTallowmereTopListCtrl list;
        std::vector<MessageListRow> in;
        const char16_t* subjects[] = {u"Café au lait", u"CAFE", u"tea", u"cafés", u"other"};
        for (uint64_t i = 0; i < std::size(subjects); ++i) in.push_back(Row(i, subjects[i]));
        in[2].from = u"Zoë <zoe@cafe.example>";  // matched through From
        list.AppendRows(in);
        const auto items = [&] {
            std::vector<uint64_t> out;
            for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemData(r));
            return out;
        };
        const struct {
            QString text;
            std::vector<uint64_t> expected;
        } cases[] = {
            {"café", {0, 1, 2, 3}}, {"CAFÉS", {3}},        {"cafe", {0, 1, 2, 3}}, {"zoe", {2}},
            {"nothing", {}},        {"", {0, 1, 2, 3, 4}}, {"toc", {0, 1, 3}},  // "to" + subject in To
        };
        for (const auto& c : cases) {
            list.SetFilter(c.text);
            QCOMPARE(items(), c.expected);
            QCOMPARE(list.Model()->TotalRows(), 5);
        }
        // Sorted and filtered together; rows listed later are filtered too.
        list.SetFilter("caf");
        list.Model()->Sort(MessageListModel::ColSubject, Qt::DescendingOrder);
        QCOMPARE(items(), (std::vector<uint64_t>{2, 3, 0, 1}));
        list.AppendRows({Row(9, u"Caffeine"), Row(10, u"water")});
        QCOMPARE(items(), (std::vector<uint64_t>{2, 3, 0, 1, 9}));
        list.DeleteAllItems();
        // Enough rows that folding is shared among threads: parts join in order.
        std::vector<MessageListRow> many;
        for (uint64_t i = 0; i < 120000; ++i) {
            const std::string n = std::to_string(i);
            many.push_back(Row(i, u"s" + std::u16string(n.begin(), n.end()) + u"."));
        }
        list.AppendRows(many);
        for (uint64_t i : {0ull, 59999ull, 60000ull, 119999ull}) {
            const std::string n = "s" + std::to_string(i) + ".";
            list.SetFilter(QString::fromStdString(n));
            QCOMPARE(items(), (std::vector<uint64_t>{i}));
        }
        list.DeleteAllItems();
        list.AppendRows({Row(1, u"x"), Row(2, u"y")});
        QCOMPARE(items(), (std::vector<uint64_t>{1, 2}));  // a new listing shows every row, unsorted
    }
    // After a listing the keys are made on a worker: a sort or a filter asked
    // for before they arrive is applied when they come, never half-done.
    void keysMadeOnAWorkerServeSortAndFilterAskedMeanwhile() {
        CTallowmereTopListCtrl list;
        std::vector<MessageListRow> rows;
        for (uint64_t i = 0; i < 60000; ++i) {
            const std::string n = std::to_string(59999 - i);
            rows.push_back(Row(i, u"subject " + std::u16string(n.begin(), n.end())));
        }
        list.AppendRows(rows);
        const auto firstItems = [&](int count) {
            std::vector<uint64_t> out;
            for (int r = 0; r < count && r < list.GetItemCount(); ++r) out.push_back(list.GetItemData(r));
            return out;
        };
        MessageListModel* model = list.Model();
        model->PrepareKeys();
        QVERIFY(model->KeysPending());
        model->Sort(MessageListModel::ColSubject, Qt::AscendingOrder);  // numeric collation: "subject 0" first
        list.SetFilter("subject 1");
        QCOMPARE(model->SortColumn(), int(MessageListModel::ColSubject));  // the header shows it at once
        QTRY_VERIFY_WITH_TIMEOUT(!model->KeysPending(), 20000);
        QCOMPARE(list.GetItemCount(), 11111);  // "subject 1", "subject 1x", ... "subject 1xxxx"
        QCOMPARE(firstItems(3), (std::vector<uint64_t>{59998, 59989, 59988}));  // 1, 10, 11: by number
        // Asked again, nothing is made twice; a new listing starts without keys.
        model->PrepareKeys();
        QVERIFY(!model->KeysPending());
        list.DeleteAllItems();
        QVERIFY(!model->KeysPending());
    }

    void filterFieldTypesEscapesAndAsksForASearch() {
        CTallowFenwickProjView view(nullptr);
        view.resize(900, 400);
        CTallowmereTopListCtrl* list = view.GetListCtrl();
        list->AppendRows({Row(0, u"Café"), Row(1, u"tea")});
        QLineEdit* field = view.FilterField();
        QCOMPARE(field->objectName(), QString("MessageFilter"));
        QVERIFY(!field->placeholderText().isEmpty());
        QSignalSpy search(&view, &CTallowFenwickProjView::searchRequested);
        QSignalSpy emptied(&view, &CTallowFenwickProjView::filterEmptied);
        QTest::keyClicks(field, "CAFE");
        QCOMPARE(list->GetItemCount(), 1);
        QCOMPARE(view.CountText(), QString("1 of 2"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(search.count(), 1);
        QCOMPARE(search.at(0).at(0).toString(), QString("CAFE"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        QCOMPARE(list->GetItemCount(), 2);
        QCOMPARE(view.CountText(), QString());
        QCOMPARE(emptied.count(), 1);
        // A new listing empties the field with the filter.
        QTest::keyClicks(field, "tea");
        QCOMPARE(view.CountText(), QString("1 of 2"));
        list->DeleteAllItems();
        QCOMPARE(field->text(), QString());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(search.count(), 1);  // nothing to search for
    }
};

TALLOW_WIDGET_TEST_MAIN(MessageListTest)
#include "MessageListTest.moc"
