#include "platform/picture.h"

#include "platform/cputime.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>
#include <sys/mman.h>
#include <new>
#include <optional>
#include <utility>
#include <vector>
#include <zlib.h>

namespace platform::picture {

namespace {

// The work of decoding, in units of about a nanosecond as the workbook
// readers count theirs, set from the table of bench/readercosts.cpp: each
// kind at its worst costs about what plain text costs a unit there.
constexpr qint64 kFileByteWork = 1;  // a byte of a PNG, JPEG or GIF file, walked and read (a BMP's is its image)
constexpr qint64 kImageByteWork = 1; // a byte of the decoded image, written
constexpr qint64 kRowByteWork = 2;   // a byte of a PNG's rows, inflated (twice: checked, then decoded) and unfiltered
constexpr qint64 kInterlacedRowByteWork = 4; // the same, of an interlaced PNG, put together from its passes
constexpr qint64 kScanPixelWork = 2; // a pixel of a JPEG decoded in one of its scans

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

// A PNG's chunks as walked: those libpng is to see (every chunk inside the
// file, IHDR first, no critical chunk libpng does not know, the left-out
// chunks taken away), and what its rows are.
struct Png {
    int width = 0, height = 0, depth = 0, colour = 0;
    bool transparentShade = false; // a tRNS chunk
    bool interlaced = false;
    bool leftOut = false; // the decoder gets a copy without the left-out chunks
    qint64 kept = 0;      // the bytes of that copy
    qint64 rowBytes = 0;  // the rows as inflated: a filter byte and the pixels each, every pass
    qint64 imageData = 0; // the compressed bytes of its IDAT chunks
    std::vector<std::pair<qint64, qint64>> ranges; // the kept byte ranges of the file
    std::vector<std::pair<qint64, qint64>> idat;   // where the image data lies in the file

    // The bytes of the image Qt decodes it into, told by its header, so that
    // a picture too large is refused before anything is made for it: 16 bits
    // a channel as 64-bit pixels (16-bit grey as 16 bits, unless a shade is
    // transparent), one-bit grey or palette as bits, other grey or palette as
    // bytes, the rest as 32 bits.
    qint64 imageBytes() const {
        const bool greyOrPalette = colour == 0 || colour == 3;
        const int bits = depth == 16 ? (colour == 0 && !transparentShade ? 16 : 64)
                         : !greyOrPalette ? 32
                         : depth == 1     ? 1
                                          : 8;
        return (qint64(width) * bits + 31) / 32 * 4 * height;
    }
    QByteArray forDecoder(const QByteArray &file) const {
        if (!leftOut)
            return file;
        QByteArray out;
        out.reserve(kept);
        for (const auto &r : ranges)
            out.append(file.constData() + r.first, r.second - r.first);
        return out;
    }
};

// The bytes of the rows of a picture of `bits` bits a pixel, in the seven
// passes of Adam7 when interlaced.
qint64 pngRowBytes(qint64 width, qint64 height, int bits, bool interlaced) {
    auto rows = [bits](qint64 w, qint64 h) { return w > 0 && h > 0 ? h * (1 + (w * bits + 7) / 8) : 0; };
    if (!interlaced)
        return rows(width, height);
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}; // x0, y0, dx, dy
    qint64 total = 0;
    for (const auto &p : pass)
        total += rows((width - p[0] + p[2] - 1) / p[2], (height - p[1] + p[3] - 1) / p[3]);
    return total;
}

// Nothing when the file is not such a PNG, or carries more compressed image
// data than its rows can need: the worst deflate of them (nine bits a byte,
// as a fixed code writes bytes it cannot compress) and a small margin.
std::optional<Png> walkPng(const QByteArray &file) {
    const auto *d = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = file.size();
    Png png;
    png.ranges = {{0, 8}}; // the signature first
    bool seen[std::size(kKeptChunks)] = {};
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
        if (ihdr) {
            const uchar *h = d + pos + 8;
            png.width = int(qMin<quint32>(be32(h), 0x7fffffff));
            png.height = int(qMin<quint32>(be32(h + 4), 0x7fffffff));
            png.depth = h[8];
            png.colour = h[9];
            static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
            if (png.colour > 6 || channels[png.colour] == 0
                || (png.depth != 1 && png.depth != 2 && png.depth != 4 && png.depth != 8 && png.depth != 16))
                return std::nullopt;
            // More pixels than any picture may have: refused before its rows are counted.
            if (qint64(png.width) * png.height > kMaxPixels)
                return std::nullopt;
            png.interlaced = h[12] != 0;
            png.rowBytes = pngRowBytes(png.width, png.height, png.depth * channels[png.colour], png.interlaced);
        }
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
            png.transparentShade = png.transparentShade || (keep && std::memcmp(type, "tRNS", 4) == 0);
        }
        const qint64 end = pos + 12 + qint64(length);
        if (std::memcmp(type, "IDAT", 4) == 0) {
            png.imageData += length;
            png.idat.emplace_back(pos + 8, pos + 8 + qint64(length));
        }
        if (!keep)
            png.leftOut = true;
        else if (png.ranges.back().second == pos)
            png.ranges.back().second = end;
        else
            png.ranges.emplace_back(pos, end);
        pos = end;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (png.imageData > png.rowBytes + png.rowBytes / 8 + 4096)
        return std::nullopt;
    for (const auto &r : png.ranges)
        png.kept += r.second - r.first;
    return png;
}

