#pragma once
// The system code page (GBK, 936) at file and network edges.
#include <QByteArray>
#include <QString>

namespace platform::gbk {

// A character GBK cannot represent becomes "?".
QByteArray encode(const QString &text);
// Reads GBK, also accepting GB18030 four-byte sequences.
QString decode(const QByteArray &bytes);
// The character at p, of the n bytes left (n >= 1): its code point in u and
// its length in bytes (1, 2 or 4). A byte that starts no character (a lone
// lead byte, a cut-off tail, a code nothing is assigned to) reads as one "?",
// and the byte after it starts the next character: decode() of any bytes is
// their characters one after another.
int decodeChar(const char *p, qsizetype n, char32_t &u);
// Cuts GBK bytes to at most maxBytes without splitting a double-byte character.
QByteArray cutBytes(const QByteArray &bytes, int maxBytes);

} // namespace platform::gbk
