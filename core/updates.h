#pragma once
// What the main program and the updater share about updates: addresses on
// the update server, the signature check of a downloaded program, and the
// comparison of version texts.
#include <QString>

namespace core::updates {

// The update server's root followed by path ("zezeviroda/lastbbh2.html");
// "" when no root is set (then nothing is requested).
QString serverAddress(const QString &path);

// Checks a downloaded program against its detached signature, fetched from
// address + ".sig", with the maker's public key setting. "" when it is signed
// by that key, else the reason to show. An empty key fails every check
// without asking the server.
QString checkProgram(const QString &address, const QString &file);

// Compares two version texts part by part at ".": two whole-number parts as
// numbers, other parts as text; a missing part counts as 0. Negative, 0 or
// positive as a is older than, equal to or newer than b ("3.10.0" > "3.9.0").
int compareVersions(const QString &a, const QString &b);

} // namespace core::updates
