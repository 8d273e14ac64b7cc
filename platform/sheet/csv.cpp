#include "platform/sheet/reader.h"

#include "platform/codepage.h"
#include "platform/sheet/values.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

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

// What the steps of a CSV read cost in the budget's work units (about a
// nanosecond each), set from the CSV table of the reader benchmark so that
// a unit costs about the same whatever a file holds.
constexpr qint64 kByteWork = 3;   // a byte: its encoding told, walked, its character decoded
constexpr qint64 kMarkWork = 2;   // a quote or a removed character, besides its byte
constexpr qint64 kCellWork = 120; // a cell: its place in its row
constexpr qint64 kTextWork = 150; // a cell's text: its memory taken
constexpr qint64 kCharWork = 10;  // a character kept: stored, its memory filled
constexpr qint64 kRowWork = 300;  // a row: its list and its place in the table
// Quotes and removed characters are charged in batches, as they come.
constexpr qint64 kMarkBatch = 65536;

// The walks look at the file a slice at a time, so that the pages of a
// mapped file behind them can go.
constexpr qsizetype kSlice = qsizetype(1) << 20;

// The UTF-8 character at p, of the n bytes left: its length, or 0 when no
// character starts there (a stray or missing continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF).
int utf8Char(const uchar *p, qsizetype n, char32_t &u) {
    const uchar c = p[0];
    int len;
    char32_t least;
    if (c < 0x80) {
        u = c;
        return 1;
    }
    if (c < 0xC2)
        return 0;
    if (c < 0xE0) {
        len = 2, u = c & 0x1F, least = 0x80;
    } else if (c < 0xF0) {
        len = 3, u = c & 0x0F, least = 0x800;
    } else if (c < 0xF5) {
        len = 4, u = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        u = (u << 6) | (p[k] & 0x3F);
    }
    return u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? 0 : len;
}

// The pages of a mapped file that a walk has passed are handed back to the
// system, so that a file walked through costs a slice of memory, not its
// size (the pages come back from the file when a later walk needs them).
class Behind {
public:
    explicit Behind(const uchar *mapped) : m_base(mapped) {}

    void passed(qsizetype at) {
        if (!m_base || at - m_done < kSlice)
            return;
        const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
        const qsizetype upTo = at / page * page;
        madvise(const_cast<uchar *>(m_base) + m_done, size_t(upTo - m_done), MADV_DONTNEED);
        m_done = upTo;
    }
    void restart() { m_done = 0; }

private:
    const uchar *m_base;
    qsizetype m_done = 0;
};

// Whether the bytes are UTF-8 holding a character beyond ASCII (GBK text is
// almost never valid UTF-8 as well).
bool isUtf8Text(const uchar *p, qsizetype n, Behind &behind) {
    bool wide = false;
    for (qsizetype i = 0; i < n;) {
        behind.passed(i);
        const qsizetype stop = std::min(n, i + kSlice);
        while (i < stop) {
            if (stop - i >= 8) {
                quint64 w;
                std::memcpy(&w, p + i, 8);
                if (!(w & 0x8080808080808080ULL)) {
                    i += 8;
                    continue;
                }
            }
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            char32_t u;
            const int len = utf8Char(p + i, n - i, u);
            if (!len)
                return false;
            wide = true;
            i += len;
        }
    }
    return wide;
}

// Splits a CSV file into rows of cells, decoding the kept characters of each
// cell as it walks over the bytes (after a look at the first line, which
// tells where rows end, and at the whole file when it may be UTF-8). Every
// character that splits, quotes or is removed (CR, LF, ",", '"', "=") is
// ASCII and never part of a GBK, GB18030 or UTF-8 character, so these are
// found by their bytes and taken only where they stand as characters of
// their own; only a marker ("@" can end a GBK character) is looked for at
// character boundaries.
class CsvSplitter {
public:
    CsvSplitter(QByteArrayView bytes, const QString &marker, const uchar *mapped)
        : m_p(reinterpret_cast<const uchar *>(bytes.data())), m_n(bytes.size()), m_behind(mapped),
          m_cells(kMaxColumns, kMaxRows) {
        m_hasMarker = !marker.isEmpty();
        // A marker GBK cannot write (U+FFFF) joins lines but is never found.
        if (m_hasMarker && gbk::decode(gbk::encode(marker)) == marker)
            m_markerText = marker;
    }

