#pragma once
// The layout CSV of a template (布局数据文件): GBK text, one layout row per
// line, ten comma-separated fields in the column order of KD_界面设置, no
// header, no quoting. Reading it and storing its lines under a template name.
#include <QString>
#include <QStringList>

class QProgressBar;

namespace layoutcsv {

// A template's layout has a line per control of the waybill window (62
// lines, a few kilobytes, when complete). Each line costs a lookup and a
// write of the database (up to 2 ms of processor time when it is its own
// transaction), so the lines are capped for the import's time and the bytes
// for its memory.
inline constexpr qint64 kMaxFileBytes = 128 * 1024;
inline constexpr int kMaxLines = 250;

// The lines of the file's text. CR LF, a bare CR and a bare LF each end a
// line; the text after the last line end is a line when not empty.
QStringList splitLines(const QString &text);

// Reads the file (GBK) into lines; false with the reason when it cannot,
// also when it has more bytes or lines than the caps above.
bool readFile(const QString &path, QStringList &lines, QString &error);

// Writes the template's layout rows to path (GBK): the columns in table
// order, "," between them, NULL as nothing, CR LF after each row and one more
// at the end, so a template without rows gives one empty line. No quoting:
// the format has none. False with the reason when it cannot.
bool writeFile(const QString &templateName, const QString &path, QString &error);

// One line after the cleaning of the import: trimmed, cut at the first NUL.
// The first field (the old 编号) and its comma are dropped; a line without a
// comma stays whole.
QString withoutFirstField(const QString &cleanedLine);

// The stored fields of a line whose first field is dropped: 窗体名称,
// 控件名称, 附加数据, 宽度, 高度, 左部, 顶部, 显示. False when the line has
// fewer than ten fields (fields after the tenth are ignored).
bool parseRest(const QString &rest, QStringList &fields);

// Stores one layout row under the template name in its own savepoint: an
// update of the row with that 控件名称 when the template has one, else a new
// row with the next 编号. Throws platform::DbError; a line with too few
// fields, or a width, height, left or top that is no length, stores nothing
// and throws too.
void storeRow(const QString &rest, const QString &templateName);

// The text a line with too few fields fails with.
QString tooFewFieldsText();

// The one box after the first ten failing lines' boxes: how many more failed.
QString skippedLinesText(int count);

// How a caller runs the line loop of the layout import.
struct LineLoop {
    QProgressBar *bar = nullptr; // the caller's bar, when it has one
    int maximum = 60;            // its maximum; the value stays there once the line count passes it
    bool showBar = true;         // shown while the lines are read, hidden after
    bool resetBar = false;       // value back to 0 at the end
    // Rows go under templateName, or, with nameFromLine, under each line's
    // second field.
    QString templateName;
    bool nameFromLine = false;
    // A failing line shows "出错:" window "，过程：input_DB_set," and the reason
    // (no box when window is empty), and with log also goes to the daily log.
    QString window;
    bool log = false;
    QString doneMessage; // shown at the end when not empty
};

// Stores the file's lines one by one (storeRow), yielding to the message loop
// between lines: a line empty after the cleaning is skipped, a failing line
// is reported as the loop says and skipped, the others are stored. Inside a
// caller's transaction each line is a savepoint of it.
void storeLines(const QStringList &lines, const LineLoop &loop);

} // namespace layoutcsv
