#include "core/pinyin.h"

#include <iconv.h>

#include <array>
#include <memory>

namespace MainModule {

namespace {

// GBK code (lead byte × 256 + trail byte) from which each initial starts; a
// code takes the last boundary it reaches, everything below 啊 gives "0".
struct Boundary {
    unsigned short code;
    char initial;
};
constexpr Boundary kBoundaries[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

char initialOfGbk(unsigned code) {
    char result = '0';
    for (const Boundary &b : kBoundaries) {
        if (code < b.code)
            break;
        result = b.initial;
    }
    return result;
}

constexpr char16_t kUnrepresentable = u'?';

// The initial of every BMP code point, worked out once with the same GBK
// conversion the program writes files with, so that the per-character work
// is a single table read.
using Table = std::array<char16_t, 0x10000>;

std::unique_ptr<Table> buildTable() {
    auto table = std::make_unique<Table>();
    for (char16_t cp = 0; cp < 0x80; ++cp)
        (*table)[cp] = (cp >= u'a' && cp <= u'z') ? char16_t(cp - u'a' + u'A') : cp;
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            (*table)[cp] = kUnrepresentable;
            continue;
        }
        char in[2] = {char(cp & 0xFF), char(cp >> 8)};
        unsigned char out[4];
        char *src = in, *dst = reinterpret_cast<char *>(out);
        size_t srcLeft = 2, dstLeft = sizeof out;
        size_t rc = cd == iconv_t(-1) ? size_t(-1) : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const size_t len = sizeof out - dstLeft;
        if (rc == size_t(-1) || len == 0) {
            (*table)[cp] = kUnrepresentable;
            if (cd != iconv_t(-1))
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (len == 2) {
            (*table)[cp] = char16_t(initialOfGbk(out[0] * 256u + out[1]));
        } else {
            (*table)[cp] = char16_t(cp); // a single-byte character of the code page (€): itself
        }
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return table;
}

const Table &table() {
    static const std::unique_ptr<Table> t = buildTable();
    return *t;
}

} // namespace

QString get_PinYinSZM(const QString &c) {
    if (c.isEmpty())
        return QString();
    const QChar first = c.at(0);
    if (first.isHighSurrogate() && c.size() > 1 && c.at(1).isLowSurrogate())
        return QString(QChar(kUnrepresentable)); // beyond the BMP: not in GBK
    return QString(QChar(table()[first.unicode()]));
}

QString get_PinYinMa(const QString &text) {
    const Table &t = table();
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        // A surrogate pair is one character that GBK cannot represent: one "?".
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            ++i;
        dst[o++] = t[u];
    }
    out.truncate(o);
    return out;
}

} // namespace MainModule