    Result run() {
        Result r = split();
        r.work = m_cells.work();
        return r;
    }

private:
    Result split() {
        if (!m_cells.spend(m_n * kByteWork))
            return refused(m_cells.refusal());
        m_first = 0;
        if (m_n >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) {
            m_utf8 = true;
            m_first = 3;
        } else {
            m_utf8 = isUtf8Text(m_p, m_n, m_behind);
            m_behind.restart();
        }
        m_marker = m_markerText.isEmpty() ? QByteArray() : m_utf8 ? m_markerText.toUtf8() : gbk::encode(m_markerText);
        // A marker whose first byte may end a GBK character is looked for
        // only where a character starts.
        m_markerMayTrail = !m_utf8 && !m_marker.isEmpty() && uchar(m_marker[0]) >= 0x40;
        // Leading empty lines (ending at CR or CR LF) vanish.
        while (m_first < m_n && m_p[m_first] == '\r')
            m_first += (m_first + 1 < m_n && m_p[m_first + 1] == '\n') ? 2 : 1;
        if (m_first == m_n) {
            // Nothing but empty lines: one empty row.
            if (!endEntry())
                return refused(m_why);
        } else {
            m_byMarker = m_hasMarker && walk(true);
            m_behind.restart();
            if (m_byMarker && tooManyLines())
                return refused(tooWideText());
            m_behind.restart();
            if (!walk(false))
                return refused(m_why);
        }
        Result r;
        r.ok = true;
        r.table = std::move(m_table);
        return r;
    }

    // Whether the file holds more lines than a sheet has rows, for a file
    // without quotes (where none can hide a line end): it is refused before
    // its rows are built.
    bool tooManyLines() {
        qint64 ends = 0;
        for (qsizetype i = m_first; i < m_n; i += kSlice) {
            m_behind.passed(i);
            const qsizetype slice = std::min(m_n, i + kSlice);
            if (std::memchr(m_p + i, '"', size_t(slice - i)))
                return false;
            ends += std::count(m_p + i, m_p + slice, uchar('\r'));
        }
        // A line end at the end of the file starts no line.
        const bool last = m_p[m_n - 1] == '\r' || (m_n >= 2 && m_p[m_n - 1] == '\n' && m_p[m_n - 2] == '\r');
        return 1 + ends - (last ? 1 : 0) > kMaxRows;
    }

    Result refused(const QString &why) {
        Result r;
        r.error = why;
        return r;
    }

    bool fail(const QString &why) {
        m_why = why;
        return false;
    }

    // The character at i: its code point in u, its length returned.
    qsizetype charAt(qsizetype i, char32_t &u) const {
        if (m_utf8) {
            if (const int len = utf8Char(m_p + i, m_n - i, u))
                return len;
            u = 0xFFFD;
            return 1;
        }
        return gbk::decodeChar(reinterpret_cast<const char *>(m_p) + i, m_n - i, u);
    }

    // Adds a character to the cell; a cell is cut at kMaxCellText
    // characters, never between the halves of a surrogate pair.
    void keep(char32_t u) {
        if (m_full)
            return;
        if (u < 0x10000 && m_len < kMaxCellText) {
            m_text[size_t(m_len++)] = char16_t(u);
        } else if (u >= 0x10000 && m_len + 2 <= kMaxCellText) {
            m_text[size_t(m_len++)] = QChar::highSurrogate(u);
            m_text[size_t(m_len++)] = QChar::lowSurrogate(u);
        } else {
            m_full = true;
        }
    }

