#include "platform/sheet/reader.h"

#include "platform/codepage.h"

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

Table parseCsv(const QByteArray &bytes, const QString &marker) {
    const QString text = gbk::decode(bytes);
    // Lines end at CR or CR LF; the first non-empty line starts the gathered
    // text, every later line is joined behind the marker.
    QString gathered;
    int start = 0;
    const int n = int(text.size());
    while (start < n) {
        int end = text.indexOf(QLatin1Char('\r'), start);
        if (end < 0)
            end = n;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (gathered.isEmpty())
            gathered = line.toString();
        else
            gathered.append(marker).append(line);
        start = end + 1;
        if (end < n && start < n && text[start] == QLatin1Char('\n'))
            ++start;
    }
    QStringList entries = gathered.split(marker);
    if (entries.size() == 1)
        entries = gathered.split(QLatin1Char('\n'));
    Table t;
    t.rows.reserve(size_t(entries.size()));
    for (const QString &entry : entries) {
        QStringList cells = entry.split(QLatin1Char(','));
        for (QString &c : cells) {
            c.remove(QLatin1Char('='));
            c.remove(QLatin1Char('"'));
        }
        t.addRow(std::move(cells));
    }
    return t;
}

Result readCsv(const QString &path, const QString &marker) {
    Result r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开文件 %1").arg(path);
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("读取文件 %1 时出错").arg(path);
        return r;
    }
    r.table = parseCsv(bytes, marker);
    r.ok = true;
    return r;
}

} // namespace platform::sheet
