/*
 * A framed bar holding a fixed-size icon and a plain-text label that stretches over the rest of
 * the width. Its background changes with the application look.
 */
#include "app/CaptionBar.h"

#include "resources/ResourceImages.h"

#include <QHBoxLayout>
#include <QLabel>

CMyCaptionBar::CMyCaptionBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("CaptionBar"));
    m_icon = new QLabel(this);
    m_icon->setPixmap(tallow::res::CaptionBarImage());
    m_icon->setFixedSize(tallow::res::kCaptionIconSize, tallow::res::kCaptionIconSize);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("CaptionBarText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    SetText(QStringLiteral("This is a caption bar where a message can be presented to the user."));
    // Starts with look 218, the same id the application object holds by default.
    SetLook(218);
}

void CMyCaptionBar::SetText(const QString& text) {
    m_text->setText(text);
    update();
}

QString CMyCaptionBar::Text() const { return m_text->text(); }

void CMyCaptionBar::SetLook(int lookId) {
    const QString background = lookId == 216 ? QStringLiteral("#e9e9e9") : QStringLiteral("#fdf7dc");
    // The #CaptionBar selector matches only this frame by its object name, so the labels keep
    // their own look. Look 216 gets the grey background; every other id gets the pale yellow one.
    setStyleSheet(QStringLiteral("#CaptionBar { background: %1; border-bottom: 1px solid #c8bf93; }").arg(background));
}
