#pragma once
// JPEGs written byte by byte, so that pictures of tens of megapixels take
// little time and memory to make in a test.
#include <QByteArray>

namespace testenv {

inline QByteArray be16(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); }

// The frame's Huffman tables have one code each, a single 0 bit: the DC
// difference 0 and at once the end of the block. So zero bytes of data are
// a flat grey picture, and no data at all (a file of a few hundred bytes)
// is decoded as one too. Three components are sampled 2 × 2, 1 × 1, 1 × 1
// like a camera's photo unless `fullColour`; four are CMYK (Adobe segment).
// `progressive` gives one DC scan of a progressive frame; `separateScans` a
// baseline frame whose components come each in a scan of its own.
inline QByteArray handMadeJpeg(int width, int height, int components, bool progressive, bool fullColour,
                               const QByteArray &data, bool separateScans = false) {
    auto segment = [](int marker, const QByteArray &body) {
        return QByteArray(1, '\xff') + char(marker) + be16(int(body.size()) + 2) + body;
    };
    QByteArray out("\xff\xd8", 2);
    if (components == 4)
        out += segment(0xee, QByteArray("Adobe\0\x64\0\0\0\0\0", 12));
    out += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame = QByteArray(1, '\x08') + be16(height) + be16(width) + char(components);
    for (int c = 0; c < components; ++c)
        frame += QByteArray(1, char(c + 1)) + char(c == 0 && components == 3 && !fullColour ? 0x22 : 0x11) + '\0';
    out += segment(progressive ? 0xc2 : 0xc0, frame);
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    out += segment(0xc4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x10') + oneCode);
    const QByteArray spectrum = progressive ? QByteArray("\0\0\0", 3) : QByteArray("\0\x3f\0", 3);
    if (separateScans) {
        for (int c = 0; c < components; ++c)
            out += segment(0xda, QByteArray(1, '\1') + char(c + 1) + '\0' + spectrum) + data;
        return out + QByteArray("\xff\xd9", 2);
    }
    QByteArray scan(1, char(components));
    for (int c = 0; c < components; ++c)
        scan += QByteArray(1, char(c + 1)) + '\0';
    return out + segment(0xda, scan + spectrum) + data + QByteArray("\xff\xd9", 2);
}

// A camera's photo of 7360 × 4912 (36 megapixels), flat grey: 460 × 307
// units of 16 × 16 pixels, each six blocks of two bits.
inline QByteArray photo36MP() {
    const qsizetype bits = qsizetype(460) * 307 * 6 * 2;
    return handMadeJpeg(7360, 4912, 3, false, false, QByteArray((bits + 7) / 8, '\0'));
}

} // namespace testenv
