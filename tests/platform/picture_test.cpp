// Pictures from outside are the four bitmap formats the windows show, read
// at a cost their size bounds; a small file made to cost seconds or
// gigabytes (a drawing, a JPEG of thousands of scans) is refused at once.
#include "platform/cputime.h"
#include "platform/picture.h"
#include "tests/common/childcost.h"
#include "tests/common/jpegwrite.h"
#include "tests/common/picturewrite.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <ostream>
#include <zlib.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using testenv::be16;
using testenv::be32;
using testenv::encode;
using testenv::gif;
using testenv::handMadeJpeg;
using testenv::photo36MP;
using testenv::pngChunk;
using testenv::zlibOf;

QByteArray png(int width, int height) {
    // One bit per pixel keeps the fixture's own allocation small.
    QImage img(width, height, QImage::Format_Mono);
    img.fill(0);
    return encode(img, "PNG");
}

// Left half red, right half blue: a decoder that gets the picture wrong
// gets the colours or the size wrong.
QImage twoColours(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

QByteArray gzip(const QByteArray &data) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A drawing of `shapes` rectangles, each over the whole canvas.
QByteArray svg(int shapes, int side) {
    const QByteArray s = QByteArray::number(side);
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s + "\">";
    for (int i = 0; i < shapes; ++i)
        out += "<rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#" + QByteArray(i % 2 ? "123456" : "654321") +
               "\" fill-opacity=\"0.5\"/>";
    return out + "</svg>";
}

// A progressive JPEG whose last scan is repeated until it has `scans` scans;
// every scan is a pass over the whole picture however few bytes it takes.
QByteArray jpegOfScans(int side, int scans) {
    QImage flat(side, side, QImage::Format_Grayscale8);
    flat.fill(128);
    const QByteArray jpeg = encode(flat, "JPEG", true);
    const qsizetype last = jpeg.lastIndexOf("\xff\xda");
    const qsizetype eoi = jpeg.lastIndexOf("\xff\xd9");
    if (last < 0 || eoi < last)
        return {};
    const int written = int(jpeg.count("\xff\xda"));
    return jpeg.left(eoi) + jpeg.mid(last, eoi - last).repeated(qMax(0, scans - written)) + jpeg.mid(eoi);
}

quint32 be32Of(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// A PNG with the chunks inserted after IHDR.
QByteArray pngWith(const QByteArray &png, const QByteArray &chunks) {
    const qsizetype afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

TEST(Picture, AHugePictureIsRefusedBeforeItIsDecoded) {
    const QByteArray huge = png(8000, 8000);
    ASSERT_LT(huge.size(), 200 * 1024); // a small file claiming 64 megapixels
    const testenv::ChildCost cost =
        testenv::runInChild([&] { return QByteArray::number(platform::picture::fromBytes(huge).isNull()); });
    ASSERT_TRUE(cost.finished);
    EXPECT_EQ(cost.output, "1");
    EXPECT_LT(cost.peakMB, 20);

    EXPECT_TRUE(platform::picture::fromBytes(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(platform::picture::fromBytes(QByteArray()).isNull());
}

// The pictures real users have: each format read with its size and colours,
// from bytes and from a file.
TEST(Picture, TheFourBitmapFormatsAreRead) {
    const QImage source = twoColours(300, 200);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"PNG", encode(source, "PNG")},
        {"JPEG", encode(source, "JPEG")},
        {"progressive JPEG", encode(source, "JPEG", true)},
        // A camera's segments: Exif with a thumbnail (a JPEG of its own, scan
        // and all), a colour profile in two parts, a comment.
        {"JPEG with Exif, profile and comment", [&] {
             const QByteArray jpeg = encode(source, "JPEG");
             const QByteArray thumbnail = encode(twoColours(30, 20), "JPEG");
             auto segment = [](char marker, const QByteArray &body) {
                 return QByteArray(1, '\xff') + marker + be16(int(body.size()) + 2) + body;
             };
             return jpeg.left(2) + segment('\xe1', QByteArray("Exif\0\0", 6) + QByteArray(200, '\0') + thumbnail) +
                    segment('\xe2', QByteArray("ICC_PROFILE\0\1\2", 14) + QByteArray(60000, '\x5a')) +
                    segment('\xe2', QByteArray("ICC_PROFILE\0\2\2", 14) + QByteArray(30000, '\xff')) +
                    segment('\xfe', "made by hand") + jpeg.mid(2);
         }()},
        {"BMP", encode(source, "BMP")},
        {"GIF", gif(300, 200, [](int x, int) { return x >= 150; })},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = dir.filePath(QStringLiteral("picture"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        for (const QImage &img : {platform::picture::fromBytes(c.bytes), platform::picture::fromFile(path)}) {
            ASSERT_EQ(img.size(), QSize(300, 200));
            const QColor left = img.pixelColor(40, 100), right = img.pixelColor(260, 100);
            EXPECT_GT(left.red(), 200);
            EXPECT_LT(left.blue(), 50);
            EXPECT_GT(right.blue(), 200);
            EXPECT_LT(right.red(), 50);
        }
    }
}

// Formats Qt could also decode are not pictures here: their cost is not
// bounded by their size, or no window needs them.
TEST(Picture, OtherFormatsAreRefused) {
    const QImage source = twoColours(32, 32);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"SVG", svg(1, 32)},
        {"SVGZ", gzip(svg(1, 32))},
        {"XPM", encode(source, "XPM")},
        {"PPM", encode(source, "PPM")},
        {"XBM", encode(source.convertToFormat(QImage::Format_Mono), "XBM")},
        {"ICO", encode(source, "ICO")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(platform::picture::fromBytes(c.bytes).isNull());
    }
}

TEST(Picture, AJpegOfTooManyScansIsRefused) {
    const int limit = platform::picture::kMaxJpegScans;
    const QByteArray atLimit = jpegOfScans(64, limit);
    const QByteArray overLimit = jpegOfScans(64, limit + 1);
    ASSERT_EQ(atLimit.count("\xff\xda"), limit);
    EXPECT_EQ(platform::picture::fromBytes(atLimit).size(), QSize(64, 64));
    EXPECT_TRUE(platform::picture::fromBytes(overLimit).isNull());
}

// Every FF DA pair is counted, also one split between two reads of the
// device, and the count stops one past the limit.
TEST(Picture, JpegScansAreCountedAcrossReads) {
    const qsizetype chunk = 64 * 1024;
    const struct {
        const char *name;
        QByteArray bytes;
        int limit;
        int expected;
    } cases[] = {
        {"none", QByteArray(1000, '\xff'), 10, 0},
        {"fill bytes before", QByteArray("\xff\xff\xff\xda\x00\xff\xda", 7), 10, 2},
        {"split", QByteArray(chunk - 1, 'a') + "\xff\xda" + QByteArray(10, 'a'), 10, 1},
        {"split after fill", QByteArray(chunk - 2, 'a') + "\xff\xff\xda", 10, 1},
        {"not split", QByteArray(chunk - 1, 'a') + "\xff" + QByteArray(chunk, 'a') + "\xda", 10, 0},
        {"stops past the limit", QByteArray("\xff\xda").repeated(50), 5, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(platform::picture::jpegScanBound(buffer, c.limit), c.expected);
    }
}

// libpng inflates text chunks and Qt copies them before any pixel is read:
// text, colour profiles and unknown chunks are left out, what changes the
// pixels or their size on paper is kept.
TEST(Picture, PngTextAndUnknownChunksAreLeftOutThePixelsKept) {
    QImage source(32, 32, QImage::Format_Indexed8);
    source.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0)});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            source.setPixel(x, y, x < 16 ? 0 : 1);
    source.setDotsPerMeterX(5000);
    source.setDotsPerMeterY(4000);
    source.setText(QStringLiteral("Comment"), QString(100000, QLatin1Char('x')));
    const QByteArray written = encode(source, "PNG");
    ASSERT_TRUE(written.contains("tRNS"));
    const QByteArray withMore =
        pngWith(written, pngChunk("prVt", QByteArray(1000, 'p')) + pngChunk("iCCP", QByteArray("p\0\0", 3) + zlibOf("x")));
    for (const QByteArray &bytes : {written, withMore}) {
        const QImage img = platform::picture::fromBytes(bytes);
        ASSERT_EQ(img.size(), QSize(32, 32));
        EXPECT_EQ(img.pixel(4, 4), qRgba(255, 0, 0, 255));
        EXPECT_EQ(qAlpha(img.pixel(28, 4)), 0);
        EXPECT_EQ(img.dotsPerMeterX(), 5000);
        EXPECT_EQ(img.dotsPerMeterY(), 4000);
        EXPECT_TRUE(img.textKeys().isEmpty());
    }
}

// A picture costs its file, its image and what the decoder keeps besides:
// libjpeg keeps every block's coefficients (64 values of two bytes) of a
// progressive picture. One that needs a byte more than the allowance is
// refused undecoded; one read is charged its pixels and image.
TEST(Picture, AnAllowanceIsChargedTheFileTheImageAndTheCoefficients) {
    // The decoder gets a copy without the text chunk.
    const QByteArray withText = pngWith(png(1000, 1000), pngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(5000, 't')));
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 beyondTheFile; // the image, the coefficients, 3 × the kept segments
        qint64 imageBytes;
    } cases[] = {
        {"baseline, 4:2:0", handMadeJpeg(1000, 1000, 3, false, false, QByteArray(63 * 63 * 12 / 8 + 1, '\0')),
         4'000'000, 4'000'000},
        {"progressive, 4:4:4", handMadeJpeg(1000, 1000, 3, true, true, {}), 4'000'000 + 3 * 2'000'000, 4'000'000},
        {"progressive, 4:2:0", handMadeJpeg(1000, 1000, 3, true, false, {}),
         4'000'000 + 126 * 126 * 128 + 2 * 63 * 63 * 128, 4'000'000},
        {"progressive grey", handMadeJpeg(1000, 1000, 1, true, true, {}), 1'000'000 + 2'000'000, 1'000'000},
        {"progressive CMYK", handMadeJpeg(1000, 1000, 4, true, true, {}), 4'000'000 + 4 * 2'000'000 + 3 * 12,
         4'000'000},
        {"PNG", png(1000, 1000), 1000 * 128, 1000 * 128},
        {"PNG with a left-out chunk", withText, withText.size() - (12 + 5008) + 1000 * 128, 1000 * 128},
        // libjpeg keeps the coefficients of a baseline picture too when its
        // components come in separate scans.
        {"baseline, components in separate scans", handMadeJpeg(1000, 1000, 3, false, false, {}, true),
         4'000'000 + 126 * 126 * 128 + 2 * 63 * 63 * 128, 4'000'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 need = c.bytes.size() + c.beyondTheFile;
        platform::picture::Allowance tooLittle{platform::picture::kMaxPixels, need - 1};
        EXPECT_TRUE(platform::picture::fromBytes(c.bytes, &tooLittle).isNull());
        EXPECT_EQ(tooLittle.bytes, need - 1);
        platform::picture::Allowance enough{1'000'000, need};
        const QImage img = platform::picture::fromBytes(c.bytes, &enough);
        ASSERT_EQ(img.size(), QSize(1000, 1000));
        EXPECT_EQ(img.sizeInBytes(), c.imageBytes);
        EXPECT_EQ(enough.bytes, need - c.imageBytes);
        EXPECT_EQ(enough.pixels, 0);
        // The pixels are charged too: nothing is left for another picture.
        EXPECT_TRUE(platform::picture::fromBytes(png(1, 1), &enough).isNull());
    }
}

// A PNG libpng would stop on, or would first allocate for, is refused before it gets it.
TEST(Picture, PngChunksThatDoNotFitTheFileAreRefused) {
    const QByteArray good = png(8, 8);
    ASSERT_EQ(platform::picture::fromBytes(good).size(), QSize(8, 8));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"length past the end", pngWith(good, be32(100) + "tEXt" + QByteArray(10, 'x'))},
        {"length past the end by one",
         good.left(8 + 25) + be32(quint32(good.size() - 8 - 25 - 12 + 1)) + "tEXt" + good.mid(8 + 25 + 8)},
        {"no header first", good.left(8) + pngChunk("tEXt", "a\0b") + good.mid(8)},
        {"unknown critical chunk", pngWith(good, pngChunk("ABCD", "x"))},
        {"not a chunk name", pngWith(good, pngChunk("t3XT", "x"))},
        {"cut inside a chunk header", good.left(8 + 25 + 6)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(platform::picture::fromBytes(c.bytes).isNull());
    }
}

