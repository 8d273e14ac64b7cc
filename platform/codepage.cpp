#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <mutex>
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

// Four-byte GB18030 sequences (never written here, but other programs do):
// iconv descriptors are not thread-safe, so each use takes the lock.
QString decodeFourBytes(const char *src) {
    static std::mutex m;
    static iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    std::lock_guard<std::mutex> lock(m);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[4] = {src[0], src[1], src[2], src[3]};
    char *s = in;
    size_t sl = 4;
    char16_t out[4];
    char *d = reinterpret_cast<char *>(out);
    size_t dl = sizeof out;
    if (iconv(cd, &s, &sl, &d, &dl) == size_t(-1) || sl != 0)
        return {};
    return QString::fromUtf16(out, qsizetype((sizeof out - dl) / 2));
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

// A byte that starts no valid sequence (or a cut-off tail) reads as "?".
QString decode(const QByteArray &bytes) {
    const Table &t = table();
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
            const unsigned char b2 = static_cast<unsigned char>(bytes[i + 1]);
            if (isDigit(b2)) {
                if (i + 3 < n) {
                    const QString s = decodeFourBytes(bytes.constData() + i);
                    if (!s.isEmpty()) {
                        out.append(s);
                        i += 4;
                        continue;
                    }
                }
            } else if (const char16_t u = t.toUnicode[b * 256 + b2]) {
                out.append(QChar(u));
                i += 2;
                continue;
            }
        } else if (b == 0x80 && t.toUnicode[0x80]) {
            out.append(QChar(t.toUnicode[0x80]));
            ++i;
            continue;
        }
        out.append(QLatin1Char('?'));
        ++i;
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
