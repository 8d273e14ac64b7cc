/*
 * Turns stored numbers and date serials into display text, and gathers one sheet's cells into a
 * table under a budget of work and memory. A number goes from its cell format index to a format
 * id, then to a date kind, and is written as a plain decimal or a date accordingly. Cells that
 * arrive in ascending order are appended to a sorted run, and the rest go to a hash. A step that
 * goes over a limit records a reason and returns false, and toTable() then returns that reason
 * instead of a table. The first reason recorded is the one reported.
 */
#include "platform/sheet/values.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/mman.h>

namespace platform::sheet {

// Written into a buffer and made a text once: this runs for every number
// cell of a workbook.
QString numberText(double v) {
    // to_chars would write "inf" or "nan" here, which the digit loop below cannot read.
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    // Negative zero compares equal to 0 too, so "-0" is never written.
    if (v == 0)
        return QStringLiteral("0");
    char buf[40];
    // [-]d.dddddddddddddde±XX, as printf's "%.14e" writes it, several times faster.
    *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14).ptr = '\0';
    const char *p = buf;
    // The longest text is a negative subnormal of 15 digits: "-0." with 323 zeros and the digits
    // makes 341 characters.
    char out[400];
    int n = 0;
    if (*p == '-')
        out[n++] = *p++;
    char digits[20];
    int count = 0;
    const char *e = p;
    for (; *e && *e != 'e'; ++e)
        if (*e != '.')
            digits[count++] = *e;
    const int exp = std::atoi(e + 1);
    // Rounding to 15 digits and then dropping zeros hides binary noise: 0.1 + 0.2 gives
    // 3.00000000000000e-01 and ends as the single digit 3, shown as 0.3.
    while (count > 1 && digits[count - 1] == '0')
        --count;
    // digits = d1 d2 d3 …, value = 0.d1d2d3… × 10^(exp+1); |exp| ≤ 308.
    const int point = exp + 1;
    // 0.00125 has digits 125 and exponent -3, so point is -2: two zeros follow "0." before the
    // digits.
    if (point <= 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < -point; ++i)
            out[n++] = '0';
        for (int i = 0; i < count; ++i)
            out[n++] = digits[i];
    } else if (point >= count) {
        // 1200 has digits 12 and point 4, so two zeros fill the places up to the point.
        for (int i = 0; i < count; ++i)
            out[n++] = digits[i];
        for (int i = count; i < point; ++i)
            out[n++] = '0';
    } else {
        // 12.5 has digits 125 and point 2, so the point is written before the third digit.
        for (int i = 0; i < count; ++i) {
            if (i == point)
                out[n++] = '.';
            out[n++] = digits[i];
        }
    }
    return QString::fromLatin1(out, n);
}

// Checks the form in one pass and counts significant digits on the way. False does not prove that
// numberText could not write the text, since long fractions are turned down by length alone.
bool isPlainNumber(QStringView s) {
    qsizetype i = 0;
    if (s.startsWith(QLatin1Char('-')))
        ++i;
    const qsizetype intStart = i;
    // isDigit() also accepts the digits of other scripts, so the code is held to ASCII as well.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    const qsizetype intDigits = i - intStart;
    // Turns down ".5" and "007", while a single 0 before the point passes.
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == QLatin1Char('0')))
        return false;
    qsizetype digits = s[intStart] == QLatin1Char('0') ? 0 : intDigits;
    if (i < s.size()) {
        // Only a point may follow the whole digits, with something after it and no zero at the
        // end: "1e5", "1." and "1.50" all fail.
        if (s[i] != QLatin1Char('.') || i + 1 == s.size() || s.back() == QLatin1Char('0'))
            return false;
        bool leading = digits == 0; // "0.00…": zeros before the first digit do not count
        for (++i; i < s.size(); ++i) {
            if (!s[i].isDigit() || s[i].unicode() >= 128)
                return false;
            leading = leading && s[i] == QLatin1Char('0');
            // "0.0012" counts 2 digits, but "10.05" counts 4, because its whole part already
            // started the count.
            digits += leading ? 0 : 1;
        }
    } else if (digits == 0 && intStart > 0) {
        return false; // "-0"
    }
    // A short text only: a tiny fraction would need many zeros.
    return digits <= 15 && s.size() <= 17;
}

