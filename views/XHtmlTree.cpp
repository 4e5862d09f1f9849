/*
 * Keeps a tree widget of single-column items in step with a record per item, held in m_records and
 * keyed by the item pointer, which carries check, enable, expand and child-count state. Check
 * marks are drawn from that state through ApplyStateImage, and with smart checking on, a change
 * runs down the subtree and up the ancestors so parents read checked, unchecked or partly checked.
 * Mouse, key and tooltip events are routed through HitTest, which sorts a point into indent,
 * button, check box, icon, label or right of label. DeleteAllItems and the destructor drop every
 * record, and a process-wide counter follows how many are alive.
 */
#include "views/XHtmlTree.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <atomic>

namespace {

// Counts records across all trees: InsertItem adds one per item and DestroyRecords subtracts a
// whole map at once, so LiveRecordCount returns to its start value when every tree is cleared or
// destroyed.
std::atomic<int> g_liveRecords{0};

constexpr int kRoleItemData = Qt::UserRole;
// Image indices are stored on the item as -1 while images are off, whatever index the caller
// passed.
constexpr int kRoleImage = Qt::UserRole + 1;
constexpr int kRoleSelectedImage = Qt::UserRole + 2;

}  // namespace

// Draws the clicked (drop-highlighted) node in the selection colours and
// lends the control the style option of an item for hit tests.
class XHtmlTreeDelegate : public QStyledItemDelegate {
  public:
    explicit XHtmlTreeDelegate(CXHtmlTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // The drop-highlighted node is painted with the selected state added, so it looks selected
        // even when it is not the current item.
        if (m_tree->m_hDropHilite && m_tree->itemFromIndex(index) == m_tree->m_hDropHilite)
            opt.state |= QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, opt, index);
    }

    // Exposes the protected initStyleOption, so LabelRect and HitTest lay out an item exactly as
    // paint does.
    void Describe(QStyleOptionViewItem* opt, const QModelIndex& index) const { initStyleOption(opt, index); }

  private:
    CXHtmlTree* m_tree;
};

CXHtmlTree::CXHtmlTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setExpandsOnDoubleClick(true);
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setItemDelegate(new XHtmlTreeDelegate(this));
    // User expansion through the widget reaches the records here; Expand and Collapse update the
    // record first, so this path then finds no change and emits nothing twice.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnNativeExpandChange(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnNativeExpandChange(item, false); });
    Initialize();
}

CXHtmlTree::~CXHtmlTree() {
    // Records go before the window does.
    DestroyRecords();
}

void CXHtmlTree::Initialize() {
    DeleteAllItems();
    m_bCheckBoxes = true;
    m_bToolTips = true;
    m_bSmartCheck = false;
    m_bSelectOnCheck = true;
    m_bReadOnly = false;
    m_bImages = true;
    m_hDropHilite = nullptr;
}

XHTMLTREEDATA* CXHtmlTree::Record(HTREEITEM hItem) {
    // While m_bLookupsOff is set, during clear(), every lookup fails, so handlers triggered by
    // deleting items never reach a record whose item is gone.
    if (m_bLookupsOff || !hItem) return nullptr;
    auto it = m_records.find(hItem);
    return it == m_records.end() ? nullptr : &it->second;
}

const XHTMLTREEDATA* CXHtmlTree::Record(HTREEITEM hItem) const {
    if (m_bLookupsOff || !hItem) return nullptr;
    auto it = m_records.find(hItem);
    return it == m_records.end() ? nullptr : &it->second;
}

XHTMLTREEDATA* CXHtmlTree::GetItemDataStruct(HTREEITEM hItem) { return Record(hItem); }
const XHTMLTREEDATA* CXHtmlTree::GetItemDataStruct(HTREEITEM hItem) const { return Record(hItem); }

int CXHtmlTree::LiveRecordCount() { return g_liveRecords.load(); }

