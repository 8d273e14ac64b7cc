#pragma once
// File names that come from a user or from outside text (template names,
// picture names in a layout, names in a downloaded list) pass through here
// before they become part of a path.
#include <QString>

namespace platform {

// True when name can stand as one path component on its own: not empty, not
// "." or "..", holding no "/", "\", NUL or other control character, and at
// most 255 bytes long as a file name.
bool isSafePathComponent(const QString &name);

// folder + "/" + name when name is a safe component and the cleaned result
// (and, when it exists, the file the path resolves to through links) stays
// inside folder; "" otherwise.
QString pathInside(const QString &folder, const QString &name);

} // namespace platform