// kindOfXf() asks this only for ids without a code set through setCode().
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

// Works in two passes: the first keeps only the letters that can carry meaning, the second
// classifies them. "yyyy-mm-dd hh:mm" becomes "yyyymmddhhmm", where the first mm stands between y
// and d and is a month, and the second follows h and is minutes, so the result is DateTime.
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
            // An unclosed quote ends the scan, and the letters found so far decide.
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Skips the character after the mark too, so the d in "\d" is not taken for a day.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Accepts one letter repeated, such as [h] or [ss]. A colour like [Red] fails the test
            // and is passed over.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')))
                elapsed = true;
            i = end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            // One less than the marker's length, as the loop's own step takes the last character.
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
            // Separators are already gone, so the neighbours of a run of m are the nearest other
            // letters: "mm:ss" is seen as "mmss", and the s makes it minutes.
            int after = i + 1;
            while (after < letters.size() && letters[after] == QLatin1Char('m'))
                ++after;
            if ((before >= 0 && letters[before] == QLatin1Char('h'))
                || (after < letters.size() && letters[after] == QLatin1Char('s')))
                time = true;
            else
                date = true;
            // Resumes after the whole run of m, so each run is judged once.
            i = after - 1;
        }
    }
    if (date && time)
        return DateKind::DateTime;
    return date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

QString serialText(double serial, DateKind kind, bool date1904) {
    // In the 1900 system serial 2958465 is 9999-12-31, so the next whole serial is the first one
    // written as a plain number.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return numberText(serial);
    // Rounds to whole seconds before splitting off the day, so a time just short of midnight
    // carries into the next day instead of showing 60 seconds. 1.5 gives 129600 seconds: day 1 and
    // 43200 seconds, or 12:00:00.
    const qint64 total = std::llround(serial * 86400.0);
    const qint64 days = total / 86400;
    const int secs = int(total % 86400);
    // "yyyy-mm-dd hh:mm:ss", written by hand: every date cell comes here.
    char out[20];
    // Fills a fixed width from the right, which gives the leading zeros: value 7 with width 2
    // writes "07".
    auto put = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + i] = char('0' + value % 10);
    };
    int y, m, d;
    if (!date1904 && days == 60) { // the day the 1900 system counts though it never was
        y = 1900, m = 2, d = 29;
    } else {
        // The extra day 60 shifts the base by one: serial 59 counts from 1899-12-31 to 1900-02-28,
        // and serial 61 counts from 1899-12-30 to 1900-03-01.
        const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, days < 60 ? 31 : 30);
        QDate::fromJulianDay(base.toJulianDay() + days).getDate(&y, &m, &d);
    }
    put(0, y, 4);
    out[4] = out[7] = '-';
    put(5, m, 2);
    put(8, d, 2);
    out[10] = ' ';
    put(11, secs / 3600, 2);
    out[13] = out[16] = ':';
    put(14, secs / 60 % 60, 2);
    put(17, secs % 60, 2);
    if (kind == DateKind::Time)
        return QString::fromLatin1(out + 11, 8);
    // The date is the first 10 characters of the buffer and both parts together are 19. The length
    // is passed, so no terminator is needed.
    return QString::fromLatin1(out, kind == DateKind::Date ? 10 : 19);
}