// The work of decoding is charged too: a picture that needs one unit more
// than is left is refused, and one read takes what it needs.
TEST(Picture, AnAllowanceIsChargedTheWorkOfDecoding) {
    const QByteArray gifBytes = gif(300, 200, [](int x, int) { return x >= 150; });
    for (const QByteArray &bytes : {png(1000, 1000), encode(twoColours(600, 400), "JPEG", true), gifBytes}) {
        platform::picture::Allowance all;
        ASSERT_FALSE(platform::picture::fromBytes(bytes, &all).isNull());
        const qint64 work = platform::picture::kMaxWork - all.work;
        EXPECT_GT(work, bytes.size());
        platform::picture::Allowance short_{platform::picture::kMaxPixels, platform::picture::kMaxBytes, work - 1};
        EXPECT_TRUE(platform::picture::fromBytes(bytes, &short_).isNull());
        EXPECT_EQ(short_.work, work - 1);
        platform::picture::Allowance exact{platform::picture::kMaxPixels, platform::picture::kMaxBytes, work};
        EXPECT_FALSE(platform::picture::fromBytes(bytes, &exact).isNull());
        EXPECT_EQ(exact.work, 0);
    }
}

// A zlib stream of a 1 × 1 grey picture's one row (a filter byte and the
// pixel) in stored blocks, after `emptyBlocks` empty ones.
QByteArray storedRow(int emptyBlocks) {
    QByteArray z("\x78\x01", 2);
    z += QByteArray("\0\0\0\xff\xff", 5).repeated(emptyBlocks);
    z += QByteArray("\x01\x02\0\xfd\xff\0\0", 7);
    return z + be32(quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>("\0\0"), 2)));
}

