#include "platform/sheet/reader.h"

#include "platform/codepage.h"
#include "platform/sheet/values.h"

#include <QFile>

namespace platform::sheet {

QString Table::cell(int row, int col) const {
    if (row < 0 || row >= int(rows.size()))
        return QString();
    return rows[size_t(row)].value(col);
}

void Table::addRow(QStringList cells) {
    columns = std::max(columns, int(cells.size()));
    rows.push_back(std::move(cells));
}

namespace {

// The pieces of one entry, split at every "," with every "=" and '"' removed.
// False when the row or the file would hold more than a sheet.
bool addEntry(Table &t, QStringView entry, qint64 &cells, QString &why) {
    if (qsizetype(t.rows.size()) >= kMaxRows || entry.count(QLatin1Char(',')) >= kMaxColumns) {
        why = tooWideText();
        return false;
    }
    QStringList row;
    for (qsizetype start = 0;;) {
        qsizetype end = entry.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = entry.size();
        const QStringView piece = entry.mid(start, end - start);
        if (++cells > kMaxCells) {
            why = tooLargeText();
            return false;
        }
        QString c;
        if (piece.contains(QLatin1Char('=')) || piece.contains(QLatin1Char('"'))) {
            c.reserve(piece.size());
            for (const QChar ch : piece)
                if (ch != QLatin1Char('=') && ch != QLatin1Char('"'))
                    c += ch;
        } else {
            c = piece.toString();
        }
        row.append(std::move(c));
        if (end == entry.size())
            break;
        start = end + 1;
    }
    t.addRow(std::move(row));
    return true;
}

// The gathered text split at `sep` into entries.
bool splitEntries(Table &t, const QString &gathered, QStringView sep, QString &why) {
    qint64 cells = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = gathered.indexOf(sep, start);
        if (end < 0)
            return addEntry(t, QStringView(gathered).mid(start), cells, why);
        if (!addEntry(t, QStringView(gathered).mid(start, end - start), cells, why))
            return false;
        start = end + sep.size();
    }
}

Result parse(QString text, const QString &marker) {
    Result r;
    // Lines end at CR or CR LF; the first non-empty line starts the gathered
    // text, every later line is joined behind the marker.
    QString gathered;
    bool started = false;
    qsizetype start = 0, lines = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\r'), start);
        if (end < 0)
            end = n;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (!started) {
            if (!line.isEmpty()) {
                gathered.reserve(n - start);
                gathered.append(line);
                started = true;
            }
        } else {
            // Counted here already, so a file of empty lines is refused
            // before its rows are built.
            if (++lines >= kMaxRows) {
                r.error = tooWideText();
                return r;
            }
            gathered.append(marker).append(line);
        }
        start = end + 1;
        if (end < n && start < n && text[start] == QLatin1Char('\n'))
            ++start;
    }
    text = QString();
    gathered.squeeze();
    // One entry: the text is split at LF instead.
    const bool byMarker = !marker.isEmpty() && gathered.contains(marker);
    if (!splitEntries(r.table, gathered, byMarker ? QStringView(marker) : QStringView(u"\n"), r.error)) {
        r.table = Table();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

Result parseCsv(const QByteArray &bytes, const QString &marker) { return parse(gbk::decode(bytes), marker); }

Result readCsv(const QString &path, const QString &marker) {
    Result r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开文件 %1").arg(path);
        return r;
    }
    if (f.size() > kMaxCsvBytes) {
        r.error = QStringLiteral("文件太大，无法读取");
        return r;
    }
    QByteArray bytes = f.read(kMaxCsvBytes);
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("读取文件 %1 时出错").arg(path);
        return r;
    }
    QString text = gbk::decode(bytes);
    bytes = QByteArray();
    return parse(std::move(text), marker);
}

} // namespace platform::sheet