// libpng inflates the image data to its end even after the last row: data
// that inflates to more than the rows, or goes on after its stream's end, is
// refused. Checked by inflating it once here, a piece at a time, no more
// than the rows' bytes.
bool inflatesToItsRows(const QByteArray &file, const Png &png, CpuBackstop &cpu) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    unsigned char out[64 * 1024];
    qint64 produced = 0;
    int rc = Z_OK;
    for (const auto &[from, to] : png.idat) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + from));
        z.avail_in = uInt(to - from);
        while (z.avail_in > 0 && rc == Z_OK) {
            z.next_out = out;
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
            produced += qint64(sizeof out - z.avail_out);
            if (produced > png.rowBytes || cpu.passed(16) || (rc != Z_OK && rc != Z_STREAM_END)) {
                inflateEnd(&z);
                return false;
            }
        }
        if (rc == Z_STREAM_END && z.avail_in > 0)
            break;
    }
    // Whatever image data follows the stream's end is more than the rows.
    const bool nothingAfter = rc != Z_STREAM_END || z.total_in == quint64(png.imageData);
    inflateEnd(&z);
    return nothingAfter;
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

// The bytes a decoder reads, cut off once the reading has taken its
// allowance of processor time: the decoder meets an error (or the end of a
// JPEG), and the picture is refused.
class Input : public QBuffer {
public:
    Input(const QByteArray &bytes, CpuBackstop &cpu) : m_cpu(cpu) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 maxlen) override { return m_cpu.passed() ? -1 : QBuffer::readData(data, maxlen); }

private:
    CpuBackstop &m_cpu;
};

QImage decode(const QByteArray &file, Allowance *left) {
    CpuBackstop cpu;
    const QByteArray format = bitmapFormat(file.left(8));
    if (format.isEmpty())
        return {};
    QByteArray forDecoder = file;
    // Held while decoding beside the image: the bytes read (and a PNG's
    // copy without its left-out chunks), the decoder's own buffers.
    qint64 held = file.size();
    qint64 work = format == "bmp" ? 0 : file.size() * kFileByteWork;
    int scans = 0;
    std::optional<Png> png;
    const qint64 maxPixels = left ? qMin(kMaxPixels, left->pixels) : kMaxPixels;
    const qint64 maxBytes = left ? qMin(kMaxBytes, left->bytes) : kMaxBytes;
    const qint64 maxWork = left ? qMin(kMaxWork, left->work) : kMaxWork;
    // A picture refused for what it would cost is counted apart from one
    // that cannot be read.
    const auto tooLarge = [left] {
        if (left)
            ++left->tooLarge;
        return QImage();
    };
    if (format == "png") {
        png = walkPng(file);
        if (!png)
            return {};
        if (png->leftOut)
            held += png->kept;
        work += png->rowBytes * (png->interlaced ? kInterlacedRowByteWork : kRowByteWork);
        // Refused by its header before the copy and the decoder take memory.
        if (qint64(png->width) * png->height > maxPixels || held + png->imageBytes() > maxBytes || work > maxWork)
            return tooLarge();
        forDecoder = png->forDecoder(file);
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

    Input input(forDecoder, cpu);
    // The format is fixed: no other handler gets to try the bytes.
    QImageReader reader(&input, format);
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
    work += imageBytes * kImageByteWork + qMax(1, scans) * pixels * (format == "jpeg" ? kScanPixelWork : 0);
    if (pixels > maxPixels || pixels * scans > kMaxJpegScanPixels || held + imageBytes > maxBytes || work > maxWork)
        return tooLarge();
    if (png && !inflatesToItsRows(file, *png, cpu))
        return cpu.passed() ? tooLarge() : QImage();
    QImage img = largeImage(size, imageFormat, imageBytes);
    if (!reader.read(&img) || img.isNull() || cpu.passed())
        return cpu.passed() ? tooLarge() : QImage();
    if (left) {
        left->pixels -= pixels;
        left->bytes -= img.sizeInBytes();
        left->work -= work;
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
