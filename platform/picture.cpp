#include "platform/picture.h"

#include <QBuffer>
#include <QImageReader>

namespace platform::picture {

namespace {

QImage readChecked(QImageReader &reader) {
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    return reader.read();
}

} // namespace

QImage fromFile(const QString &path) {
    QImageReader reader(path);
    return readChecked(reader);
}

QImage fromBytes(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readChecked(reader);
}

} // namespace platform::picture
