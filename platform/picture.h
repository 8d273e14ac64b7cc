#pragma once
// Pictures from outside (template forms, logos): the size is read from the
// header before anything is decoded, so a small file that claims a huge
// picture cannot make the program allocate hundreds of megabytes.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform::picture {

inline constexpr qint64 kMaxPixels = 50'000'000;

// The decoded picture, or a null image when it is unreadable or larger than
// kMaxPixels.
QImage fromFile(const QString &path);
QImage fromBytes(const QByteArray &bytes);

} // namespace platform::picture
