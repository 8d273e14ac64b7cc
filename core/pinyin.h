#pragma once
// Pinyin initials: the search key (拼音码) of names in the address books,
// customers and products. One initial per character of the name.
#include <QString>

namespace MainModule {

// The initial of one character (the first character of c): an upper-case
// letter for a GBK double-byte character from 啊 up, "0" below 啊, the
// upper-case form of an ASCII letter, "?" for a character GBK cannot represent,
// and the character itself otherwise. "" for "".
QString get_PinYinSZM(const QString &c);
// The initials of every character of text, in order.
QString get_PinYinMa(const QString &text);

} // namespace MainModule
