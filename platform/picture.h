#pragma once
// Pictures from outside (template forms, logos, pictures in report layouts).
// Only the bitmap formats the windows show are read (PNG, JPEG, BMP, GIF),
// told by their first bytes: a drawing (SVG) or any other format Qt could
// decode costs time that its pixel count does not bound.
//
// The whole file is checked before a decoder sees it, and everything the
// decoding will read, keep and do is charged to one allowance: the file's
// bytes, the picture's pixels, the memory of the decoded image together with
// what the decoder holds beside it (a progressive JPEG's coefficients, a
// PNG's copy without its left-out chunks), and the work of decoding. A
// PNG's chunks are walked (a length past the file's end is refused; texts,
// colour profiles and unknown ancillary chunks are left out, since libpng
// would inflate and Qt copy them before any pixel), and its header says what
// its image takes before anything is made for it; its image data may be no
// more than the worst deflate of its rows and a margin, and may inflate to
// no more than its rows (libpng would inflate it to its end). A JPEG's
// segments are walked and counted (libjpeg keeps comment and application
// segments in a list it walks for each new one), and its scans too, since
// each scan is a pass over the whole picture however few bytes it takes. A
// failed allocation while decoding is a refusal, and so is a decoding that
// takes more than platform::kReadingCpuSeconds of processor time (looked at
// whenever the decoder reads input).
#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace platform::picture {

inline constexpr qint64 kMaxPixels = 50'000'000;
// The file, the decoded image and the decoder's own buffers: a 36-megapixel
// photo (145 MB as 32-bit pixels) with its file fits; about 200 MB at the
// peak of a decoding.
inline constexpr qint64 kMaxBytes = 180'000'000;
// Ordinary progressive JPEGs have about ten scans.
inline constexpr int kMaxJpegScans = 100;
// Scans times pixels, about half a second of decoding: a picture of more
// than five megapixels gets fewer scans.
inline constexpr qint64 kMaxJpegScanPixels = 500'000'000;
// Segments of a JPEG outside its scans' data (a photo has a few dozen) and
// the bytes of its comment and application segments (Exif, XMP and colour
// profile of a photo: well under a megabyte).
inline constexpr int kMaxJpegMarkers = 1000;
inline constexpr qint64 kMaxJpegMetadataBytes = 4'000'000;

// The work of decoding, in units of about a nanosecond, as the readers of
// workbooks count theirs: at most about a second.
inline constexpr qint64 kMaxWork = 1'000'000'000;

// What the pictures of one reading may still cost; each picture read with
// it is charged its pixels, the bytes of its image and its work, and one
// that needs more than is left is refused before it is decoded and counted,
// so that a reader can tell a picture too large from one it cannot read.
struct Allowance {
    qint64 pixels = kMaxPixels;
    qint64 bytes = kMaxBytes;
    qint64 work = kMaxWork;
    int tooLarge = 0; // pictures refused for what they would cost
};

// The decoded picture, or a null image when it is unreadable, not one of the
// four formats, or costs more than the limits above (or than `left`).
QImage fromFile(const QString &path, Allowance *left = nullptr);
QImage fromBytes(const QByteArray &bytes, Allowance *left = nullptr);

// An upper bound of the scans a JPEG decoder can meet in the device's bytes
// from its current position (every scan starts with the marker FF DA), up to
// limit + 1; the device is left at its end.
int jpegScanBound(QIODevice &device, int limit);

} // namespace platform::picture
