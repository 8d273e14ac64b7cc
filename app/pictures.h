#pragma once
// The small pictures of the main window and the administration windows,
// drawn at run time so the program ships no image files.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace app::pictures {

// A database cylinder.
QPixmap databasePicture(int size, const QColor &colour);
// A rounded tile with a one- or two-character CJK glyph.
QPixmap tile(int size, const QColor &colour, const QString &glyph);
// A right-pointing arrow.
QPixmap arrow(int width, int height, const QColor &colour);
// A speech bubble (support chat).
QPixmap chatBubble(int size, const QColor &colour);

} // namespace app::pictures
