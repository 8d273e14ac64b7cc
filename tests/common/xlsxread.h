#pragma once
// Reads an xlsx file back with an independent spreadsheet reader (Python's
// openpyxl), so tests check what a spreadsheet program will see.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

namespace testenv {

struct XlsxCell {
    QString text;       // the value as text; "" for an empty cell
    bool empty = true;  // no value at all
    QString type;       // openpyxl data type: "s" text, "n" number, …
    QString format;     // number format, "@" for text
};

struct XlsxBook {
    QString error;            // set when the file could not be read
    QStringList sheets;       // sheet names in order
    QVector<QVector<XlsxCell>> rows; // the first sheet, from A1
    QStringList row(int r) const {
        QStringList out;
        for (const auto &c : rows.value(r))
            out << c.text;
        return out;
    }
};

inline XlsxBook readXlsx(const QString &file) {
    static const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows(min_row=1, min_col=1):
    rows.append([[None if c.value is None else str(c.value), c.data_type, c.number_format] for c in row])
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}, ensure_ascii=False))
)PY";
    XlsxBook book;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // Debian's interpreter, where python3-openpyxl is installed.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        book.error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return book;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const auto &s : o.value(QStringLiteral("sheets")).toArray())
        book.sheets << s.toString();
    for (const auto &r : o.value(QStringLiteral("rows")).toArray()) {
        QVector<XlsxCell> cells;
        for (const auto &c : r.toArray()) {
            const QJsonArray a = c.toArray();
            XlsxCell cell;
            cell.empty = a.at(0).isNull();
            cell.text = a.at(0).toString();
            cell.type = a.at(1).toString();
            cell.format = a.at(2).toString();
            cells << cell;
        }
        book.rows << cells;
    }
    return book;
}

} // namespace testenv
