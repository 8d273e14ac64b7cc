#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>
#include <sys/mman.h>
#include <new>
#include <optional>
#include <utility>
#include <vector>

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

quint32 be32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
int be16(const uchar *p) { return p[0] << 8 | p[1]; }

// ---- PNG ----

// The ancillary chunks that change the pixels or their size on paper, each
// with the largest length it can rightly have; libpng reads only the first
// of each. Text, colour profiles (pictures are drawn as stored, without
// colour management) and chunks libpng does not know are left out.
struct KeptChunk {
    const char *type;
    quint32 maxLength;
};
constexpr KeptChunk kKeptChunks[] = {{"tRNS", 256}, {"gAMA", 4}, {"cHRM", 32}, {"sRGB", 1},
                                     {"sBIT", 4},   {"bKGD", 6}, {"pHYs", 9}};

// The file as libpng is to see it: every chunk inside the file, IHDR first,
// no critical chunk libpng does not know, the left-out chunks taken away.
// Nothing when the file is not such a PNG.
std::optional<QByteArray> pngForDecoder(const QByteArray &file) {
    const auto *d = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = file.size();
    std::vector<std::pair<qint64, qint64>> kept{{0, 8}}; // byte ranges, the signature first
    bool seen[std::size(kKeptChunks)] = {};
    bool leftOut = false;
    for (qint64 pos = 8; pos < size;) {
        if (size - pos < 12)
            return std::nullopt;
        const quint32 length = be32(d + pos);
        // Checked before anything is taken for it: libpng would allocate
        // the length it claims.
        if (length > quint32(size - pos - 12))
            return std::nullopt;
        const char *type = reinterpret_cast<const char *>(d + pos + 4);
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return std::nullopt;
        const bool ihdr = std::memcmp(type, "IHDR", 4) == 0;
        if ((pos == 8) != ihdr || (ihdr && length != 13))
            return std::nullopt;
        bool keep = false;
        if (!(type[0] & 0x20)) {
            if (!ihdr && std::memcmp(type, "PLTE", 4) != 0 && std::memcmp(type, "IDAT", 4) != 0 &&
                std::memcmp(type, "IEND", 4) != 0)
                return std::nullopt;
            keep = true;
        } else {
            for (size_t i = 0; i < std::size(kKeptChunks); ++i)
                if (std::memcmp(type, kKeptChunks[i].type, 4) == 0) {
                    keep = !seen[i] && length <= kKeptChunks[i].maxLength;
                    seen[i] = true;
                }
        }
        const qint64 end = pos + 12 + qint64(length);
        if (!keep)
            leftOut = true;
        else if (kept.back().second == pos)
            kept.back().second = end;
        else
            kept.emplace_back(pos, end);
        pos = end;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (!leftOut)
        return file;
    QByteArray out;
    qint64 total = 0;
    for (const auto &r : kept)
        total += r.second - r.first;
    out.reserve(total);
    for (const auto &r : kept)
        out.append(file.constData() + r.first, r.second - r.first);
    return out;
}

// ---- JPEG ----

// What libjpeg will meet in a JPEG, walked segment by segment as it reads
// them: after a scan's header its data runs to the next marker that is no
// restart marker.
struct JpegWalk {
    int markers = 0;      // outside scan data
    int scans = 0;        // scan headers
    qint64 metadata = 0;  // bytes of comment and application segments
    bool progressive = false;
    int width = 0, height = 0;
    int components = 0;
    int firstScanComponents = 0;
    int h[4] = {}, v[4] = {}; // sampling factors
};

bool isFrameMarker(int m) { return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc; }

std::optional<JpegWalk> walkJpeg(const QByteArray &file) {
    const auto *d = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = file.size();
    JpegWalk w;
    bool frame = false;
    bool inScan = false;
    qint64 pos = 2; // after SOI
    for (;;) {
        // The next marker: FF, any fill FFs, a code that is not 00.
        const void *ff = pos < size ? std::memchr(d + pos, 0xff, size_t(size - pos)) : nullptr;
        if (!ff)
            break; // libjpeg ends a file without EOI as if it had one
        pos = static_cast<const uchar *>(ff) - d + 1;
        while (pos < size && d[pos] == 0xff)
            ++pos;
        if (pos >= size)
            break;
        const int m = d[pos++];
        if (m == 0x00 || (inScan && m >= 0xd0 && m <= 0xd7))
            continue; // inside a scan's data
        inScan = false;
        if (++w.markers > kMaxJpegMarkers)
            return w;
        if (m == 0xd9)
            break;
        if (m == 0xd8)
            return std::nullopt; // a second SOI: libjpeg stops there
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd7))
            continue; // no length
        if (size - pos < 2)
            break;
        const int length = be16(d + pos);
        if (length < 2 || length > size - pos)
            break; // libjpeg stops at the end of the data
        const uchar *s = d + pos + 2;
        const int n = length - 2;
        if (isFrameMarker(m) && !frame) {
            if (n < 6)
                return std::nullopt;
            frame = true;
            w.progressive = m == 0xc2 || m == 0xc6 || m == 0xca || m == 0xce;
            w.height = be16(s + 1);
            w.width = be16(s + 3);
            w.components = s[5];
            if (w.components < 1 || w.components > 4 || n < 6 + 3 * w.components)
                return std::nullopt;
            for (int c = 0; c < w.components; ++c) {
                w.h[c] = s[6 + 3 * c + 1] >> 4;
                w.v[c] = s[6 + 3 * c + 1] & 15;
                if (w.h[c] < 1 || w.h[c] > 4 || w.v[c] < 1 || w.v[c] > 4)
                    return std::nullopt;
            }
        } else if (m == 0xda) {
            if (n < 1)
                return std::nullopt;
            if (++w.scans == 1)
                w.firstScanComponents = s[0];
            inScan = true;
        } else if (m == 0xfe || (m >= 0xe0 && m <= 0xef)) {
            w.metadata += n;
        }
        pos += length;
    }
    if (!frame)
        return std::nullopt;
    return w;
}