HTREEITEM CXHtmlTree::InsertItem(const QString& text, int nImage, int nSelectedImage, HTREEITEM hParent,
                                 HTREEITEM hInsertAfter) {
    // A parent that has no record (unknown or already deleted) makes the insert fail with nullptr,
    // before any item is created.
    if (hParent && !Record(hParent)) return nullptr;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kRoleImage, m_bImages ? nImage : -1);
    item->setData(0, kRoleSelectedImage, m_bImages ? nSelectedImage : -1);
    if (m_bImages && nImage >= 0 && nImage < m_images.size()) item->setIcon(0, m_images[nImage]);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    // Where it goes among its siblings.
    const int siblings = hParent ? hParent->childCount() : topLevelItemCount();
    int row = siblings;
    // TVI_LAST, a null hInsertAfter or a sibling not found under hParent all append; for example,
    // with three siblings, inserting after the one at index 1 gives row 2.
    if (hInsertAfter == TVI_FIRST) {
        row = 0;
    } else if (hInsertAfter != TVI_LAST && hInsertAfter) {
        const int at = hParent ? hParent->indexOfChild(hInsertAfter) : indexOfTopLevelItem(hInsertAfter);
        if (at >= 0) row = at + 1;
    }
    if (hParent) hParent->insertChild(row, item);
    else insertTopLevelItem(row, item);

    // The record exists only after the item is in the tree, so ApplyStateImage and the smart-check
    // walk below see it.
    m_records.emplace(item, XHTMLTREEDATA{});
    ++g_liveRecords;
    ApplyStateImage(item);

    if (m_bSmartCheck) {
        // Only the direct parent gains a child in its count; every higher ancestor just has its
        // check mark redrawn.
        for (HTREEITEM up = hParent; up; up = up->parent()) {
            XHTMLTREEDATA* rec = Record(up);
            if (!rec) break;
            if (up == hParent) ++rec->nChildren;
            ApplyStateImage(up);
        }
        // A new unchecked child can make its parent no longer fully checked.
        if (XHTMLTREEDATA* rec = Record(hParent)) {
            // Example: a checked parent with two checked children gets a third, unchecked one, so
            // 3 - 0 != 2, the parent is unchecked and each ancestor loses one checked child, going
            // up while that flips its state.
            const bool full = rec->nChildren - rec->nWithheldChildren == rec->nCheckedChildren;
            if (rec->bChecked && !full) {
                rec->bChecked = false;
                RecountAncestors(hParent, -1);
            }
        }
    }
    return item;
}

bool CXHtmlTree::SetItemData(HTREEITEM hItem, quintptr data) {
    if (!hItem) return false;
    hItem->setData(0, kRoleItemData, QVariant::fromValue<qulonglong>(data));
    return true;
}

quintptr CXHtmlTree::GetItemData(HTREEITEM hItem) const {
    if (!hItem) return 0;
    // An item that never had SetItemData holds no value there, and the conversion then yields 0.
    return static_cast<quintptr>(hItem->data(0, kRoleItemData).toULongLong());
}

QString CXHtmlTree::GetItemText(HTREEITEM hItem) const { return hItem ? hItem->text(0) : QString(); }

HTREEITEM CXHtmlTree::GetRootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

HTREEITEM CXHtmlTree::GetChildItem(HTREEITEM hItem) const {
    // A null item stands for the invisible root, so its first child is the first top-level item.
    if (!hItem) return GetRootItem();
    return hItem->childCount() ? hItem->child(0) : nullptr;
}

HTREEITEM CXHtmlTree::GetNextSiblingItem(HTREEITEM hItem) const {
    if (!hItem) return nullptr;
    if (QTreeWidgetItem* parent = hItem->parent()) {
        const int at = parent->indexOfChild(hItem);
        return at + 1 < parent->childCount() ? parent->child(at + 1) : nullptr;
    }
    const int at = indexOfTopLevelItem(hItem);
    return at >= 0 && at + 1 < topLevelItemCount() ? topLevelItem(at + 1) : nullptr;
}

HTREEITEM CXHtmlTree::GetParentItem(HTREEITEM hItem) const { return hItem ? hItem->parent() : nullptr; }

HTREEITEM CXHtmlTree::GetSelectedItem() const { return currentItem(); }

// Counts records rather than widget items; the two match because every successful InsertItem adds
// one of each.
int CXHtmlTree::GetCount() const { return static_cast<int>(m_records.size()); }

void CXHtmlTree::DeleteAllItems() {
    collapseAll();
    // Collapsing, making the first item current and scrolling fully left before clear() leaves the
    // view at its start when items are inserted again.
    if (QTreeWidgetItem* first = GetRootItem()) setCurrentItem(first);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    m_bLookupsOff = true;
    // Cleared before clear() so paint never compares against a deleted item.
    m_hDropHilite = nullptr;
    clear();
    DestroyRecords();
    m_bLookupsOff = false;
}

