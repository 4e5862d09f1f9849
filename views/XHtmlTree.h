#pragma once
// The mailbox tree control: a QTreeWidget with its own per-item records,
// smart tri-state check boxes (a parent follows its children), tooltips for
// labels cut off at the pane's edge, and a label click that asks the frame
// to list the mailbox (message 1174). Icon, check-box and button clicks do
// not list. Every method runs on the UI thread; workers reach the tree
// through the frame's RunOnUiThread.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <unordered_map>

class QTreeWidgetItem;
using HTREEITEM = QTreeWidgetItem*;

// Insert positions of InsertItem.
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(~std::uintptr_t(0));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(~std::uintptr_t(1));

// The record the control keeps beside every item.
struct XHTMLTREEDATA {
    bool bChecked = false;
    bool bEnabled = true;
    bool bSeparator = false;
    bool bExpanded = false;
    bool bHasBeenExpanded = false;
    int nChildren = 0;
    int nCheckedChildren = 0;
    int nWithheldChildren = 0;  // children left out of the tri-state count
    QString strNote;            // separate tooltip text; empty = none
    int nTipWidth = 0;          // 0 = automatic
    QColor crText;              // invalid = the tree's colour
    QColor crBackground;
    bool bBold = false, bItalic = false, bUnderline = false, bStrikeout = false;
    int nTextRight = 0;  // right edge of the drawn label, viewport coordinates
};

class CXHtmlTree : public QTreeWidget {
    Q_OBJECT
  public:
    // The message target receives (msg, wParam, lParam) like the frame's
    // SendMessage; lParam carries the item pointer.
    using MessageTarget = std::function<qintptr(unsigned, quintptr, qintptr)>;

    static constexpr int kTooltipCut = 78;  // characters of a tooltip kept

    // Hit-test flags; a click with exactly kHitLabel lists (message 1174).
    static constexpr unsigned kHitNowhere = 0x0001;
    static constexpr unsigned kHitIcon = 0x0002;
    static constexpr unsigned kHitLabel = 0x0004;
    static constexpr unsigned kHitIndent = 0x0008;
    static constexpr unsigned kHitButton = 0x0010;
    static constexpr unsigned kHitRight = 0x0020;
    static constexpr unsigned kHitStateIcon = 0x0040;

    explicit CXHtmlTree(QWidget* parent = nullptr);
    ~CXHtmlTree() override;

    // Deletes every item and resets the settings to their defaults.
    void Initialize();

    // Items and their application data.
    HTREEITEM InsertItem(const QString& text, int nImage, int nSelectedImage, HTREEITEM hParent = nullptr,
                         HTREEITEM hInsertAfter = TVI_LAST);
    bool SetItemData(HTREEITEM hItem, quintptr data);
    quintptr GetItemData(HTREEITEM hItem) const;
    QString GetItemText(HTREEITEM hItem) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const { return m_hDropHilite; }
    int GetCount() const;
    void DeleteAllItems();

    // Check boxes. The state image is 1 unchecked, 2 checked, 3 tri-state,
    // plus 4 when the item is disabled.
    bool SetCheck(HTREEITEM hItem, bool bCheck = true);
    bool GetCheck(HTREEITEM hItem) const;
    int GetStateImage(HTREEITEM hItem) const;
    bool EnableItem(HTREEITEM hItem, bool bEnabled);

    // Expanding keeps the record's flags in step with the native state.
    bool Expand(HTREEITEM hItem);
    bool Collapse(HTREEITEM hItem);

    // Makes hItem the selection, telling the parent first; a disabled item
    // or one without a record leaves the current selection.
    bool SelectItem(HTREEITEM hItem);
    void SetDropHilite(HTREEITEM hItem);

    XHTMLTREEDATA* GetItemDataStruct(HTREEITEM hItem);
    const XHTMLTREEDATA* GetItemDataStruct(HTREEITEM hItem) const;
    static int LiveRecordCount();

    // The images the items' image indexes refer to.
    void SetImageList(const QList<QIcon>& images) { m_images = images; }

    // Settings.
    void SetCheckBoxes(bool bOn);
    void SetSmartCheckBoxes(bool bOn) { m_bSmartCheck = bOn; }
    void SetSelectOnCheck(bool bOn) { m_bSelectOnCheck = bOn; }
    void SetReadOnly(bool bOn) { m_bReadOnly = bOn; }
    void SetImages(bool bOn) { m_bImages = bOn; }
    void SetToolTips(bool bOn) { m_bToolTips = bOn; }
    void SetNotificationTarget(MessageTarget target) { m_target = std::move(target); }
    bool GetSmartCheckBoxes() const { return m_bSmartCheck; }

    // Where a point of the viewport lands: the item and kHit* flags.
    HTREEITEM HitTest(const QPoint& viewportPos, unsigned* pFlags) const;
    // The tooltip text for a point of the viewport; empty when none is due.
    QString TooltipTextAt(const QPoint& viewportPos) const;

  signals:
    void checkboxClicked(HTREEITEM hItem, bool bChecked);
    void itemExpandedChanged(HTREEITEM hItem, bool bExpanded);
    void selectionChanging(HTREEITEM hItem);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    friend class XHtmlTreeDelegate;

    XHTMLTREEDATA* Record(HTREEITEM hItem);
    const XHTMLTREEDATA* Record(HTREEITEM hItem) const;
    void ApplyStateImage(HTREEITEM hItem);
    void SetSubtreeCheck(HTREEITEM hItem, bool bCheck);
    void RecountAncestors(HTREEITEM hItem, int nDelta);
    void ToggleCheck(HTREEITEM hItem);
    void OnNativeExpandChange(QTreeWidgetItem* item, bool bExpanded);
    void DestroyRecords();
    QRect LabelRect(HTREEITEM hItem) const;

    std::unordered_map<HTREEITEM, XHTMLTREEDATA> m_records;
    bool m_bLookupsOff = false;  // set while delete-all runs
    bool m_bApplyingState = false;
    HTREEITEM m_hDropHilite = nullptr;
    MessageTarget m_target;
    QList<QIcon> m_images;
    bool m_bCheckBoxes = true;
    bool m_bSmartCheck = false;
    bool m_bSelectOnCheck = true;
    bool m_bReadOnly = false;
    bool m_bImages = true;
    bool m_bToolTips = true;
};
