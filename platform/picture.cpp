#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

namespace platform::picture {

namespace {

// The format the first bytes announce, when it is one the windows show.
QByteArray bitmapFormat(const QByteArray &head) {
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    return {};
}

QImage read(QIODevice &device) {
    const QByteArray format = bitmapFormat(device.peek(8));
    if (format.isEmpty())
        return {};
    int scans = 0;
    if (format == "jpeg") {
        scans = jpegScanBound(device, kMaxJpegScans);
        if (scans > kMaxJpegScans || !device.seek(0))
            return {};
    }
    // The format is fixed: no other handler gets to try the bytes.
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPixels || pixels * scans > kMaxJpegScanPixels)
        return {};
    return reader.read();
}

} // namespace

int jpegScanBound(QIODevice &device, int limit) {
    // Entropy-coded data stuffs a zero after every FF, so FF DA appears only
    // as a marker or inside a segment the decoder skips: counting every pair
    // never counts fewer scans than the decoder would run.
    int scans = 0;
    bool lastWasFF = false;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = device.read(chunk, sizeof chunk);
        if (n <= 0)
            return scans;
        const char *p = chunk;
        const char *end = chunk + n;
        if (lastWasFF && *p == '\xda' && ++scans > limit)
            return scans;
        while (p < end) {
            const void *ff = std::memchr(p, 0xff, size_t(end - p));
            if (!ff)
                break;
            p = static_cast<const char *>(ff) + 1;
            if (p < end && *p == '\xda' && ++scans > limit)
                return scans;
        }
        lastWasFF = end[-1] == '\xff';
    }
}

QImage fromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file);
}

QImage fromBytes(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

} // namespace platform::picture
