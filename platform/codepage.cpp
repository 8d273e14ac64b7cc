#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform::gbk {

namespace {

// iconv descriptors are not thread-safe; the program has one UI thread, but
// tests and tools may not, so each use takes the lock.
struct Converter {
    iconv_t cd;
    std::mutex m;
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
};

Converter &toGbk() {
    static Converter c("CP936", "UTF-8");
    return c;
}
Converter &fromGbk() {
    static Converter c("UTF-8", "GB18030");
    return c;
}

} // namespace

QByteArray encode(const QString &text) {
    QByteArray in = text.toUtf8();
    Converter &c = toGbk();
    std::lock_guard<std::mutex> lock(c.m);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.reserve(in.size());
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char buf[256];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        size_t rc = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (rc == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // Unrepresentable or broken: one "?" for the whole UTF-8 character.
            out.append('?');
            unsigned char lead = static_cast<unsigned char>(*src);
            size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (len > srcLeft)
                len = srcLeft;
            src += len;
            srcLeft -= len;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QString decode(const QByteArray &bytes) {
    QByteArray in = bytes;
    Converter &c = fromGbk();
    std::lock_guard<std::mutex> lock(c.m);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.reserve(in.size() * 3 / 2);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char buf[512];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        size_t rc = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (rc == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // A byte that starts no valid sequence (or a cut-off tail).
            out.append("?");
            ++src;
            --srcLeft;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return QString::fromUtf8(out);
}

QByteArray cutBytes(const QByteArray &bytes, int maxBytes) {
    if (bytes.size() <= maxBytes)
        return bytes;
    int i = 0;
    while (i < bytes.size()) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        int len = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            unsigned char b2 = static_cast<unsigned char>(bytes[i + 1]);
            len = (b2 >= 0x30 && b2 <= 0x39) ? 4 : 2;
        }
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return bytes.left(i);
}

} // namespace platform::gbk
