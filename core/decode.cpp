/*
 * Converts between raw bytes and text in UTF-8 and the GBK code page, and escapes text for use in
 * a request's query string.
 */
#include "core/decode.h"

#include "platform/codepage.h"

namespace Mod_ShengJi {

QString Utf8ToStr(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return QString();
    return QString::fromUtf8(bytes);
}

QString AnsiToStr(const QByteArray &bytes) { return platform::gbk::decode(bytes); }

} // namespace Mod_ShengJi

namespace mdl_internet {

QString URLEncode(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = platform::gbk::encode(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // Plain char may be signed, and a negative value would make b >> 4 index outside hex. As
        // unsigned, the byte 0xD6 gives 13 and 6, so "%D6".
        const unsigned char b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out += QLatin1Char(char(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            // Always two digits: "%A" for a line feed would be read as another byte.
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace mdl_internet
