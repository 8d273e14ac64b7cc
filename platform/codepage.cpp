#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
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

namespace {

// Runs the whole input through the converter; at a sequence it cannot convert,
// appends `replacement` and skips what `skip` says, then goes on.
QByteArray convertAll(Converter &c, QByteArray in, const char *replacement,
                      size_t (*skip)(const char *src, size_t left)) {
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
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append(replacement);
            size_t n = std::min(skip(src, srcLeft), srcLeft);
            src += n;
            srcLeft -= n;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// One whole UTF-8 character.
size_t utf8CharLength(const char *src, size_t) {
    unsigned char lead = static_cast<unsigned char>(*src);
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

size_t oneByte(const char *, size_t) { return 1; }

} // namespace

// Unrepresentable or broken: one "?" for the whole character.
QByteArray encode(const QString &text) { return convertAll(toGbk(), text.toUtf8(), "?", utf8CharLength); }

// A byte that starts no valid sequence (or a cut-off tail) reads as "?".
QString decode(const QByteArray &bytes) { return QString::fromUtf8(convertAll(fromGbk(), bytes, "?", oneByte)); }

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
