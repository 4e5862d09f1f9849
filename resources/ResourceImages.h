#pragma once
// The viewer's own images, rendered from the drawings in resources/.
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tallow::res {

constexpr int kRibbonImageCount = 13;  // large 32x32 and small 16x16, same index
constexpr int kLargeSize = 32;
constexpr int kSmallSize = 16;
constexpr int kAppButtonSize = 42;
constexpr int kCaptionIconSize = 20;

// Tab images of the output pane.
constexpr int kTabLogImage = 0;
constexpr int kTabFileImage = 1;

// Ribbon image index (0..10) at the given square size; null for a bad index.
QPixmap RibbonImage(int index, int size);
// Large and small forms in one icon.
QIcon RibbonIcon(int index);
QPixmap ApplicationButtonImage();
QPixmap CaptionBarImage();
QIcon SmallImage(int tabImage);
// 470 x 275; magenta (255, 0, 255) marks the parts outside the window.
QImage SplashBitmap();
// 395 x 85.
QPixmap AboutBanner();

}  // namespace tallow::res
