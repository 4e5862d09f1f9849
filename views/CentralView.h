#pragma once
// The central view between the panes: the filter field above the message
// list, which covers the rest.
#include <QWidget>

class CTallowmereTopListCtrl;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class CTallowFenwickProjView : public QWidget {
    Q_OBJECT
  public:
    explicit CTallowFenwickProjView(QWidget* parent = nullptr);

    CTallowmereTopListCtrl* GetListCtrl() const { return m_pList; }
    QLineEdit* FilterField() const { return m_pFilter; }
    // The "N of M" text beside the field (empty while nothing is filtered).
    QString CountText() const;
    // The view never gets so low that the list shows fewer rows than this.
    void SetMinimumListRows(int rows);

  signals:
    // Enter in the field or the search button: a full-text search of the text.
    void searchRequested(const QString& query);
    // The field was emptied (Esc, or its text deleted).
    void filterEmptied();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyFilter();
    void UpdateCount();
    void LayOut();

    CTallowmereTopListCtrl* m_pList = nullptr;
    QLineEdit* m_pFilter = nullptr;
    QToolButton* m_pSearch = nullptr;
    QLabel* m_pCount = nullptr;
    QTimer* m_pTyping = nullptr;
};
