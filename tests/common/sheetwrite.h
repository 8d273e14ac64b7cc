/*
 * Turns sheets described in C++ into a real workbook by handing them to a Python child process.
 * writeWorkbook packs the specs into one JSON request and sends it over standard input to the
 * embedded script, which picks the library by format and saves to the path. The call waits for the
 * child, so the file is complete when an empty string comes back.
 */
#pragma once
// Writes small workbooks for reader tests with independent writers: Excel
// 97-2003 files with Python's xlwt, xlsx files with openpyxl.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace testenv {

// A cell: a text, a number, or a number with its number format.
struct SheetCell {
    QVariant value;
    QString format;
    // Needed beside the QString constructor: a literal in a braced row may go through one
    // user-defined conversion, not two. Write zero as 0.0, since a bare 0 fits the pointer as well
    // as the number.
    SheetCell(const char *text) : value(QString::fromUtf8(text)) {}
    SheetCell(const QString &text) : value(text) {}
    SheetCell(double number, const QString &fmt = {}) : value(number), format(fmt) {}
};
using SheetRows = std::vector<std::vector<SheetCell>>;
struct SheetSpec {
    QString name;
    SheetRows rows;
};

// Writes path as "xls" or "xlsx"; "" on success, else the writer's complaint.
inline QString writeWorkbook(const QString &path, const QString &format, const std::vector<SheetSpec> &sheets) {
    // Blank cells are skipped but still counted by enumerate, so later cells keep their column.
    // xlwt counts from 0 and openpyxl from 1, hence r + 1 and c + 1; openpyxl's ready-made first
    // sheet is removed to leave the requested ones.
    static const char *script = R"PY(
import json, sys
request = json.loads(sys.stdin.read())
if request["format"] == "xls":
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    for s in request["sheets"]:
        sh = book.add_sheet(s["name"])
        for r, row in enumerate(s["rows"]):
            for c, cell in enumerate(row):
                v, f = cell
                if v is None or v == "":
                    continue
                if f:
                    sh.write(r, c, v, xlwt.easyxf(num_format_str=f))
                else:
                    sh.write(r, c, v)
    book.save(request["path"])
else:
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for s in request["sheets"]:
        sh = book.create_sheet(s["name"])
        for r, row in enumerate(s["rows"]):
            for c, cell in enumerate(row):
                v, f = cell
                if v is None or v == "":
                    continue
                x = sh.cell(row=r + 1, column=c + 1, value=v)
                if f:
                    x.number_format = f
    book.save(request["path"])
)PY";
    QJsonArray jsheets;
    for (const auto &s : sheets) {
        QJsonArray rows;
        for (const auto &row : s.rows) {
            QJsonArray cells;
            for (const auto &c : row)
                cells.append(QJsonArray{QJsonValue::fromVariant(c.value), c.format});
            rows.append(cells);
        }
        jsheets.append(QJsonObject{{"name", s.name}, {"rows", rows}});
    }
    const QJsonObject request{{"format", format}, {"path", path}, {"sheets", jsheets}};
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    p.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // The script reads to the end of its input; with the channel left open it would wait until the
    // 60 s limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + p.errorString();
    return QString();
}

} // namespace testenv
