#pragma once
// Pictures written for the picture tests and the reader benchmarks: Qt's
// writers, PNG chunks and zlib streams made by hand, and a GIF (Qt writes
// none).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <functional>
#include <zlib.h>

namespace testenv {

inline QByteArray encode(const QImage &img, const char *format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(img);
    return bytes;
}

inline QByteArray be32(quint32 v) {
    return QByteArray(1, char(v >> 24)) + char(v >> 16 & 0xff) + char(v >> 8 & 0xff) + char(v & 0xff);
}

inline QByteArray pngChunk(const char *type, const QByteArray &data) {
    const QByteArray typed = QByteArray(type) + data;
    return be32(quint32(data.size())) + typed
           + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// A zlib stream of the data; Z_NO_COMPRESSION stores it (quick to make, as
// large as the data).
inline QByteArray zlibOf(const QByteArray &data, int level = Z_BEST_COMPRESSION) {
    QByteArray out(qsizetype(compressBound(uLong(data.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), level);
    out.resize(qsizetype(size));
    return out;
}

// A two-colour GIF, red and blue, its LZW codes kept at three bits by a
// clear code before the table grows.
inline QByteArray gif(int width, int height, const std::function<bool(int, int)> &isBlue) {
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); };
    QByteArray out = "GIF89a" + le16(width) + le16(height) + QByteArray("\x91\0\0", 3);
    out += QByteArray("\xff\0\0" "\0\0\xff" "\0\0\0" "\0\0\0", 12); // red, blue
    out += "\x2c" + le16(0) + le16(0) + le16(width) + le16(height) + QByteArray(1, '\0');
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xff);
    };
    for (qint64 i = 0; i < qint64(width) * height; ++i) {
        if (i % 2 == 0)
            put(4); // clear
        put(isBlue(int(i % width), int(i / width)) ? 1 : 0);
    }
    put(5); // end
    if (count > 0)
        data += char(bits & 0xff);
    out += char(2); // minimum code size
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    return out + QByteArray(1, '\0') + ';';
}

} // namespace testenv
