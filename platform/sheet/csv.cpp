#include "platform/sheet/reader.h"

#include "platform/codepage.h"
#include "platform/sheet/values.h"

#include <QFile>
#include <cstring>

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

// Walks the file's bytes once, splitting them where the text splits: the
// separators (CR, LF, ",", "=", '"' and the marker's characters) are all
// ASCII, and in GBK only "@" can be the second byte of a character, so a
// walk that steps over each two-byte character finds them without
// decoding the text. Only the kept part of each cell is decoded, so the
// file costs its bytes, a cell at most 32,767 characters, and nothing else.
class CsvSplitter {
public:
    CsvSplitter(QByteArrayView bytes, const QString &marker) : m_b(bytes), m_cells(kMaxColumns, kMaxRows) {
        m_hasMarker = !marker.isEmpty();
        // A marker GBK cannot write (U+FFFF) joins lines but is never found.
        m_marker = m_hasMarker ? gbk::encode(marker) : QByteArray();
        if (m_hasMarker && gbk::decode(m_marker) != marker)
            m_marker.clear();
    }

    Result run() {
        Result r;
        if (!m_cells.spend(m_b.size() * CellGrid::kByteWork))
            return refused(m_cells.refusal());
        m_byMarker = m_hasMarker && markerMode();
        // A file of more lines than a sheet's rows is refused before its
        // rows are built.
        if (m_byMarker && laterLines() >= kMaxRows)
            return refused(tooWideText());
        if (!split())
            return refused(m_why);
        r.ok = true;
        r.table = std::move(m_table);
        return r;
    }

private:
    Result refused(const QString &why) {
        Result r;
        r.error = why;
        return r;
    }

    // Where the first non-empty line starts: leading lines end at CR or CR LF.
    qsizetype firstLine() const {
        qsizetype i = 0;
        while (i < m_b.size() && m_b[i] == '\r')
            i += (i + 1 < m_b.size() && m_b[i + 1] == '\n') ? 2 : 1;
        return i;
    }

    // The bytes of the character starting at i (1, 2 or 4).
    qsizetype charBytes(qsizetype i) const {
        const uchar c = uchar(m_b[i]);
        if (c < 0x81 || c > 0xFE || i + 1 >= m_b.size())
            return 1;
        const uchar c2 = uchar(m_b[i + 1]);
        if (c2 >= 0x30 && c2 <= 0x39)
            return i + 3 < m_b.size() && uchar(m_b[i + 2]) >= 0x81 && uchar(m_b[i + 3]) >= 0x30 && uchar(m_b[i + 3]) <= 0x39 ? 4 : 1;
        return c2 >= 0x40 && c2 != 0x7F && c2 != 0xFF ? 2 : 1;
    }

    bool markerAt(qsizetype i) const {
        return !m_marker.isEmpty() && QByteArrayView(m_b).sliced(i).startsWith(m_marker);
    }

    // The lines are joined behind the marker and split at it again when the
    // text then holds it: when a second line follows the first non-empty
    // one, or the first holds the marker. Else the text splits at LF.
    bool markerMode() const {
        for (qsizetype i = firstLine(); i < m_b.size(); i += charBytes(i)) {
            if (m_b[i] == '\r') {
                i += (i + 1 < m_b.size() && m_b[i + 1] == '\n') ? 2 : 1;
                return i < m_b.size();
            }
            if (markerAt(i))
                return true;
        }
        return false;
    }

    // Lines after the first non-empty one.
    qint64 laterLines() const {
        qint64 n = 0;
        const char *p = m_b.data() + firstLine(), *end = m_b.data() + m_b.size();
        while (const void *cr = std::memchr(p, '\r', size_t(end - p))) {
            p = static_cast<const char *>(cr) + 1;
            if (p < end && *p == '\n')
                ++p;
            if (p < end)
                ++n;
            else
                break;
        }
        return n;
    }

    bool fail(const QString &why) {
        m_why = why;
        return false;
    }