void CXHtmlTree::DestroyRecords() {
    g_liveRecords -= static_cast<int>(m_records.size());
    m_records.clear();
}

int CXHtmlTree::GetStateImage(HTREEITEM hItem) const {
    const XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return 0;
    int image;
    // Example: four children, one withheld; three checked gives 2 (checked), one checked gives 3
    // (partial), none gives 1, and a disabled node adds 4, so a partial disabled node gives 7.
    if (m_bSmartCheck && rec->nChildren > 0) {
        if (rec->nCheckedChildren == 0) image = 1;
        else if (rec->nCheckedChildren == rec->nChildren - rec->nWithheldChildren) image = 2;
        else image = 3;
    } else {
        image = rec->bChecked ? 2 : 1;
    }
    return rec->bEnabled ? image : image + 4;
}

void CXHtmlTree::ApplyStateImage(HTREEITEM hItem) {
    const XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return;
    // Set only while the check role is being written.
    m_bApplyingState = true;
    if (!m_bCheckBoxes || rec->bSeparator) {
        hItem->setData(0, Qt::CheckStateRole, QVariant());
    } else {
        // The mask drops the disabled offset, so 6 becomes 2 and 7 becomes 3; the disabled look
        // comes from the item flag that EnableItem clears.
        const int image = GetStateImage(hItem) & 3;
        const Qt::CheckState state = image == 2 ? Qt::Checked : image == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
        hItem->setCheckState(0, state);
    }
    m_bApplyingState = false;
}

bool CXHtmlTree::GetCheck(HTREEITEM hItem) const {
    const XHTMLTREEDATA* rec = Record(hItem);
    return rec && rec->bChecked;
}

void CXHtmlTree::SetSubtreeCheck(HTREEITEM hItem, bool bCheck) {
    // A child without a record is skipped with its whole subtree.
    for (int i = 0; i < hItem->childCount(); ++i) {
        QTreeWidgetItem* child = hItem->child(i);
        if (XHTMLTREEDATA* rec = Record(child)) {
            rec->bChecked = bCheck;
            rec->nCheckedChildren = bCheck ? rec->nChildren - rec->nWithheldChildren : 0;
            ApplyStateImage(child);
            SetSubtreeCheck(child, bCheck);
        }
    }
}

// A child of hItem's parent changed its full-check state by nDelta (+1 or
// -1); walk up while the change also changes an ancestor's own state.
void CXHtmlTree::RecountAncestors(HTREEITEM hItem, int nDelta) {
    for (HTREEITEM up = hItem ? hItem->parent() : nullptr; up; up = up->parent()) {
        XHTMLTREEDATA* rec = Record(up);
        if (!rec) return;
        // Clamped into 0..nChildren, so a count that is already off cannot go negative or past the
        // child total.
        rec->nCheckedChildren = std::clamp(rec->nCheckedChildren + nDelta, 0, rec->nChildren);
        const bool full = rec->nCheckedChildren == rec->nChildren - rec->nWithheldChildren;
        const bool changed = full != rec->bChecked;
        rec->bChecked = full;
        ApplyStateImage(up);
        // The walk stops at the first ancestor whose own full state did not flip; its parent's
        // count already holds it correctly.
        if (!changed) return;
        // Example: a grandparent with two children, one checked; its child turning full sends +1,
        // giving 2 == 2, so it flips to checked and passes +1 further up.
        nDelta = full ? 1 : -1;
    }
}

bool CXHtmlTree::SetCheck(HTREEITEM hItem, bool bCheck) {
    XHTMLTREEDATA* rec = Record(hItem);
    // Checks are refused with check boxes off, on unknown, disabled or separator items; then no
    // signal is sent.
    if (!m_bCheckBoxes || !rec || !rec->bEnabled || rec->bSeparator) return false;
    const bool changed = rec->bChecked != bCheck;
    rec->bChecked = bCheck;
    // Without smart checking, or when the state does not change, only the node's own flag moves.
    if (m_bSmartCheck && changed) {
        rec->nCheckedChildren = bCheck ? rec->nChildren - rec->nWithheldChildren : 0;
        SetSubtreeCheck(hItem, bCheck);
        RecountAncestors(hItem, bCheck ? 1 : -1);
    }
    ApplyStateImage(hItem);
    // Emitted on every accepted call, including one that leaves the state as it was.
    emit checkboxClicked(hItem, bCheck);
    return true;
}