    // Keeps the characters that start from i up to stop; returns where the
    // last one ends (past stop when a character ends in a marker's byte).
    qsizetype keepChars(qsizetype i, qsizetype stop) {
        if (m_full && !m_markerMayTrail)
            return stop; // the rest of a cut cell: nothing to find in it
        while (i < stop) {
            const uchar c = m_p[i];
            if (c < 0x80) {
                keep(c);
                ++i;
                continue;
            }
            char32_t u;
            i += charAt(i, u);
            keep(u);
        }
        return i;
    }

    // Steps over the characters that start from i up to stop, as keepChars.
    qsizetype passChars(qsizetype i, qsizetype stop) const {
        if (!m_markerMayTrail)
            return stop;
        while (i < stop) {
            char32_t u;
            i += m_p[i] < 0x80 ? 1 : charAt(i, u);
        }
        return i;
    }

    bool markerAt(qsizetype i) const {
        return !m_marker.isEmpty() && m_n - i >= m_marker.size()
               && std::memcmp(m_p + i, m_marker.constData(), size_t(m_marker.size())) == 0;
    }

    // A quote or a removed character: charged in batches.
    bool mark() {
        if (++m_marks < kMarkBatch)
            return true;
        return chargeMarks();
    }
    bool chargeMarks() {
        const qint64 marks = m_marks;
        m_marks = 0;
        return m_cells.spend(marks * kMarkWork) || fail(m_cells.refusal());
    }

    bool endCell() {
        if (int(m_row.size()) >= kMaxColumns)
            return fail(tooWideText());
        if (++m_count > kMaxCells)
            return fail(tooLargeText());
        // An empty cell too takes its place in the row's list.
        const qint64 work = kCellWork + (m_len > 0 ? kTextWork + m_len * kCharWork : 0);
        if (!chargeMarks() || !m_cells.spend(work) || !m_cells.keepText(m_len))
            return fail(m_cells.refusal());
        m_row.append(m_len > 0 ? QString(reinterpret_cast<const QChar *>(m_text.data()), m_len) : QString());
        m_len = 0;
        m_full = false;
        return true;
    }

    bool endEntry() {
        if (qsizetype(m_table.rows.size()) >= kMaxRows)
            return fail(tooWideText());
        if (!endCell())
            return false;
        if (!m_cells.spend(kRowWork) || !m_cells.keepText(0))
            return fail(m_cells.refusal());
        const qsizetype width = m_row.size();
        m_table.addRow(std::move(m_row));
        // Rows of a file are mostly as wide as the one before: the next is
        // made that wide at once, not grown a cell at a time.
        m_row = QStringList();
        m_row.reserve(width);
        return true;
    }

