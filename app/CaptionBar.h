#pragma once
// The message bar under the ribbon: a 20 x 20 icon and the status text,
// left-aligned.
#include <QFrame>

class QLabel;

class CMyCaptionBar : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kCommandId = 221;

    explicit CMyCaptionBar(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    void SetLook(int lookId);

  private:
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};
