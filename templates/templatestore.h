#pragma once
// Checks shared by every way a template enters the store (local import,
// modify, download): its name becomes a file name, its picture must be a
// picture and its report layout must be one our report engine loads.
#include <QByteArray>
#include <QString>

namespace templatestore {

// A name with "/", "\" or ".." cannot be a file name in the template folder.
bool safeTemplateName(const QString &name);
QString unsafeNameText();

// True when the file is a picture the picture loader reads.
bool pictureReadable(const QString &path);
QString unreadablePictureText();

// Empty when the report engine loads the layout file, else why it cannot.
QString reportLayoutProblem(const QString &path);
QString unloadableLayoutText(const QString &why);

} // namespace templatestore
