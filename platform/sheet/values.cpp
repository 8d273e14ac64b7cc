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

bool isPlainNumber(QStringView s) {
    qsizetype i = 0;
    if (s.startsWith(QLatin1Char('-')))
        ++i;
    const qsizetype intStart = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == QLatin1Char('0')))
        return false;
    qsizetype digits = s[intStart] == QLatin1Char('0') ? 0 : intDigits;
    if (i < s.size()) {
        if (s[i] != QLatin1Char('.') || i + 1 == s.size() || s.back() == QLatin1Char('0'))
            return false;
        bool leading = digits == 0; // "0.00…": zeros before the first digit do not count
        for (++i; i < s.size(); ++i) {
            if (!s[i].isDigit() || s[i].unicode() >= 128)
                return false;
            leading = leading && s[i] == QLatin1Char('0');
            digits += leading ? 0 : 1;
        }
    } else if (digits == 0 && intStart > 0) {
        return false; // "-0"
    }
    // A short text only: a tiny fraction would need many zeros.
    return digits <= 15 && s.size() <= 17;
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

bool NumberFormats::setCode(int id, const QString &code) {
    if (!m_codes.contains(id) && m_codes.size() >= kMaxCodes)
        return false;
    m_codes.insert(id, code.left(kMaxFormatCode));
    m_kinds.remove(id);
    return true;
}

bool NumberFormats::addXf(int formatId) {
    if (m_xfFormat.size() >= size_t(kMaxXfs))
        return false;
    m_xfFormat.push_back(formatId);
    return true;
}

DateKind NumberFormats::kindOfXf(int xf) const {
    if (xf < 0 || xf >= int(m_xfFormat.size()))
        return DateKind::None;
    const int id = m_xfFormat[size_t(xf)];
    auto known = m_kinds.constFind(id);
    if (known != m_kinds.constEnd())
        return *known;
    auto code = m_codes.constFind(id);
    const DateKind kind = code != m_codes.constEnd() ? dateKindOfCode(*code) : dateKindOfBuiltin(id);
    m_kinds.insert(id, kind);
    return kind;
}

QString NumberFormats::numberText(double v, int xf) const {
    const DateKind kind = kindOfXf(xf);
    return kind == DateKind::None ? sheet::numberText(v) : serialText(v, kind, date1904);
}

QString tooLargeText() {
    return QStringLiteral("工作表的单元格超过 %1 个，无法读取").arg(kMaxCells);
}

QString tooWideText() { return QStringLiteral("工作表的行或列超出了工作表的范围，无法读取"); }

QString tooMuchTextText() { return QStringLiteral("工作簿中的文字太多，无法读取"); }

QString tooManyMergesText() { return QStringLiteral("工作表的合并单元格太多，无法读取"); }

QString bookTooLargeText() { return QStringLiteral("工作簿太大，无法读取"); }

bool CellGrid::fail(const QString &why) {
    if (m_refusal.isEmpty())
        m_refusal = why;
    return false;
}

bool CellGrid::keep(qint64 chars) {
    m_kept += chars;
    return m_kept <= kMaxKeptText || fail(tooMuchTextText());
}

QString *CellGrid::find(quint64 k) {
    if (m_ordered.empty() || k > m_ordered.back().first)
        return nullptr;
    auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), k,
                               [](const auto &cell, quint64 wanted) { return cell.first < wanted; });
    return it != m_ordered.end() && it->first == k ? &it->second : nullptr;
}

void CellGrid::remove(quint64 k) {
    if (QString *held = find(k)) {
        if (!held->isEmpty())
            --m_held;
        *held = QString();
    } else if (m_others.remove(k)) {
        --m_held;
    }
}

bool CellGrid::place(int row, int col, const QString &text) {
    if (row < 0 || col < 0 || row >= m_maxRows || col >= m_maxColumns)
        return fail(tooWideText());
    const quint64 k = key(row, col);
    if (text.isEmpty()) {
        remove(k);
        return true;
    }
    if (m_ordered.empty() || k > m_ordered.back().first) {
        // Removed cells stay behind in the run; they are dropped once the
        // run is twice what the sheet may hold, which leaves it at most half
        // as long.
        if (qint64(m_ordered.size()) >= 2 * kMaxCells)
            std::erase_if(m_ordered, [](const auto &cell) { return cell.second.isEmpty(); });
        m_ordered.emplace_back(k, text);
        ++m_held;
    } else if (QString *held = find(k)) {
        m_held += held->isEmpty();
        *held = text;
    } else {
        const qsizetype before = m_others.size();
        m_others.insert(k, text);
        m_held += m_others.size() - before;
    }
    return m_held <= kMaxCells || fail(tooLargeText());
}

bool CellGrid::put(int row, int col, const QString &text) {
    return keep(qMin<qint64>(text.size(), kMaxCellText)) && place(row, col, cellText(text));
}

bool CellGrid::putShared(int row, int col, const QString &text) { return place(row, col, text); }

bool CellGrid::merge(int firstRow, int lastRow, int firstCol, int lastCol) {
    if (lastRow < firstRow || lastCol < firstCol)
        return true;
    const qint64 area = qint64(lastRow - firstRow + 1) * (lastCol - firstCol + 1);
    // Walks the range or the held cells, whichever is smaller.
    const qint64 cost = qMin(area, m_held);
    m_mergeWork += cost;
    if (m_mergeWork > kMaxMergeWork)
        return fail(tooManyMergesText());
    if (cost < m_held) {
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (r != firstRow || c != firstCol)
                    remove(key(r, c));
        return true;
    }
    auto covered = [&](quint64 k) {
        const int r = int(k >> 32), c = int(quint32(k));
        return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol && !(r == firstRow && c == firstCol);
    };
    for (auto &cell : m_ordered)
        if (!cell.second.isEmpty() && covered(cell.first)) {
            cell.second = QString();
            --m_held;
        }
    for (auto it = m_others.begin(); it != m_others.end();) {
        if (covered(it.key())) {
            it = m_others.erase(it);
            --m_held;
        } else {
            ++it;
        }
    }
    return true;
}

template <typename F>
void CellGrid::forEach(F f) const {
    for (const auto &cell : m_ordered)
        if (!cell.second.isEmpty())
            f(int(cell.first >> 32), int(quint32(cell.first)), cell.second);
    for (auto it = m_others.begin(); it != m_others.end(); ++it)
        f(int(it.key() >> 32), int(quint32(it.key())), it.value());
}

Result CellGrid::toTable(Layout layout) const {
    Result res;
    int r0 = 0, c0 = 0, r1 = -1, c1 = -1;
    if (m_held > 0) {
        r0 = c0 = std::numeric_limits<int>::max();
        forEach([&](int r, int c, const QString &) {
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
        });
    }
    if (layout == Layout::FirstSheet)
        r0 = c0 = 0;
    if (r1 < r0) {
        res.ok = true;
        return res;
    }
    if (c1 >= m_maxColumns || r1 >= m_maxRows) {
        res.error = tooWideText();
        return res;
    }
    if (qint64(r1 - r0 + 1) * qint64(c1 - c0 + 1) > kMaxCells) {
        res.error = tooLargeText();
        return res;
    }
    std::vector<QStringList> rows(size_t(r1 - r0 + 1), QStringList());
    forEach([&](int r, int c, const QString &text) {
        QStringList &row = rows[size_t(r - r0)];
        c -= c0;
        if (row.size() <= c)
            row.resize(c + 1);
        row[c] = text;
    });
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
