#pragma once
// Texts of downloaded pages, and query values for requests.
#include <QByteArray>
#include <QString>

namespace Mod_ShengJi {

// UTF-8 bytes to text; invalid sequences become U+FFFD. "" for no bytes.
QString Utf8ToStr(const QByteArray &bytes);
// Bytes in the system code page (GBK) to text.
QString AnsiToStr(const QByteArray &bytes);

} // namespace Mod_ShengJi

namespace mdl_internet {

// The text's GBK bytes as a query value: 0-9, A-Z and a-z as they are, a blank
// as "+", every other byte as "%" and two upper-case hex digits.
QString URLEncode(const QString &text);

} // namespace mdl_internet
