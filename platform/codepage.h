#pragma once
// The system code page (GBK, 936) at file and network edges.
#include <QByteArray>
#include <QString>

namespace platform::gbk {

// A character GBK cannot represent becomes "?".
QByteArray encode(const QString &text);
// Reads GBK, also accepting GB18030 four-byte sequences.
QString decode(const QByteArray &bytes);
// Cuts GBK bytes to at most maxBytes without splitting a double-byte character.
QByteArray cutBytes(const QByteArray &bytes, int maxBytes);

} // namespace platform::gbk
