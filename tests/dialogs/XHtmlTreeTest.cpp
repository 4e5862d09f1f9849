// The mailbox tree control: nodes as a scan adds them, smart check boxes,
// which clicks list a mailbox, tooltips of cut-off labels, records.
#include "tests/app/ShellTestMain.h"
#include "views/FileView.h"
#include "views/XHtmlTree.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// One notification the tree sent to its target: the message number, the wParam, and the lParam
// turned back into the item it names.
struct SentMessage {
    unsigned msg;
    quintptr wParam;
    HTREEITEM item;
};

}  // namespace

// Each test gets a fresh pane and tree from init, and every notification the tree sends is
// recorded in sent; cleanup destroys the pane, so nothing carries over from one test to the next.
class XHtmlTreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CFileView> pane;
    // Points into pane, which owns the tree; it is valid only between init and cleanup.
    CXHtmlTree* tree = nullptr;
    // Notifications in the order they were sent; tests that expect silence check that it is empty.
    std::vector<SentMessage> sent;

    // The two nodes of a scanned mailbox, inserted as the scan worker does.
    HTREEITEM AddMailbox(const QString& path, const QString& countText, int number) {
        // The root is appended with TVI_LAST, so mailboxes keep the order they were added in. The
        // count node goes first under it. Both nodes carry the same number as item data, so either
        // one leads back to the mailbox.
        HTREEITEM root = tree->InsertItem(path, 1, 1, nullptr, TVI_LAST);
        tree->SetItemData(root, number);
        tree->SetCheck(root, true);
        HTREEITEM child = tree->InsertItem(countText, 0, 0, root, TVI_FIRST);
        tree->SetItemData(child, number);
        tree->SetCheck(child, true);
        tree->Expand(root);
        return root;
    }

    // A viewport point inside the given part of an item's row.
    QPoint PointOn(HTREEITEM item, unsigned part) {
        const QRect row = tree->visualItemRect(item);
        // Scans the row's vertical centre from left to right and returns the first x where the hit
        // test gives both this item and exactly this part; it returns {-1, -1} when no pixel
        // matches.
        for (int x = 0; x < tree->viewport()->width(); ++x) {
            unsigned flags = 0;
            const QPoint at(x, row.center().y());
            if (tree->HitTest(at, &flags) == item && flags == part) return at;
        }
        return {-1, -1};
    }

    void Click(HTREEITEM item, unsigned part) {
        const QPoint at = PointOn(item, part);
        QVERIFY2(at.x() >= 0, "part not found");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

  private slots:
    void init() {
        sent.clear();
        pane = std::make_unique<CFileView>(nullptr);
        tree = pane->GetTree();
        // Records each message as it is sent and answers 1 to every one of them.
        tree->SetNotificationTarget([this](unsigned msg, quintptr wParam, qintptr lParam) {
            sent.push_back({msg, wParam, reinterpret_cast<HTREEITEM>(lParam)});
            return qintptr(1);
        });
        // The pane is sized, shown and waited for, so the rows have on-screen geometry that
        // PointOn and the mouse clicks can use.
        pane->resize(300, 400);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    }
    void cleanup() { pane.reset(); }

    void twoMailboxesGiveTwoRootsInOrder() {
        AddMailbox("/mail/first.mbox", "first.mbox(3)", 1);
        AddMailbox("/mail/second.mbox", "second.mbox(0)", 2);
        QCOMPARE(tree->topLevelItemCount(), 2);
        int number = 1;
        // number runs 1, 2 alongside the sibling walk, matching the item data AddMailbox gave each
        // mailbox; state image 2 goes with Qt::Checked.
        for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetNextSiblingItem(root), ++number) {
            HTREEITEM child = tree->GetChildItem(root);
            QVERIFY(child);
            QCOMPARE(tree->GetItemData(root), quintptr(number));
            QCOMPARE(tree->GetItemData(child), quintptr(number));
            QCOMPARE(tree->GetStateImage(root), 2);
            QCOMPARE(tree->GetStateImage(child), 2);
            QCOMPARE(root->checkState(0), Qt::Checked);
            QVERIFY(root->isExpanded());
            QVERIFY(tree->GetItemDataStruct(root)->bHasBeenExpanded);
        }
        QCOMPARE(tree->GetItemText(tree->GetChildItem(tree->GetRootItem())), QStringLiteral("first.mbox(3)"));
        // A null item gives an empty string rather than failing.
        QCOMPARE(tree->GetItemText(nullptr), QString());
    }

    // Smart check boxes: a parent follows its children.
    void uncheckingAChildUnchecksItsRoot() {
        HTREEITEM root = AddMailbox("/mail/a.mbox", "a.mbox(3)", 1);
        HTREEITEM child = tree->GetChildItem(root);
        QSignalSpy clicked(tree, &CXHtmlTree::checkboxClicked);
        // The root has only this one child, so unchecking the child leaves no checked child and
        // the root follows to image 1 (unchecked); a second click re-checks both.
        Click(child, CXHtmlTree::kHitStateIcon);
        QCOMPARE(tree->GetStateImage(child), 1);
        QCOMPARE(tree->GetStateImage(root), 1);
        QCOMPARE(root->checkState(0), Qt::Unchecked);
        QCOMPARE(clicked.count(), 1);
        Click(child, CXHtmlTree::kHitStateIcon);
        QCOMPARE(tree->GetStateImage(root), 2);
        // Unchecking the root unchecks its subtree; the space bar toggles too.
        tree->setCurrentItem(root);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(tree->GetStateImage(child), 1);
        QCOMPARE(tree->GetStateImage(root), 1);
        // Check-box changes, whether by mouse or by keyboard, send nothing to the notification
        // target.
        QVERIFY(sent.empty());
    }

    void twoChildrenGiveTriState() {
        HTREEITEM root = tree->InsertItem("root", 1, 1);
        HTREEITEM a = tree->InsertItem("a", 0, 0, root);
        HTREEITEM b = tree->InsertItem("b", 0, 0, root);
        // Checking the root also checks a and b, so unchecking one of them leaves a mix and the
        // root shows 3 (Qt::PartiallyChecked).
        tree->SetCheck(root, true);
        QCOMPARE(tree->GetStateImage(root), 2);
        tree->SetCheck(a, false);
        QCOMPARE(tree->GetStateImage(root), 3);
        QCOMPARE(root->checkState(0), Qt::PartiallyChecked);
        tree->SetCheck(b, false);
        QCOMPARE(tree->GetStateImage(root), 1);
        // Clicking a tri-state node checks everything under it.
        tree->SetCheck(a, true);
        tree->setCurrentItem(root);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(tree->GetStateImage(b), 2);
        QCOMPARE(tree->GetStateImage(root), 2);
        // Disabled items are not checked and show the disabled images.
        tree->EnableItem(b, false);
        // SetCheck on a disabled item returns false and does not change its check.
        QVERIFY(!tree->SetCheck(b, false));
        QCOMPARE(tree->GetStateImage(b), 6);
    }

    // Only a click on a label lists; the icon, check box, button and the
    // space right of the label do not.
    void onlyALabelClickSends1174() {
        HTREEITEM root = AddMailbox("/mail/a.mbox", "a.mbox(3)", 1);
        HTREEITEM child = tree->GetChildItem(root);
        for (unsigned part : {CXHtmlTree::kHitIcon, CXHtmlTree::kHitStateIcon, CXHtmlTree::kHitRight})
            Click(child, part);
        Click(root, CXHtmlTree::kHitButton);
        // A collapse followed by an expand leaves the root expanded, so any later row positions
        // are as before.
        Click(root, CXHtmlTree::kHitButton);  // collapse and expand again
        QVERIFY(sent.empty());
        QVERIFY(root->isExpanded());

        // Only this click sends message 1174. Its wParam is the hit part and its lParam is the
        // item, and the click both selects the item and moves the drop highlight to it.
        Click(child, CXHtmlTree::kHitLabel);
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].msg, 1174u);
        QCOMPARE(sent[0].wParam, quintptr(CXHtmlTree::kHitLabel));
        QCOMPARE(sent[0].item, child);
        QCOMPARE(tree->GetSelectedItem(), child);
        QCOMPARE(tree->GetDropHilightItem(), child);

        Click(root, CXHtmlTree::kHitLabel);  // roots send it too
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(sent[1].item, root);

        // Moving with the keyboard lists nothing and leaves the highlight.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->GetSelectedItem(), child);
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(tree->GetDropHilightItem(), root);
    }

    void tooltipOnlyForCutOffLabels() {
        // The path is 16 + 120 + 5 = 141 characters, far wider than the 300-pixel pane, so its
        // label is cut off; the tip is the first 78 characters, whether hit on the label or on the
        // icon.
        const QString longPath = QStringLiteral("/home/user/mail/") + QString(120, QLatin1Char('x')) + ".mbox";
        HTREEITEM root = AddMailbox(longPath, "short(1)", 1);
        HTREEITEM child = tree->GetChildItem(root);
        const QString tip = tree->TooltipTextAt(PointOn(root, CXHtmlTree::kHitLabel));
        QCOMPARE(tip, longPath.left(78));
        QCOMPARE(tree->TooltipTextAt(PointOn(root, CXHtmlTree::kHitIcon)), longPath.left(78));
        QCOMPARE(tree->TooltipTextAt(PointOn(child, CXHtmlTree::kHitLabel)), QString());
        // A note is shown even when the label fits.
        tree->GetItemDataStruct(child)->strNote = QStringLiteral("note");
        QCOMPARE(tree->TooltipTextAt(PointOn(child, CXHtmlTree::kHitLabel)), QStringLiteral("note"));
        tree->SetToolTips(false);
        // With tooltips turned off, even the cut-off root gives no tip.
        QCOMPARE(tree->TooltipTextAt(PointOn(root, CXHtmlTree::kHitLabel)), QString());
    }

    void deleteAllDestroysEveryRecord() {
        const int before = CXHtmlTree::LiveRecordCount();
        AddMailbox("/a", "a(1)", 1);
        AddMailbox("/b", "b(1)", 2);
        // Two mailboxes of two nodes each make 4 new records.
        QCOMPARE(CXHtmlTree::LiveRecordCount(), before + 4);
        HTREEITEM stale = tree->GetRootItem();
        tree->DeleteAllItems();
        QCOMPARE(CXHtmlTree::LiveRecordCount(), before);
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(!tree->GetDropHilightItem());
        Q_UNUSED(stale);
        // Inserting under an item the tree no longer has is refused.
        QVERIFY(!tree->InsertItem("orphan", 0, 0, reinterpret_cast<HTREEITEM>(&sent)));
    }
};

TALLOW_SHELL_TEST_MAIN(XHtmlTreeTest)
#include "XHtmlTreeTest.moc"
