#pragma once
// The About box: banner, product line, three links (web site, support and
// sales e-mail), the notice line and OK. One object serves the whole run.
#include <QDialog>
#include <QFont>
#include <QPoint>

class QLabel;
class QPushButton;

class CTallowAboutDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = 100;
    static constexpr int IDC_PRODUCT = 1027;
    static constexpr int IDC_WEBSITE = 1002;
    static constexpr int IDC_SUPPORT = 1003;
    static constexpr int IDC_SALES = 1010;
    static constexpr int IDC_NOTICE = 1026;

    explicit CTallowAboutDlg(QWidget* parent = nullptr);

    // Shows the box modally; returns when OK is pressed or the box is closed.
    int DoModal();

    QLabel* Control(int id) const;
    QPushButton* OkButton() const { return m_ok; }
    // The address a link opens (prefix + target).
    QString LinkTarget(int id) const;
    // Opens the link's target with the system's handler.
    void OpenLink(int id);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QLabel* MakeLink(int id, const QString& prefix, const QString& target, const QString& tip, QRect rect);

    QFont m_font;
    QLabel* m_product = nullptr;
    QLabel* m_website = nullptr;
    QLabel* m_support = nullptr;
    QLabel* m_sales = nullptr;
    QLabel* m_notice = nullptr;
    QPushButton* m_ok = nullptr;
    QPoint m_dragOffset;
};

// The one About box of the run; created on first use.
CTallowAboutDlg& AboutDlg(QWidget* parent = nullptr);
extern CTallowAboutDlg* g_aboutDlg;
