#pragma once
// Private-profile INI files as the settings files have always been kept:
// GBK bytes, CR LF lines, other lines and sections left as they are.
#include <QString>

namespace platform::profile {

// The value of key in section, "" when the file, section or key is missing.
// Values come back cut to 255 bytes, never splitting a character.
QString read(const QString &path, const QString &section, const QString &key);
// Replaces the key's line in place, or adds it at the end of its section,
// creating the file and the section when missing. Returns false when the
// file could not be written (callers of the settings files ignore it).
bool write(const QString &path, const QString &section, const QString &key, const QString &value);

} // namespace platform::profile
