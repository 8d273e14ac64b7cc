#include "platform/sheet/values.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::sheet {

QString numberText(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (v == 0)
        return QStringLiteral("0");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v); // [-]d.dddddddddddddde±XX
    const char *p = buf;
    QString out;
    if (*p == '-') {
        out += QLatin1Char('-');
        ++p;
    }
    QString digits;
    const char *e = p;
    for (; *e && *e != 'e'; ++e)
        if (*e != '.')
            digits += QLatin1Char(*e);
    const int exp = std::atoi(e + 1);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    // digits = d1 d2 d3 …, value = 0.d1d2d3… × 10^(exp+1)
    const int point = exp + 1;
    if (point <= 0)
        out += QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        out += digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        out += digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return out;
}

DateKind dateKindOfBuiltin(int id) {
    switch (id) {
    case 14: case 15: case 16: case 17:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return DateKind::Date;
    case 18: case 19: case 20: case 21:
    case 32: case 33: case 34: case 35: case 45: case 46: case 47: case 55: case 56:
        return DateKind::Time;
    case 22:
        return DateKind::DateTime;
    default:
        return DateKind::None;
    }
}

DateKind dateKindOfCode(const QString &code) {
    // The first section only; quoted texts, escaped and padding characters,
    // colours, locales and AM/PM markers say nothing about dates.
    QString letters;
    bool elapsed = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')))
                elapsed = true;
            i = end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            i += 2;
        } else if (code.mid(i, 5) == QStringLiteral("上午/下午")) {
            i += 4;
        } else if (c.isLetter()) {
            letters += c.toLower();
        }
    }
    bool date = false, time = elapsed;
    for (int i = 0; i < letters.size(); ++i) {
        const QChar c = letters[i];
        if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            // Minutes after hours or before seconds; otherwise a month.
            int before = i - 1;
            while (before >= 0 && letters[before] == QLatin1Char('m'))
                --before;
            int after = i + 1;
            while (after < letters.size() && letters[after] == QLatin1Char('m'))
                ++after;
            if ((before >= 0 && letters[before] == QLatin1Char('h'))
                || (after < letters.size() && letters[after] == QLatin1Char('s')))
                time = true;
            else
                date = true;
            i = after - 1;
        }
    }
    if (date && time)
        return DateKind::DateTime;
    return date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

QString serialText(double serial, DateKind kind, bool date1904) {
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return numberText(serial);
    const qint64 total = std::llround(serial * 86400.0);
    const qint64 days = total / 86400;
    const int secs = int(total % 86400);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (kind == DateKind::Time)
        return time;
    QString date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 60) // the day the 1900 system counts though it never was
        date = QStringLiteral("1900-02-29");
    else
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return kind == DateKind::Date ? date : date + QLatin1Char(' ') + time;
}

QString cellText(QString text) {
    if (text.size() <= kMaxCellText)
        return text;
    text.truncate(text.at(kMaxCellText - 1).isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
    return text;
}

void NumberFormats::setCode(int id, const QString &code) {
    m_codeKinds.insert(id, dateKindOfCode(code.left(kMaxFormatCode)));
}

DateKind NumberFormats::kindOfXf(int xf) const {
    if (xf < 0 || xf >= int(m_xfFormat.size()))
        return DateKind::None;
    const int id = m_xfFormat[size_t(xf)];
    auto it = m_codeKinds.constFind(id);
    return it != m_codeKinds.constEnd() ? *it : dateKindOfBuiltin(id);
}

QString NumberFormats::numberText(double v, int xf) const {
    const DateKind kind = kindOfXf(xf);
    return kind == DateKind::None ? sheet::numberText(v) : serialText(v, kind, date1904);
}

QString tooLargeText() {
    return QStringLiteral("工作表的单元格超过 %1 个，无法读取").arg(kMaxCells);
}

QString tooManyMergesText() { return QStringLiteral("工作表的合并单元格太多，无法读取"); }

bool CellGrid::put(int row, int col, const QString &text) {
    if (text.isEmpty()) {
        m_cells.remove(key(row, col));
        return true;
    }
    m_cells.insert(key(row, col), cellText(text));
    return m_cells.size() <= kMaxCells;
}

qint64 CellGrid::mergeCost(int firstRow, int lastRow, int firstCol, int lastCol) const {
    const qint64 area = qint64(qMax(0, lastRow - firstRow + 1)) * qMax(0, lastCol - firstCol + 1);
    return qMin(area, qint64(m_cells.size()));
}

bool CellGrid::merge(int firstRow, int lastRow, int firstCol, int lastCol) {
    if (lastRow < firstRow || lastCol < firstCol)
        return true;
    const qint64 cost = mergeCost(firstRow, lastRow, firstCol, lastCol);
    m_mergeWork += cost;
    if (m_mergeWork > kMaxMergeWork)
        return false;
    // Walks the range or the held cells, whichever is smaller.
    if (cost < qint64(m_cells.size())) {
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (r != firstRow || c != firstCol)
                    m_cells.remove(key(r, c));
        return true;
    }
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int r = int(it.key() >> 32), c = int(quint32(it.key()));
        const bool covered = r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol
                             && !(r == firstRow && c == firstCol);
        it = covered ? m_cells.erase(it) : std::next(it);
    }
    return true;
}

Result CellGrid::toTable(Layout layout) const {
    Result res;
    int r0 = 0, c0 = 0, r1 = -1, c1 = -1;
    if (!m_cells.isEmpty()) {
        r0 = c0 = std::numeric_limits<int>::max();
        for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
            const int r = int(it.key() >> 32), c = int(quint32(it.key()));
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
        }
    }
    if (layout == Layout::FirstSheet)
        r0 = c0 = 0;
    if (r1 < r0) {
        res.ok = true;
        return res;
    }
    if (qint64(r1 - r0 + 1) * qint64(c1 - c0 + 1) > kMaxCells) {
        res.error = tooLargeText();
        return res;
    }
    std::vector<QStringList> rows(size_t(r1 - r0 + 1), QStringList());
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const int r = int(it.key() >> 32) - r0, c = int(quint32(it.key())) - c0;
        QStringList &row = rows[size_t(r)];
        while (row.size() <= c)
            row.append(QString());
        row[c] = it.value();
    }
    Table &t = res.table;
    t.columns = c1 - c0 + 1;
    auto first = rows.begin();
    if (layout == Layout::Sheet1WithHeader) {
        t.header = *first;
        ++first;
    }
    t.rows.assign(std::make_move_iterator(first), std::make_move_iterator(rows.end()));
    res.ok = true;
    return res;
}

} // namespace platform::sheet