// The coefficients libjpeg keeps for the whole picture when it cannot
// decode it in one pass: 64 two-byte values a block of 8 × 8 of each
// component, rounded up to whole units of its sampling.
qint64 jpegCoefficientBytes(const JpegWalk &w) {
    if (!w.progressive && w.scans <= 1 && w.firstScanComponents >= w.components)
        return 0;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < w.components; ++c) {
        hMax = qMax(hMax, w.h[c]);
        vMax = qMax(vMax, w.v[c]);
    }
    qint64 bytes = 0;
    for (int c = 0; c < w.components; ++c) {
        const qint64 across = (qint64(w.width) * w.h[c] + 8 * hMax - 1) / (8 * hMax);
        const qint64 down = (qint64(w.height) * w.v[c] + 8 * vMax - 1) / (8 * vMax);
        const qint64 roundedAcross = (across + w.h[c] - 1) / w.h[c] * w.h[c];
        const qint64 roundedDown = (down + w.v[c] - 1) / w.v[c] * w.v[c];
        bytes += roundedAcross * roundedDown * 64 * 2;
    }
    return bytes;
}

// A picture of many megabytes gets memory mapped in huge pages where the
// system allows them: the decoder's first touch of each page is most of its
// time otherwise. Qt's readers decode into an image of the size and format
// they need when they are given one; any other is replaced.
QImage largeImage(QSize size, QImage::Format format, qint64 bytes) {
    constexpr qint64 kLarge = 16 * 1024 * 1024;
    if (bytes < kLarge || format == QImage::Format_Invalid)
        return {};
    const qsizetype bytesPerLine = qsizetype(bytes / size.height());
    void *memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    madvise(memory, size_t(bytes), MADV_HUGEPAGE);
    struct Mapping {
        void *memory;
        size_t bytes;
    };
    auto *mapping = new Mapping{memory, size_t(bytes)};
    return QImage(
        static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine, format,
        [](void *info) {
            auto *m = static_cast<Mapping *>(info);
            munmap(m->memory, m->bytes);
            delete m;
        },
        mapping);
}

QImage decode(const QByteArray &file, Allowance *left) {
    const QByteArray format = bitmapFormat(file.left(8));
    if (format.isEmpty())
        return {};
    QByteArray forDecoder = file;
    // Held while decoding beside the image: the bytes read (and a PNG's
    // copy without its left-out chunks), the decoder's own buffers.
    qint64 held = file.size();
    int scans = 0;
    if (format == "png") {
        std::optional<QByteArray> png = pngForDecoder(file);
        if (!png)
            return {};
        forDecoder = *png;
        if (forDecoder.constData() != file.constData())
            held += forDecoder.size();
    } else if (format == "jpeg") {
        QBuffer all;
        all.setData(file);
        all.open(QIODevice::ReadOnly);
        scans = jpegScanBound(all, kMaxJpegScans);
        const std::optional<JpegWalk> walk = walkJpeg(file);
        if (scans > kMaxJpegScans || !walk || walk->markers > kMaxJpegMarkers ||
            walk->metadata > kMaxJpegMetadataBytes)
            return {};
        // Kept by libjpeg and copied by Qt (as text, Exif, colour profile).
        held += 3 * walk->metadata + jpegCoefficientBytes(*walk);
    }

    QBuffer buffer;
    buffer.setData(forDecoder);
    buffer.open(QIODevice::ReadOnly);
    // The format is fixed: no other handler gets to try the bytes.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Qt's own limit on the image it allocates agrees with ours, which is
    // checked first and counts more.
    reader.setAllocationLimit(int(kMaxBytes / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    const QImage::Format imageFormat = reader.imageFormat();
    const int depth = imageFormat == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(imageFormat).bitsPerPixel();
    const qint64 imageBytes = (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
    // Qt's GIF reader may keep a second picture for the frames that follow;
    // a photo taken on its side is turned into a copy.
    if (format == "gif" || reader.autoTransform())
        held += imageBytes;
    const qint64 maxPixels = left ? qMin(kMaxPixels, left->pixels) : kMaxPixels;
    const qint64 maxBytes = left ? qMin(kMaxBytes, left->bytes) : kMaxBytes;
    if (pixels > maxPixels || pixels * scans > kMaxJpegScanPixels || held + imageBytes > maxBytes) {
        if (left)
            ++left->tooLarge;
        return {};
    }
    QImage img = largeImage(size, imageFormat, imageBytes);
    if (!reader.read(&img) || img.isNull())
        return {};
    if (left) {
        left->pixels -= pixels;
        left->bytes -= img.sizeInBytes();
    }
    return img;
}

QImage read(const QByteArray &file, Allowance *left) {
    // Every allocation on the way (the decoder's, Qt's, ours) may fail: the
    // picture is then refused, the program goes on.
    try {
        return decode(file, left);
    } catch (const std::bad_alloc &) {
        return {};
    }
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

QImage fromFile(const QString &path, Allowance *left) {
    QFile file(path);
    // The file is read whole and counted: no more than the allowance holds.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > (left ? qMin(kMaxBytes, left->bytes) : kMaxBytes)) {
        if (left)
            ++left->tooLarge;
        return {};
    }
    try {
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size())
            return {};
        return read(bytes, left);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

QImage fromBytes(const QByteArray &bytes, Allowance *left) {
    if (bytes.isEmpty())
        return {};
    return read(bytes, left);
}

} // namespace platform::picture
