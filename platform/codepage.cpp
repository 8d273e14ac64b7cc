#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <vector>

namespace platform::gbk {

namespace {

// The writer and the reader share one table built from the CP936 decoder, so
// every character the writer can put into a file reads back as itself. A
// Unicode character several codes decode to is written as the first of them.
struct Table {
    std::array<char16_t, 65536> toUnicode{};  // by code (one byte, or lead*256+trail); 0 = none
    std::vector<quint16> fromUnicode;          // by BMP character; 0 = none
    Table() : fromUnicode(65536, 0) {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        auto decodeOne = [cd](const char *in, size_t len) -> char16_t {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char src[2] = {in[0], len > 1 ? in[1] : '\0'};
            char *s = src;
            size_t sl = len;
            char16_t out[4];
            char *d = reinterpret_cast<char *>(out);
            size_t dl = sizeof out;
            if (iconv(cd, &s, &sl, &d, &dl) == size_t(-1) || sl != 0 || dl != sizeof out - 2)
                return 0;
            return out[0];
        };
        for (int b = 0; b < 0x80; ++b)
            toUnicode[b] = char16_t(b);
        const char euro = char(0x80);
        toUnicode[0x80] = decodeOne(&euro, 1);
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                toUnicode[lead * 256 + trail] = decodeOne(pair, 2);
            }
        iconv_close(cd);
        for (int code = 0; code < 65536; ++code) {
            const char16_t u = toUnicode[code];
            if (u != 0 && fromUnicode[u] == 0)
                fromUnicode[u] = quint16(code);
        }
    }
};

const Table &table() {
    static const Table t;
    return t;
}

// Four-byte GB18030 sequences (never written here, but other programs do).
// Those of the basic plane come from the converter once, into a table by
// their place in the four-byte range; those from U+10000 on follow each
// other in order from 90 30 81 30.
constexpr int kFourByteBmp = 39420; // 81 30 81 30 to 84 31 A4 39
constexpr int kFourByteFirstSupplementary = 189000; // 90 30 81 30

struct FourByteTable {
    std::vector<char32_t> toUnicode; // by place; 0 = none
    FourByteTable() : toUnicode(kFourByteBmp, 0) {
        iconv_t cd = iconv_open("UTF-32LE", "GB18030");
        for (int at = 0; at < kFourByteBmp; ++at) {
            char in[4] = {char(0x81 + at / 12600), char(0x30 + at / 1260 % 10), char(0x81 + at / 10 % 126),
                          char(0x30 + at % 10)};
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char *s = in;
            size_t sl = 4;
            char32_t out[2];
            char *d = reinterpret_cast<char *>(out);
            size_t dl = sizeof out;
            if (iconv(cd, &s, &sl, &d, &dl) != size_t(-1) && sl == 0 && dl == sizeof out - 4)
                toUnicode[size_t(at)] = out[0];
        }
        iconv_close(cd);
    }
};

const FourByteTable &fourByteTable() {
    static const FourByteTable t;
    return t;
}

bool isDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

} // namespace

// A character outside the table (any outside the BMP included) becomes one "?".
QByteArray encode(const QString &text) {
    const Table &t = table();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out.append('?');
            continue;
        }
        if (u == 0) {
            out.append('\0');
            continue;
        }
        const quint16 code = t.fromUnicode[u];
        if (code == 0)
            out.append('?');
        else if (code < 0x100)
            out.append(char(code));
        else {
            out.append(char(code >> 8));
            out.append(char(code & 0xFF));
        }
    }
    return out;
}

int decodeChar(const char *p, qsizetype n, char32_t &u) {
    const unsigned char b = static_cast<unsigned char>(p[0]);
    u = b;
    if (b < 0x80)
        return 1;
    u = U'?';
    if (b == 0x80) {
        if (const char16_t e = table().toUnicode[0x80])
            u = e;
        return 1;
    }
    if (b == 0xFF || n < 2)
        return 1;
    const unsigned char b2 = static_cast<unsigned char>(p[1]);
    if (!isDigit(b2)) {
        if (const char16_t c = table().toUnicode[b * 256 + b2]) {
            u = c;
            return 2;
        }
        return 1;
    }
    if (n < 4)
        return 1;
    const unsigned char b3 = static_cast<unsigned char>(p[2]), b4 = static_cast<unsigned char>(p[3]);
    if (b3 < 0x81 || b3 == 0xFF || !isDigit(b4))
        return 1;
    const int at = (b - 0x81) * 12600 + (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30);
    if (at < kFourByteBmp) {
        if (const char32_t c = fourByteTable().toUnicode[size_t(at)]) {
            u = c;
            return 4;
        }
        return 1;
    }
    const qint64 c = qint64(at) - kFourByteFirstSupplementary + 0x10000;
    if (c >= 0x10000 && c <= 0x10FFFF) {
        u = char32_t(c);
        return 4;
    }
    return 1;
}

// A byte that starts no valid sequence (or a cut-off tail) reads as "?".
QString decode(const QByteArray &bytes) {
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t u;
        i += decodeChar(bytes.constData() + i, n - i, u);
        if (u < 0x10000) {
            out.append(QChar(char16_t(u)));
        } else {
            out.append(QChar::highSurrogate(u));
            out.append(QChar::lowSurrogate(u));
        }
    }
    return out;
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