bool CXHtmlTree::EnableItem(HTREEITEM hItem, bool bEnabled) {
    XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return false;
    rec->bEnabled = bEnabled;
    Qt::ItemFlags flags = hItem->flags();
    hItem->setFlags(bEnabled ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
    ApplyStateImage(hItem);
    return true;
}

void CXHtmlTree::SetCheckBoxes(bool bOn) {
    m_bCheckBoxes = bOn;
    // Redraws every item, so turning check boxes off removes every check mark and turning them on
    // shows the kept state again.
    for (auto& [item, rec] : m_records) ApplyStateImage(item);
}

bool CXHtmlTree::Expand(HTREEITEM hItem) {
    XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return false;
    const bool changed = !rec->bExpanded;
    rec->bExpanded = true;
    rec->bHasBeenExpanded = true;
    // The record and signal come before setExpanded, whose itemExpanded then finds the record
    // already matching.
    if (changed) emit itemExpandedChanged(hItem, true);
    hItem->setExpanded(true);
    return true;
}

bool CXHtmlTree::Collapse(HTREEITEM hItem) {
    XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return false;
    const bool changed = rec->bExpanded;
    rec->bExpanded = false;
    if (changed) emit itemExpandedChanged(hItem, false);
    hItem->setExpanded(false);
    return true;
}

// Keeps the record in step when the user expands or collapses a node.
void CXHtmlTree::OnNativeExpandChange(QTreeWidgetItem* item, bool bExpanded) {
    XHTMLTREEDATA* rec = Record(item);
    if (!rec || rec->bExpanded == bExpanded) return;
    rec->bExpanded = bExpanded;
    if (bExpanded) rec->bHasBeenExpanded = true;
    emit itemExpandedChanged(item, bExpanded);
}

bool CXHtmlTree::SelectItem(HTREEITEM hItem) {
    // Choosing the current item again succeeds without selectionChanging.
    if (hItem && hItem == currentItem()) return true;
    const XHTMLTREEDATA* rec = Record(hItem);
    if (!rec || !rec->bEnabled) {
        // A refused item leaves the current one highlighted again and reports false.
        if (QTreeWidgetItem* current = currentItem()) current->setSelected(true);
        return false;
    }
    // Sent while the old item is still current, so a listener can read both.
    emit selectionChanging(hItem);
    setCurrentItem(hItem);
    hItem->setSelected(true);
    return true;
}

void CXHtmlTree::SetDropHilite(HTREEITEM hItem) {
    m_hDropHilite = Record(hItem) ? hItem : nullptr;
    viewport()->update();
}

QRect CXHtmlTree::LabelRect(HTREEITEM hItem) const {
    if (!hItem) return {};
    const QModelIndex index = indexFromItem(hItem);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    static_cast<XHtmlTreeDelegate*>(itemDelegate())->Describe(&opt, index);
    const QRect textArea = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Width is the text's advance plus a margin on each side; with a margin of 3, a 60-pixel text
    // gives a 66-pixel label.
    const int width = QFontMetrics(opt.font).horizontalAdvance(hItem->text(0)) + 2 * margin;
    return QRect(textArea.left(), opt.rect.top(), width, opt.rect.height());
}

HTREEITEM CXHtmlTree::HitTest(const QPoint& pos, unsigned* pFlags) const {
    unsigned flags = kHitNowhere;
    QTreeWidgetItem* item = itemAt(pos);
    if (item) {
        const QModelIndex index = indexFromItem(item);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = visualRect(index);
        static_cast<XHtmlTreeDelegate*>(itemDelegate())->Describe(&opt, index);
        const QRect check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
        const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
        const QRect label = LabelRect(item);
        // Tests run in order, so a point on the check box never reads as icon or label even where
        // their rectangles overlap.
        if (pos.x() < opt.rect.left()) {
            // The indent; its last step holds the expand button.
            const bool onButton = item->childCount() > 0 && pos.x() >= opt.rect.left() - indentation();
            flags = onButton ? kHitButton : kHitIndent;
        } else if ((opt.features & QStyleOptionViewItem::HasCheckIndicator) && check.contains(pos)) {
            flags = kHitStateIcon;
        } else if ((opt.features & QStyleOptionViewItem::HasDecoration) && icon.contains(pos)) {
            flags = kHitIcon;
        } else if (pos.x() >= label.left() && pos.x() <= label.right()) {
            flags = kHitLabel;
        } else if (pos.x() > label.right()) {
            flags = kHitRight;
        } else {
            flags = kHitIndent;
        }
    }
    if (pFlags) *pFlags = flags;
    return item;
}

void CXHtmlTree::ToggleCheck(HTREEITEM hItem) {
    const XHTMLTREEDATA* rec = Record(hItem);
    if (!rec) return;
    // A tri-state node reads as not checked, so a click checks its subtree.
    SetCheck(hItem, (GetStateImage(hItem) & 3) != 2);
}

void CXHtmlTree::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    unsigned flags = 0;
    HTREEITEM item = HitTest(pos, &flags);

    if (event->button() == Qt::RightButton) {
        // On an empty tree a right-click is swallowed before the base handler runs.
        if (!GetRootItem()) return;
        QTreeWidget::mousePressEvent(event);
        if (item) {
            SelectItem(item);
            SetDropHilite(item);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }

    // A check-box click never reaches the base handler, so it changes the selection only through
    // m_bSelectOnCheck.
    if (item && flags == kHitStateIcon) {
        const XHTMLTREEDATA* rec = Record(item);
        // On a separator the click is dropped without accepting or toggling.
        if (rec && rec->bSeparator) return;
        if (rec && rec->bEnabled && !m_bReadOnly) {
            ToggleCheck(item);
            if (m_bSelectOnCheck) SelectItem(item);
        }
        event->accept();
        return;
    }

    QTreeWidget::mousePressEvent(event);
    if (item) {
        SelectItem(item);
        SetDropHilite(item);
        // Only a click on the label reports to m_target, passing the item pointer as the last
        // argument.
        if (flags == kHitLabel && m_target) m_target(1174, flags, reinterpret_cast<qintptr>(item));
    }
}

void CXHtmlTree::mouseDoubleClickEvent(QMouseEvent* event) {
    unsigned flags = 0;
    HTREEITEM item = HitTest(event->position().toPoint(), &flags);
    const XHTMLTREEDATA* rec = Record(item);
    // A disabled item swallows the double-click, so the base handler cannot expand or collapse it.
    if (rec && !rec->bEnabled) {
        event->accept();
        return;
    }
    // A double-click on the check box is two toggles, not an expand.
    if (flags == kHitStateIcon) {
        mousePressEvent(event);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CXHtmlTree::keyPressEvent(QKeyEvent* event) {
    HTREEITEM current = currentItem();
    const XHTMLTREEDATA* rec = Record(current);
    switch (event->key()) {
    case Qt::Key_Space:
        // SetCheck still refuses disabled items, and Space is accepted whatever happens so the
        // base handler never sees it.
        if (rec && m_bCheckBoxes && !m_bReadOnly && !rec->bSeparator) ToggleCheck(current);
        event->accept();
        return;
    case Qt::Key_Left:
        // Left and Right go through Collapse and Expand so the record and signal follow; otherwise
        // the base handler moves as usual.
        if (rec && rec->bEnabled && current->childCount() > 0 && current->isExpanded()) {
            Collapse(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Right:
        if (rec && rec->bEnabled && current->childCount() > 0 && !current->isExpanded()) {
            Expand(current);
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QTreeWidget::keyPressEvent(event);
}

QString CXHtmlTree::TooltipTextAt(const QPoint& pos) const {
    if (!m_bToolTips) return {};
    unsigned flags = 0;
    HTREEITEM item = HitTest(pos, &flags);
    if (!item || !(flags & (kHitIcon | kHitLabel | kHitStateIcon))) return {};
    const XHTMLTREEDATA* rec = Record(item);
    if (!rec || rec->bSeparator) return {};
    // The label counts as cut off when its right edge passes within 3 pixels of the viewport's
    // width.
    const bool cutOff = LabelRect(item).right() > viewport()->width() - 3;
    if (rec->strNote.isEmpty() && !cutOff) return {};
    // A note wins over the item text, and the text shows only when the label is cut off; either is
    // cut to kTooltipCut characters.
    const QString text = rec->strNote.isEmpty() ? item->text(0) : rec->strNote;
    return text.left(kTooltipCut);
}

bool CXHtmlTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TooltipTextAt(help->pos());
        // An empty tip hides any tip still shown, and returning true keeps the base handler from
        // showing its own.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