QByteArray greyPixel(const QList<QByteArray> &imageData) {
    QByteArray out = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", be32(1) + be32(1) + QByteArray("\x08\0\0\0\0", 5));
    for (const QByteArray &d : imageData)
        out += pngChunk("IDAT", d);
    return out + pngChunk("IEND", {});
}

// libpng inflates a PNG's image data to its end, after the last row too: a
// PNG carries no more compressed data than the worst deflate of its rows
// and a margin of 4,096 bytes, inflating to no more than its rows, and
// nothing after its stream's end.
TEST(Picture, APngsImageDataIsNoMoreThanItsRowsNeed) {
    const QByteArray zeros = zlibOf(QByteArray(10'000'000, '\0'));
    const struct {
        const char *name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"its rows", greyPixel({storedRow(0)}), true},
        {"empty blocks up to the margin", greyPixel({storedRow(817)}), true},
        {"one empty block more", greyPixel({storedRow(818)}), false},
        {"empty chunks after its end", greyPixel({storedRow(0), {}, {}, {}}), true},
        {"data after its end", greyPixel({storedRow(0), QByteArray(8, '\0')}), false},
        {"data inflating past its rows", greyPixel({zeros}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = platform::picture::fromBytes(c.bytes);
        EXPECT_EQ(img.size(), c.read ? QSize(1, 1) : QSize(0, 0));
    }
}

// A picture its allowance cannot hold is refused by its header, before the
// copy of its kept chunks and the decoder take any memory: a 16-bit PNG of
// 24 MB of rows here.
TEST(Picture, APngTooLargeIsRefusedBeforeItsCopy) {
    QByteArray rows;
    quint32 seed = 11;
    for (int y = 0; y < 2000; ++y) {
        rows += '\0';
        for (int x = 0; x < 2000 * 6; ++x)
            rows += char((seed = seed * 1103515245u + 12345u) >> 24);
    }
    const QByteArray sixteen = QByteArray("\x89PNG\r\n\x1a\n", 8)
                               + pngChunk("IHDR", be32(2000) + be32(2000) + QByteArray("\x10\x02\0\0\0", 5))
                               + pngChunk("tEXt", QByteArray("Title\0x", 7)) + pngChunk("IDAT", zlibOf(rows, Z_NO_COMPRESSION))
                               + pngChunk("IEND", {});
    const qint64 copy = sixteen.size() - 19, image = qint64(2000) * 2000 * 8;
    const qint64 need = sixteen.size() + copy + image;
    const testenv::ChildCost refusal = testenv::runInChild([&] {
        platform::picture::Allowance tooLittle{platform::picture::kMaxPixels, need - 1};
        return QByteArray::number(platform::picture::fromBytes(sixteen, &tooLittle).isNull());
    });
    ASSERT_TRUE(refusal.finished);
    EXPECT_EQ(refusal.output, "1");
    EXPECT_LT(refusal.peakMB, 5);
    platform::picture::Allowance enough{platform::picture::kMaxPixels, need};
    EXPECT_EQ(platform::picture::fromBytes(sixteen, &enough).size(), QSize(2000, 2000));
}

// A decoding that passes its allowance of processor time is refused (the
// decoder gets no more input); a reading after it has its own allowance.
TEST(Picture, ADecodingPastItsProcessorTimeIsRefused) {
    const QByteArray pictures[] = {png(300, 200), encode(twoColours(300, 200), "JPEG"), encode(twoColours(300, 200), "JPEG", true),
                                   gif(300, 200, [](int x, int) { return x >= 150; }), encode(twoColours(300, 200), "BMP")};
    platform::setReadingCpuSecondsForTests(0);
    QList<QSize> late;
    for (const QByteArray &bytes : pictures)
        late << platform::picture::fromBytes(bytes).size();
    platform::setReadingCpuSecondsForTests(-1);
    for (const QSize &size : late)
        EXPECT_EQ(size, QSize(0, 0));
    for (const QByteArray &bytes : pictures)
        EXPECT_EQ(platform::picture::fromBytes(bytes).size(), QSize(300, 200));
}

// Memory that runs out while a picture is read is a refusal, and the
// program reads the next picture.
TEST(Picture, AnAllocationThatFailsIsARefusal) {
    const QByteArray photo = photo36MP();
    // A PNG whose left-out chunk makes the reader copy 30 MB of data.
    const QByteArray copied = pngWith(png(8, 8), pngChunk("prVt", "x") + pngChunk("IDAT", QByteArray(30'000'000, 'd')));
    platform::picture::fromBytes(png(8, 8));
    for (const QByteArray *bytes : {&photo, &copied}) {
        const testenv::ChildCost cost = testenv::runInChild([&] {
            // Room for 20 MB more than the process takes now, and large
            // blocks from new mappings (not from room the parent freed).
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            QFile statm(QStringLiteral("/proc/self/statm"));
            statm.open(QIODevice::ReadOnly);
            const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
            const rlim_t room = rlim_t(pages * sysconf(_SC_PAGESIZE) + 20'000'000);
            const rlimit limit{room, room};
            setrlimit(RLIMIT_AS, &limit);
            const QImage refused = platform::picture::fromBytes(*bytes);
            const QImage next = platform::picture::fromBytes(png(8, 8));
            return QByteArray::number(refused.width()) + ' ' + QByteArray::number(next.width());
        });
        ASSERT_TRUE(cost.finished);
        EXPECT_EQ(cost.output, "0 8");
    }
}

// Small files made to cost seconds or gigabytes, each read in a child
// process: refused, or read, within 200 MB; their time is held to the
// backstop of processor time only (what each kind of work costs is measured
// in bench/readercosts.cpp).
struct Hostile {
    const char *name;
    std::function<QByteArray()> make;
    const char *read = "0x0"; // the size read; "0x0": refused
};

void PrintTo(const Hostile &h, std::ostream *os) { *os << h.name; }

class HostilePictures : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePictures, AreReadOrRefusedWithin200MB) {
    const QByteArray bytes = GetParam().make();
    ASSERT_FALSE(bytes.isEmpty());
    platform::picture::fromBytes(png(8, 8)); // the image plugins are loaded before the clock starts
    const testenv::ChildCost cost = testenv::runInChild([&] {
        const QImage img = platform::picture::fromBytes(bytes);
        return QByteArray::number(img.width()) + 'x' + QByteArray::number(img.height());
    });
    std::printf("[ cost     ] %s, %lld bytes: %.2f s, %.1f MB\n", GetParam().name, qlonglong(bytes.size()),
                cost.cpuSeconds, cost.peakMB);
    ASSERT_TRUE(cost.finished);
    EXPECT_EQ(cost.output, GetParam().read);
    EXPECT_LT(cost.cpuSeconds, 2 * platform::kReadingCpuSeconds);
    EXPECT_LT(cost.peakMB, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, HostilePictures,
    ::testing::Values(Hostile{"svgz_2000_rectangles_3000px", [] { return gzip(svg(2000, 3000)); }},
                      Hostile{"svg_2000_rectangles_3000px", [] { return svg(2000, 3000); }},
                      Hostile{"jpeg_2000_scans_3000px", [] { return jpegOfScans(3000, 2000); }},
                      // Few scans, but each over a picture near the pixel cap.
                      Hostile{"jpeg_60_scans_5700px", [] { return jpegOfScans(5700, 60); }},
                      // 990 compressed texts of 8 MB each in a picture of one pixel.
                      Hostile{"png_990_text_chunks_of_8MB",
                              [] {
                                  const QByteArray text = pngChunk(
                                      "zTXt", QByteArray("Comment\0\0", 9) + zlibOf(QByteArray(8'000'000, 'a')));
                                  const QByteArray itext = pngChunk(
                                      "iTXt", QByteArray("XML\0\1\0\0\0", 8) + zlibOf(QByteArray(8'000'000, 'b')));
                                  return pngWith(png(1, 1), text.repeated(600) + itext.repeated(390) +
                                                                pngChunk("tEXt", QByteArray("Title\0x", 7)));
                              },
                              "1x1"},
                      // Its image data inflates to 256 MB after its one row.
                      Hostile{"png_1px_inflating_256MB",
                              [] {
                                  const QByteArray one = png(1, 1);
                                  const qsizetype idat = one.indexOf("IDAT") - 4;
                                  const quint32 length = be32Of(one.constData() + idat);
                                  return one.left(idat) + pngChunk("IDAT", zlibOf(QByteArray(1, '\0') + QByteArray(256 << 20, '\0')))
                                         + one.mid(idat + 12 + length);
                              }},
                      Hostile{"png_1px_100000_chunks_after_its_data",
                              [] {
                                  const QByteArray one = png(1, 1);
                                  const qsizetype end = one.indexOf("IEND") - 4;
                                  return one.left(end) + pngChunk("IDAT", QByteArray(8, '\0')).repeated(100000) + one.mid(end);
                              }},
                      Hostile{"png_chunk_claiming_2GB",
                              [] { return pngWith(png(1, 1), be32(0x7fffffff) + "tEXt" + QByteArray(4, 'x')); }},
                      Hostile{"jpeg_100000_empty_comments",
                              [] {
                                  const QByteArray small = encode(twoColours(16, 16), "JPEG");
                                  return small.left(2) + QByteArray("\xff\xfe\0\x02", 4).repeated(100'000) + small.mid(2);
                              }},
                      // A few hundred bytes of headers: libjpeg keeps every
                      // block's coefficients beside the picture.
                      Hostile{"jpeg_progressive_5790px_236_bytes",
                              [] { return handMadeJpeg(5790, 5790, 3, true, true, {}); }},
                      Hostile{"jpeg_progressive_cmyk_5790px", [] { return handMadeJpeg(5790, 5790, 4, true, true, {}); }},
                      Hostile{"jpeg_photo_36MP", [] { return photo36MP(); }, "7360x4912"},
                      // The largest pictures admitted: colour as its memory
                      // allows (179 MB), grey as its pixels do (50 megapixels).
                      Hostile{"jpeg_largest_colour", [] { return handMadeJpeg(8000, 5600, 3, false, false, {}); },
                              "8000x5600"},
                      Hostile{"jpeg_largest_grey", [] { return handMadeJpeg(7071, 7071, 1, false, true, {}); },
                              "7071x7071"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
