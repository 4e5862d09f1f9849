#pragma once
// A borderless, shaped, top-most picture window shown while the main frame
// builds itself. Pixels of the transparent colour are cut out of the window.
// It fades in, stays for its time-out and fades out, then deletes itself.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

class QTimer;

class CSplashScreenEx : public QWidget {
    Q_OBJECT
  public:
    enum Style : unsigned {
        CSS_FADEIN = 0x01,
        CSS_FADEOUT = 0x02,
        CSS_SHADOW = 0x04,
        CSS_CENTERSCREEN = 0x08,
        CSS_CENTERAPP = 0x10,
        CSS_HIDEONCLICK = 0x20,
    };
    static constexpr int kFadeInMs = 500;
    static constexpr int kFadeOutMs = 200;

    CSplashScreenEx();
    ~CSplashScreenEx() override;

    bool Create(QWidget* parent, const QString& text, int timeoutMs, unsigned style);
    // Sets the picture, its size, its position and the window shape.
    bool SetBitmap(const QImage& bitmap, const QColor& transparent);
    void SetText(const QString& text);
    void Show();
    // Fades out (when styled so) and destroys the window.
    void Hide();

    QString Text() const { return m_text; }
    int TimeoutMs() const { return m_timeoutMs; }
    unsigned StyleFlags() const { return m_style; }
    QPoint Position() const { return {m_x, m_y}; }
    QRegion Shape() const { return m_region; }

    // The window shape: one rectangle per run of non-transparent pixels.
    static QRegion RegionFromBitmap(const QImage& bitmap, QRgb transparent);
    // Whether windows can fade here (needs a compositing window system);
    // without it the splash shows and hides plainly.
    static bool AnimationAvailable();
    static void SetAnimationAvailable(bool available);
    static int LiveCount();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnTimeout();
    void DestroyNow();

    QWidget* m_parent = nullptr;
    QImage m_bitmap;
    QFont m_font;
    QRegion m_region;
    unsigned m_style = 0;
    int m_timeoutMs = 2000;
    QString m_text;
    QRect m_textRect;
    QColor m_textColor = Qt::black;
    int m_x = 0, m_y = 0;
    QTimer* m_timer = nullptr;
    bool m_bAnimate = false;
};
