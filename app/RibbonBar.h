#pragma once
// A compact ribbon: the application button at the top left, one category tab
// "MBOX File Viewer", and under it the panels with their large buttons.
#include <QMap>
#include <QWidget>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QTabBar;
class QToolButton;

class CRibbonBar : public QWidget {
    Q_OBJECT
  public:
    explicit CRibbonBar(QWidget* parent = nullptr);

    QToolButton* Button(int id) const { return m_buttons.value(id, nullptr); }
    QList<int> ButtonIds() const { return m_order; }
    QAbstractButton* ApplicationButton() const;
    QTabBar* Categories() const { return m_categories; }
    QStringList PanelNames() const { return m_panelNames; }
    // The panel that holds the button with this id ("" when none).
    QString PanelOf(int id) const { return m_panelOfButton.value(id); }
    void SetCommandEnabled(int id, bool enabled);
    // Colours of the application look (210-218).
    void SetLook(int lookId);
    // For small displays: no category row (the application button sits
    // beside the panels), no panel captions, smaller icons. Each button
    // keeps its label and tooltip.
    void SetCompact(bool compact);
    bool IsCompact() const { return m_compact; }

  signals:
    void commandTriggered(int id);

  private:
    struct ButtonInfo {
        int id;
        const char* label;
        const char* tooltip;
        int image;
    };
    QWidget* MakePanel(const QString& name, std::initializer_list<ButtonInfo> buttons);

    QToolButton* m_appButton = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_panels = nullptr;
    QList<QLabel*> m_captions;
    bool m_compact = false;
    QTabBar* m_categories = nullptr;
    QMap<int, QToolButton*> m_buttons;
    QMap<int, QString> m_panelOfButton;
    QList<int> m_order;
    QStringList m_panelNames;
};