QString cellText(QString text) {
    if (text.size() <= kMaxCellText)
        return text;
    // If the last character to be kept is the first half of a pair, it goes too, leaving 32766
    // characters.
    text.truncate(text.at(kMaxCellText - 1).isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
    return text;
}

bool NumberFormats::setCode(int id, const QString &code) {
    // An id already present may still be given a new code when the table is full, since that adds
    // no entry.
    if (!m_codes.contains(id) && m_codes.size() >= kMaxCodes)
        return false;
    m_codes.insert(id, code.left(kMaxFormatCode));
    // Forgets the kind worked out from the former code, so kindOfXf() works it out again.
    m_kinds.remove(id);
    return true;
}

bool NumberFormats::addXf(int formatId) {
    if (m_xfFormat.size() >= size_t(kMaxXfs))
        return false;
    // The order of calls is the index: the first format added is XF 0.
    m_xfFormat.push_back(formatId);
    return true;
}

DateKind NumberFormats::kindOfXf(int xf) const {
    // An index with no entry shows its number plain instead of failing.
    if (xf < 0 || xf >= int(m_xfFormat.size()))
        return DateKind::None;
    const int id = m_xfFormat[size_t(xf)];
    auto known = m_kinds.constFind(id);
    if (known != m_kinds.constEnd())
        return *known;
    auto code = m_codes.constFind(id);
    const DateKind kind = code != m_codes.constEnd() ? dateKindOfCode(*code) : dateKindOfBuiltin(id);
    // Cached by format id, so all XFs sharing a format share the answer. This const method writes
    // to the cache, so concurrent calls on one object need a lock.
    m_kinds.insert(id, kind);
    return kind;
}

QString NumberFormats::numberText(double v, int xf) const {
    const DateKind kind = kindOfXf(xf);
    // The qualifier is needed because this member hides the free function of the same name.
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
    // Keeps the first reason, as later failures often follow from it. Returning false lets callers
    // chain checks with && and ||.
    if (m_refusal.isEmpty())
        m_refusal = why;
    return false;
}

QString tooLongText() { return QStringLiteral("读取这个文件用时太长，无法读取"); }

bool CellGrid::clock() {
    // Once passed, the count stays at the mark: every later charge fails too.
    if (m_cpu.passed())
        return fail(tooLongText());
    m_spends = 0;
    return true;
}

bool CellGrid::hold(qint64 bytes) { return keep(bytes, bookTooLargeText); }

// The total only grows: emptying or overwriting a cell gives nothing back. The reason comes as a
// function, so its text is built only on failure.
bool CellGrid::keep(qint64 bytes, QString (*why)()) {
    m_kept += bytes;
    return m_kept <= kMaxKept || fail(why());
}

bool CellGrid::keepText(qint64 chars) {
    m_chars += chars;
    // A character takes two bytes: a text of 100 characters is charged 48 + 200 bytes and 400
    // units of work.
    return (m_chars <= kMaxKeptChars || fail(tooMuchTextText())) && keep(kTextBytes + 2 * chars, tooMuchTextText)
           && spend(chars * kKeptCharWork);
}

QString *CellGrid::find(quint64 k) {
    // A key past the end of the run is answered without a search.
    if (m_ordered.empty() || k > m_ordered.back().first)
        return nullptr;
    auto it = std::lower_bound(m_ordered.begin(), m_ordered.end(), k,
                               [](const auto &cell, quint64 wanted) { return cell.first < wanted; });
    // The cell found may be an emptied one, so callers look at its text before changing the
    // counts.
    return it != m_ordered.end() && it->first == k ? &it->second : nullptr;
}

void CellGrid::remove(quint64 k) {
    if (QString *held = find(k)) {
        if (!held->isEmpty()) {
            --m_held;
            ++m_removed;
        }
        *held = QString();
    } else if (m_others.remove(k)) {
        --m_held;
    }
}

bool CellGrid::place(int row, int col, const QString &text) {
    if (row < 0 || col < 0 || row >= m_maxRows || col >= m_maxColumns)
        return fail(tooWideText());
    // Charged before the grid is touched, so a spent budget leaves the cells as they were.
    if (!spend(text.isEmpty() ? kEmptyCellWork : kCellWork))
        return false;
    // The row fills the high half of the key, so key order is reading order: row 2, column 9 sorts
    // before row 3, column 0.
    const quint64 k = key(row, col);
    if (text.isEmpty()) {
        remove(k);
        return true;
    }
    if (m_ordered.empty() || k > m_ordered.back().first) {
        // Removed cells stay behind in the run until they are half of it;
        // dropping them then costs what placing them cost.
        if (m_removed > qint64(m_ordered.size()) / 2 && m_removed > 1024) {
            std::erase_if(m_ordered, [](const auto &cell) { return cell.second.isEmpty(); });
            m_removed = 0;
        }
        m_ordered.emplace_back(k, text);
        ++m_held;
    } else if (QString *held = find(k)) {
        // Refilling an emptied slot moves it from the removed count back to the held count.
        // Overwriting a text changes neither.
        if (held->isEmpty()) {
            ++m_held;
            --m_removed;
        }
        *held = text;
    } else {
        const qsizetype before = m_others.size();
        m_others.insert(k, text);
        // The difference is 1 for a new key and 0 when a text was replaced.
        m_held += m_others.size() - before;
    }
    // Counted as placed: a cell written over keeps its first charge, which
    // bounds the memory that the run and the hash ever hold.
    return keep(kCellBytes, tooLargeText) && (m_held <= kMaxCells || fail(tooLargeText()));
}

bool CellGrid::put(int row, int col, const QString &text) {
    // Charges only the characters that cellText() will keep, and does so before the text is cut
    // and placed.
    const qint64 chars = qMin<qint64>(text.size(), kMaxCellText);
    m_chars += chars;
    return (m_chars <= kMaxKeptChars || fail(tooMuchTextText())) && keep(2 * chars, tooMuchTextText)
           && spend(chars * kKeptCharWork) && place(row, col, cellText(text));
}

bool CellGrid::putShared(int row, int col, const QString &text) { return place(row, col, text); }

bool CellGrid::merge(int firstRow, int lastRow, int firstCol, int lastCol) {
    // A reversed range covers nothing and is no error.
    if (lastRow < firstRow || lastCol < firstCol)
        return true;
    // Needs 64 bits: 1048576 rows by 16384 columns are 17179869184 cells.
    const qint64 area = qint64(lastRow - firstRow + 1) * (lastCol - firstCol + 1);
    // Walks the range or every cell of the run and the hash (emptied ones
    // included), whichever is cheaper, and is charged for it.
    const qint64 walk = qint64(m_ordered.size()) + m_others.size();
    // With 10000 cells held, a range of 100 cells costs 800 units to look up against 10000 to
    // walk, so it is looked up.
    if (area * kMergeStep < walk * kWalkStep) {
        // Added directly rather than through spend(), so that running out here is reported as too
        // many merges.
        m_work += area * kMergeStep;
        if (m_work > kMaxWork)
            return fail(tooManyMergesText());
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (r != firstRow || c != firstCol)
                    remove(key(r, c));
        return true;
    }
    m_work += walk * kWalkStep;
    if (m_work > kMaxWork)
        return fail(tooManyMergesText());
    // Splits the key back into row and column. The top left cell is left out because its text is
    // the one shown.
    auto covered = [&](quint64 k) {
        const int r = int(k >> 32), c = int(quint32(k));
        return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol && !(r == firstRow && c == firstCol);
    };
    for (auto &cell : m_ordered)
        if (!cell.second.isEmpty() && covered(cell.first)) {
            cell.second = QString();
            --m_held;
            ++m_removed;
        }
    // The emptied cells leave the run, so that the next merge walks only
    // what is held.
    if (m_removed > 0) {
        std::erase_if(m_ordered, [](const auto &cell) { return cell.second.isEmpty(); });
        m_removed = 0;
    }
    for (auto it = m_others.begin(); it != m_others.end();) {
        if (covered(it.key())) {
            // erase() returns the next entry, so only the other branch steps on.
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
    // The run comes in reading order, but the hash comes in no fixed order, so f must not rely on
    // order.
    for (const auto &cell : m_ordered)
        if (!cell.second.isEmpty())
            f(int(cell.first >> 32), int(quint32(cell.first)), cell.second);
    for (auto it = m_others.begin(); it != m_others.end(); ++it)
        f(int(it.key() >> 32), int(quint32(it.key())), it.value());
}

Result CellGrid::toTable(Layout layout) {
    Result res;
    // Set first, so a refused sheet reports its work too.
    res.work = m_work;
    if (!m_refusal.isEmpty()) {
        res.error = m_refusal;
        return res;
    }
    // A last row below the first one marks a sheet without cells, which returns below as an empty
    // table and a success.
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
    // This layout counts from the sheet's first row and column, keeping empty ones in front.
    // Otherwise the table starts at the first row and column that hold a text.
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
    const qint64 rowCount = r1 - r0 + 1, area = rowCount * qint64(c1 - c0 + 1);
    // The rectangle counts, not the cells held: two cells at opposite corners of 10000 rows by 100
    // columns need 1000000 places.
    if (area > kMaxCells) {
        res.error = tooLargeText();
        return res;
    }
    // A row's list, and a place in it for each cell up to its last.
    if (!keep(rowCount * kTextBytes + area * qint64(sizeof(QString)), tooLargeText)) {
        res.error = m_refusal;
        return res;
    }
    std::vector<QStringList> rows{size_t(rowCount)};
    auto take = [&](int r, int c, QString &text) {
        // Rows may end up shorter than the table is wide, as each grows only to its last cell.
        QStringList &row = rows[size_t(r - r0)];
        c -= c0;
        if (row.size() <= c)
            row.resize(c + 1);
        row[c] = std::move(text);
    };
    // The run is sorted: each row's list is sized once, by its last cell.
    // The pages of the run already handed over go back to the system as the
    // rows fill (moved-from cells read as zeros, an empty text), so the run
    // and the table are not held whole at once.
    auto releaseBefore = [this, done = uintptr_t(m_ordered.data())](size_t i) mutable {
        // Rounds the end down and the start up, so only pages handed over in full are released.
        // Waiting for at least 1 MiB keeps the system calls few. The loop below reads from i on,
        // so it never comes back to a released page.
        const uintptr_t page = 4096, end = uintptr_t(m_ordered.data() + i) & ~(page - 1);
        const uintptr_t from = (done + page - 1) & ~(page - 1);
        if (end >= from + (1 << 20)) {
            madvise(reinterpret_cast<void *>(from), end - from, MADV_DONTNEED);
            done = end;
        }
    };
    for (size_t i = 0; i < m_ordered.size();) {
        releaseBefore(i);
        const quint64 row = m_ordered[i].first >> 32;
        size_t end = i;
        int last = -1;
        // Finds where the row ends in the run and its last cell with a text, passing over emptied
        // ones.
        for (; end < m_ordered.size() && m_ordered[end].first >> 32 == row; ++end)
            if (!m_ordered[end].second.isEmpty())
                last = int(quint32(m_ordered[end].first));
        // With c0 at 2 and the last text in column 5, the list gets 4 places. A row whose cells
        // were all emptied stays an empty list.
        if (last >= 0)
            rows[size_t(int(row) - r0)].resize(last - c0 + 1);
        for (; i < end; ++i)
            if (!m_ordered[i].second.isEmpty())
                take(int(row), int(quint32(m_ordered[i].first)), m_ordered[i].second);
    }
    // Swapping with a new vector gives the memory back, where clear() would keep the reserved
    // capacity.
    std::vector<std::pair<quint64, QString>>().swap(m_ordered);
    for (auto it = m_others.begin(); it != m_others.end(); ++it)
        take(int(it.key() >> 32), int(quint32(it.key())), it.value());
    m_others.clear();
    m_held = 0;
    Table &t = res.table;
    t.columns = c1 - c0 + 1;
    // The first row exists here, because sheets without cells have already returned.
    if (layout == Layout::Sheet1WithHeader) {
        t.header = std::move(rows.front());
        rows.erase(rows.begin());
    }
    t.rows = std::move(rows);
    res.ok = true;
    return res;
}

} // namespace platform::sheet