    bool endCell(qsizetype end) {
        if (int(m_row.size()) >= kMaxColumns)
            return fail(tooWideText());
        if (++m_count > kMaxCells)
            return fail(tooLargeText());
        QString text;
        if (!m_cells.spend(CellGrid::kCellWork))
            return fail(m_cells.refusal());
        if (!m_cell.isEmpty() || end > m_start) {
            dropByte(end);
            // 32,767 characters take at most twice as many bytes.
            text = cellText(gbk::decode(m_cell.size() > 2 * kMaxCellText ? m_cell.left(2 * kMaxCellText) : m_cell));
            if (!m_cells.keepText(text.size()))
                return fail(m_cells.refusal());
            m_cell.clear();
        }
        m_row.append(std::move(text));
        return true;
    }

    bool endEntry(qsizetype end) {
        if (!endCell(end))
            return false;
        if (qsizetype(m_table.rows.size()) >= kMaxRows)
            return fail(tooWideText());
        if (!m_cells.spend(CellGrid::kCellWork) || !m_cells.keepText(0))
            return fail(m_cells.refusal());
        m_table.addRow(std::move(m_row));
        m_row = QStringList();
        return true;
    }

    // The cell so far runs from m_start; "=" and '"' are dropped from it.
    void dropByte(qsizetype i) {
        const qsizetype room = std::max<qsizetype>(0, 2 * kMaxCellText - m_cell.size());
        m_cell.append(m_b.sliced(m_start, std::min(room, i - m_start)));
        m_start = i + 1;
    }

    bool split() {
        qsizetype i = firstLine();
        m_start = i;
        if (i == m_b.size())
            return endEntry(i); // nothing but empty lines: one empty row
        qsizetype lines = 0;
        bool lineOpen = true; // bytes since the last line end belong to a line
        while (i < m_b.size()) {
            const char c = m_b[i];
            if (c == '\r') {
                const qsizetype next = i + ((i + 1 < m_b.size() && m_b[i + 1] == '\n') ? 2 : 1);
                if (m_byMarker) {
                    if (!endEntry(i))
                        return false;
                    lineOpen = false;
                    if (next < m_b.size() && ++lines >= kMaxRows)
                        return fail(tooWideText());
                } else {
                    dropByte(i); // lines joined with an empty marker
                    if (next == i + 2)
                        dropByte(i + 1);
                }
                i = next;
                m_start = m_byMarker ? i : m_start;
                if (m_byMarker && i < m_b.size())
                    lineOpen = true;
                continue;
            }
            if (m_byMarker ? markerAt(i) : c == '\n') {
                if (!endEntry(i))
                    return false;
                i += m_byMarker ? m_marker.size() : 1;
                m_start = i;
                continue;
            }
            if (c == ',') {
                if (!endCell(i))
                    return false;
                m_start = i + 1;
            } else if (c == '=' || c == '"') {
                dropByte(i);
            } else if (i - m_start > 2 * kMaxCellText) {
                // The rest of a long cell is cut: keep what counts, skip on.
                dropByte(i);
                m_start = i;
            }
            i += charBytes(i);
        }
        return !lineOpen || endEntry(m_b.size());
    }

    QByteArrayView m_b;
    CellGrid m_cells; // the budget: the grid itself stays empty
    bool m_hasMarker = false, m_byMarker = false;
    QByteArray m_marker;
    Table m_table;
    QStringList m_row;
    QByteArray m_cell; // bytes of the current cell kept so far
    qsizetype m_start = 0;
    qint64 m_count = 0;
    QString m_why;
};

} // namespace

Result parseCsv(const QByteArray &bytes, const QString &marker) {
    try {
        return CsvSplitter(bytes, marker).run();
    } catch (const std::bad_alloc &) {
        Result r;
        r.error = bookTooLargeText();
        return r;
    }
}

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
    // Mapped, not copied: the bytes are read once, where they lie.
    if (f.size() > 0) {
        if (const uchar *mapped = f.map(0, f.size())) {
            try {
                return CsvSplitter(QByteArrayView(mapped, f.size()), marker).run();
            } catch (const std::bad_alloc &) {
                r.error = bookTooLargeText();
                return r;
            }
        }
    }
    const QByteArray bytes = f.read(kMaxCsvBytes);
    if (f.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("读取文件 %1 时出错").arg(path);
        return r;
    }
    return parseCsv(bytes, marker);
}

} // namespace platform::sheet