    // The walk over the text from its first non-empty line. A field that
    // starts with '"' (or with "=" and '"', the form of a number kept as
    // text) is quoted: up to its closing quote it keeps every character, a
    // "," and a line break included, and '""' is one quote. Elsewhere every
    // "," ends a cell and every "=" and '"' is removed.
    //
    // The text splits into rows at CR (or CR LF) and at the marker when it
    // holds more than one line or a marker: else at LF. The probe (`probe`)
    // tells which: it walks the first line and builds nothing.
    bool walk(bool probe) {
        std::array<bool, 256> special{};
        for (const uchar c : {uchar(','), uchar('"'), uchar('='), uchar('\r')})
            special[c] = true;
        const bool byMarker = probe || m_byMarker;
        if (byMarker && !m_marker.isEmpty())
            special[uchar(m_marker[0])] = true;
        if (!byMarker)
            special['\n'] = true;
        bool quoted = false, fieldStart = true, lineOpen = true;
        qsizetype i = m_first;
        while (i < m_n) {
            m_behind.passed(i);
            const qsizetype slice = std::min(m_n, i + kSlice);
            if (quoted) {
                const void *q = std::memchr(m_p + i, '"', size_t(slice - i));
                const qsizetype end = q ? static_cast<const uchar *>(q) - m_p : slice;
                i = probe ? end : keepChars(i, end);
                if (!q)
                    continue;
                // Doubled quotes are one quote each; a single one closes.
                for (;;) {
                    if (!mark())
                        return false;
                    if (i + 1 < m_n && m_p[i + 1] == '"') {
                        if (!probe)
                            keep(U'"');
                        i += 2;
                        if (i < slice && m_p[i] == '"')
                            continue;
                    } else {
                        quoted = false;
                        ++i;
                    }
                    break;
                }
                continue;
            }
            qsizetype j = i;
            while (j < slice && !special[m_p[j]])
                ++j;
            if (j > i) {
                fieldStart = false;
                i = probe ? passChars(i, j) : keepChars(i, j);
                if (i != j || j == slice)
                    continue; // the slice's end, or a character that ends in a marker's byte
            }
            const uchar c = m_p[i];
            if (c == ',') {
                if (!probe && !endCell())
                    return false;
                fieldStart = true;
                ++i;
            } else if (c == '"' || c == '=') {
                if (!mark())
                    return false;
                if (fieldStart && (c == '"' || (i + 1 < m_n && m_p[i + 1] == '"'))) {
                    quoted = true;
                    i += c == '"' ? 1 : 2;
                } else {
                    ++i;
                }
                fieldStart = false;
            } else if (c == '\r') {
                const qsizetype next = i + ((i + 1 < m_n && m_p[i + 1] == '\n') ? 2 : 1);
                if (probe)
                    return next < m_n;
                if (byMarker) {
                    if (!endEntry())
                        return false;
                    lineOpen = next < m_n;
                }
                // Without the marker's split only the last line ends at CR: its end goes.
                i = next;
                fieldStart = true;
            } else if (c == '\n') {
                if (!endEntry())
                    return false;
                fieldStart = true;
                ++i;
            } else if (markerAt(i)) {
                if (probe)
                    return true;
                if (!endEntry())
                    return false;
                fieldStart = true;
                i += m_marker.size();
            } else {
                fieldStart = false;
                i = probe ? passChars(i, i + 1) : keepChars(i, i + 1);
            }
        }
        if (probe)
            return false;
        // A last line that ended at CR leaves no row after it.
        if (byMarker && !lineOpen)
            return true;
        return endEntry();
    }

    const uchar *m_p;
    qsizetype m_n;
    Behind m_behind;
    CellGrid m_cells; // the budget: the grid itself stays empty
    bool m_utf8 = false;
    bool m_hasMarker = false, m_byMarker = false, m_markerMayTrail = false;
    QString m_markerText;
    QByteArray m_marker; // in the file's encoding
    qsizetype m_first = 0;
    Table m_table;
    QStringList m_row;
    std::array<char16_t, kMaxCellText> m_text; // the current cell's characters
    qsizetype m_len = 0;
    bool m_full = false; // the current cell is cut
    qint64 m_marks = 0;  // quotes and removed characters not yet charged
    qint64 m_count = 0;
    QString m_why;
};

Result splitCsv(QByteArrayView bytes, const QString &marker, const uchar *mapped) {
    try {
        return std::make_unique<CsvSplitter>(bytes, marker, mapped)->run();
    } catch (const std::bad_alloc &) {
        Result r;
        r.error = bookTooLargeText();
        return r;
    }
}

} // namespace

Result parseCsv(const QByteArray &bytes, const QString &marker) { return splitCsv(bytes, marker, nullptr); }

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
    // Mapped, not copied: the bytes are read where they lie.
    if (f.size() > 0) {
        if (const uchar *mapped = f.map(0, f.size()))
            return splitCsv(QByteArrayView(mapped, f.size()), marker, mapped);
    }
    const QByteArray bytes = f.read(kMaxCsvBytes);
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("读取文件 %1 时出错").arg(path);
        return r;
    }
    return parseCsv(bytes, marker);
}

} // namespace platform::sheet
