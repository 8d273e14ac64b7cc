#include "platform/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <unistd.h>

namespace {

QByteArray png(int width, int height) {
    // One bit per pixel keeps the fixture's own allocation small.
    QImage img(width, height, QImage::Format_Mono);
    img.fill(0);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

TEST(Picture, AHugePictureIsRefusedBeforeItIsDecoded) {
    const QByteArray huge = png(8000, 8000);
    ASSERT_LT(huge.size(), 200 * 1024); // a small file claiming 64 megapixels
    const qint64 before = residentBytes();
    EXPECT_TRUE(platform::picture::fromBytes(huge).isNull());
    EXPECT_LT(residentBytes() - before, 20 * 1024 * 1024);

    const QImage small = platform::picture::fromBytes(png(300, 200));
    EXPECT_EQ(small.size(), QSize(300, 200));
    EXPECT_TRUE(platform::picture::fromBytes(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(platform::picture::fromBytes(QByteArray()).isNull());
}

} // namespace
