#pragma once
// The small pictures of the message list, drawn here: the closed envelope and
// the paper clip of the rows (16 x 16), and the page and paper clip of the
// header (12 x 13).

#include <QIcon>

namespace listicons {
QIcon Envelope();
QIcon PaperClip();
QIcon HeaderPage();
QIcon HeaderPaperClip();
}  // namespace listicons
