#pragma once
// Pictures from outside (template forms, logos, pictures in report layouts).
// Only the bitmap formats the windows show are read (PNG, JPEG, BMP, GIF),
// told by their first bytes: a drawing (SVG) or any other format Qt could
// decode costs time that its pixel count does not bound. The size is read
// from the header before anything is decoded, so a small file that claims a
// huge picture cannot make the program allocate hundreds of megabytes, and a
// JPEG's scans are counted first, since each scan is a pass over the whole
// picture however few bytes it takes.
#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace platform::picture {

inline constexpr qint64 kMaxPixels = 50'000'000;
// Ordinary progressive JPEGs have about ten scans.
inline constexpr int kMaxJpegScans = 100;
// Scans times pixels, about half a second of decoding: a picture of more
// than five megapixels gets fewer scans (15 at the largest Qt allocates).
inline constexpr qint64 kMaxJpegScanPixels = 500'000'000;

// The decoded picture, or a null image when it is unreadable, not one of the
// four formats, larger than kMaxPixels or a JPEG of too many scans.
QImage fromFile(const QString &path);
QImage fromBytes(const QByteArray &bytes);

// An upper bound of the scans a JPEG decoder can meet in the device's bytes
// from its current position (every scan starts with the marker FF DA), up to
// limit + 1; the device is left at its end.
int jpegScanBound(QIODevice &device, int limit);

} // namespace platform::picture
