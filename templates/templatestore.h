#pragma once
// Checks shared by every way a template enters the store (local import,
// modify, download): its name becomes a file name, its picture must be a
// picture and its report layout must be one our report engine loads.
#include "core/loadedrow.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace templatestore {

// Whether a template name can name its file in the template folder: the name
// and the name trimmed (the file's name) are each one safe path component
// (platform::isSafePathComponent: not empty, ".", "..", no "/", "\", NUL or
// other control character, at most 255 bytes).
bool safeTemplateName(const QString &name);
// The file a template's layout is written to: the template folder followed by
// the trimmed name; "" when the name is not safe or the file would lie outside
// the folder (a link). Every path from a template name to a file goes here.
QString templateFile(const QString &name);
QString unsafeNameText();

// True when the file is a picture the picture loader reads.
bool pictureReadable(const QString &path);
QString unreadablePictureText();

// Empty when the report engine loads the layout file, else why it cannot.
QString reportLayoutProblem(const QString &path);
QString unloadableLayoutText(const QString &why);

// The template server's root followed by request ("gslist.asp"); "" when no
// http or https root is set, so nothing is requested.
QString serverAddress(const QString &request);

// A template row is named by its key (序号, which a later template may take
// once this one is deleted) and its name, unique among the templates.
const core::RowKind &templateRowKind();

// The name of the default template (the first row flagged), nullopt when no
// template is the default. Throws platform::DbError when the query fails.
std::optional<QString> defaultTemplate();
// "必须选择一个默认格式", then the template management window to choose one.
void askForDefaultTemplate();

// Whether a template of that name is in the store. Throws platform::DbError.
bool templateExists(const QString &name);
// How many printed waybills of the history name the template. Throws
// platform::DbError.
qint64 historyRowsUsing(const QString &name);
// The one message for a printed waybill whose template was deleted: names
// the template and says the waybill stays in the history (exclamation, "提示").
void showTemplateMissing(const QString &name);

} // namespace templatestore
