// Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of a
// compound file. Both layers are read from the bytes in memory with every
// offset, length and sector number checked, so a damaged or hostile file is
// refused with a reason instead of being trusted.
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"

#include <QFile>
#include <cstring>
#include <optional>

namespace platform::sheet {

namespace {

// Thrown inside the reader; becomes Result::error.
struct Refusal {
    QString why;
};
[[noreturn]] void refuse(const QString &why) { throw Refusal{why}; }
[[noreturn]] void damaged() { refuse(QStringLiteral("工作簿文件已损坏，无法读取")); }

quint64 little(const QByteArray &b, qint64 at, int n) {
    if (at < 0 || at + n > b.size())
        damaged();
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}
quint16 u16(const QByteArray &b, qint64 at) { return quint16(little(b, at, 2)); }
quint32 u32(const QByteArray &b, qint64 at) { return quint32(little(b, at, 4)); }

// ------------------------------------------------------------ compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray &bytes) : m_b(bytes) {
        static const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (bytes.size() < 512 || std::memcmp(bytes.constData(), sig, 8) != 0)
            refuse(QStringLiteral("不是 Excel 97-2003 工作簿"));
        const int shift = u16(bytes, 0x1E);
        const int miniShift = u16(bytes, 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            damaged();
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_cutoff = u32(bytes, 0x38);
        m_sectors = quint32((bytes.size() - 1) / m_sector); // whole or partial sectors after the header
        readFat();
        readDirectory();
        const Entry &root = m_entries.at(0);
        if (root.type != 5)
            damaged();
        m_miniStream = chain(root.start, root.size, false);
        m_miniFat = toWords(chain(u32(bytes, 0x3C), -1, false, true));
    }

    // The named stream of the root storage (letter case ignored), if any.
    std::optional<QByteArray> stream(const QString &name) const {
        for (const Entry &e : m_entries)
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.size < m_cutoff ? chain(e.start, e.size, true) : chain(e.start, e.size, false);
        return std::nullopt;
    }

private:
    struct Entry {
        QString name;
        int type;
        quint32 start;
        qint64 size;
    };

    qint64 offsetOf(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

    static std::vector<quint32> toWords(const QByteArray &b) {
        std::vector<quint32> w(size_t(b.size() / 4));
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = u32(b, qint64(i) * 4);
        return w;
    }

    void readFat() {
        // The sector numbers of the FAT: 109 in the header, the rest in a
        // chain of DIFAT sectors.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(m_b, 0x2C);
        if (fatCount > m_sectors)
            damaged();
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_b, 0x4C + i * 4));
        quint32 difat = u32(m_b, 0x44);
        quint32 steps = 0;
        while (fatSectors.size() < fatCount) {
            if (difat >= m_sectors || ++steps > m_sectors)
                damaged();
            const qint64 at = offsetOf(difat);
            const int per = m_sector / 4 - 1;
            for (int i = 0; i < per && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(m_b, at + i * 4));
            difat = u32(m_b, at + per * 4);
        }
        m_fat.reserve(size_t(fatCount) * size_t(m_sector / 4));
        for (quint32 s : fatSectors) {
            if (s >= m_sectors)
                damaged();
            const qint64 at = offsetOf(s);
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(m_b, at + i * 4));
        }
    }

    void readDirectory() {
        const QByteArray dir = chain(u32(m_b, 0x30), -1, false);
        for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
            Entry e;
            const int nameBytes = qMin<int>(u16(dir, at + 0x40), 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                        qMax(0, nameBytes / 2 - 1));
            e.type = quint8(dir[at + 0x42]);
            e.start = u32(dir, at + 0x74);
            e.size = u32(dir, at + 0x78);
            m_entries.push_back(e);
        }
        if (m_entries.empty())
            damaged();
    }

    // The bytes of a chain from `start`: `size` bytes (all the chain holds
    // when -1). A chain that leaves the file, loops or ends early refuses.
    QByteArray chain(quint32 start, qint64 size, bool mini, bool emptyOk = false) const {
        QByteArray out;
        if (size == 0 || (emptyOk && start == kEndOfChain))
            return out;
        const std::vector<quint32> &fat = mini ? m_miniFat : m_fat;
        const int unit = mini ? m_mini : m_sector;
        const quint64 limit = mini ? quint64(m_miniStream.size() / m_mini) : m_sectors;
        if (size > 0) {
            if (quint64(size) > limit * quint64(unit))
                damaged();
            out.reserve(size);
        }
        quint32 s = start;
        quint64 steps = 0;
        while (s != kEndOfChain) {
            if (s == kFreeSect || s >= fat.size() || s >= limit || ++steps > limit)
                damaged();
            if (mini)
                out.append(m_miniStream.constData() + qint64(s) * unit, unit);
            else if (offsetOf(s) + unit <= m_b.size())
                out.append(m_b.constData() + offsetOf(s), unit);
            else
                out.append(m_b.constData() + offsetOf(s), m_b.size() - offsetOf(s)); // a short last sector
            if (size > 0 && out.size() >= size)
                break;
            s = fat[s];
        }
        if (size > 0) {
            if (out.size() < size)
                damaged();
            out.truncate(size);
        }
        return out;
    }

    const QByteArray &m_b;
    int m_sector = 512;
    int m_mini = 64;
    quint32 m_cutoff = 4096;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

// ------------------------------------------------------------ BIFF8 records

enum : quint16 {
    rFormula = 0x0006, rEof = 0x000A, rDateMode = 0x0022, rContinue = 0x003C, rBoundSheet = 0x0085,
    rMulRk = 0x00BD, rRString = 0x00D6, rXf = 0x00E0, rMergeCells = 0x00E5, rSst = 0x00FC,
    rLabelSst = 0x00FD, rNumber = 0x0203, rLabel = 0x0204, rBoolErr = 0x0205, rString = 0x0207,
    rRk = 0x027E, rFormat = 0x041E, rBof = 0x0809,
};

struct Record {
    quint16 type;
    QByteArray data;            // the record's own bytes
    std::vector<qint64> breaks; // where CONTINUE records joined data (offsets into data)
};

// Walks the records of the stream from an offset, joining CONTINUE records
// onto the record they continue.
//
// Every record read is charged to the workbook's budget, its header and its
// bytes; an empty CONTINUE record adds no break (it starts no part of its
// own), so thousands of them cost their bytes and nothing kept.
class Records {
public:
    Records(const QByteArray &s, qint64 at, CellGrid &cells) : m_s(s), m_at(at), m_cells(cells) {}

    bool next(Record &r) {
        if (m_at + 4 > m_s.size())
            return false;
        r.type = u16(m_s, m_at);
        r.data = body();
        r.breaks.clear();
        while (m_at + 4 <= m_s.size() && u16(m_s, m_at) == rContinue) {
            const QByteArray more = body();
            if (more.isEmpty())
                continue;
            r.breaks.push_back(r.data.size());
            r.data += more;
        }
        return true;
    }

private:
    QByteArray body() {
        const quint16 len = u16(m_s, m_at + 2);
        if (m_at + 4 + len > m_s.size())
            damaged();
        if (!m_cells.spend(kRecordWork + (4 + len) * CellGrid::kByteWork))
            refuse(m_cells.refusal());
        QByteArray b = m_s.mid(m_at + 4, len);
        m_at += 4 + len;
        return b;
    }
    // A record costs more than its bytes (measured on runs of empty
    // CONTINUE records).
    static constexpr qint64 kRecordWork = 16;
    const QByteArray &m_s;
    qint64 m_at;
    CellGrid &m_cells;
};

// Reads unicode strings from a record whose CONTINUE parts may split the
// characters: each part that continues characters starts with a new option
// byte saying whether the rest is one or two bytes a character.
class StringReader {
public:
    explicit StringReader(const Record &r, qint64 at = 0) : m_r(r), m_at(at) {}
    qint64 pos() const { return m_at; }
    void skip(qint64 n) {
        if (n < 0 || m_at + n > m_r.data.size())
            damaged();
        m_at += n;
    }
    quint8 byte() {
        if (m_at >= m_r.data.size())
            damaged();
        return quint8(m_r.data[m_at++]);
    }
    quint16 word() {
        const quint16 v = u16(m_r.data, m_at);
        m_at += 2;
        return v;
    }
    quint32 dword() {
        const quint32 v = u32(m_r.data, m_at);
        m_at += 4;
        return v;
    }

    // A string whose character count is 16-bit (else 8-bit).
    QString string(bool longCount = true) {
        const int count = longCount ? word() : byte();
        const quint8 flags = byte();
        bool wide = flags & 0x01;
        const int runs = (flags & 0x08) ? word() : 0;
        const qint64 ext = (flags & 0x04) ? dword() : 0;
        QString out;
        out.reserve(count);
        while (out.size() < count) {
            const qint64 end = nextBreak();
            if (m_at == end) {
                if (end >= m_r.data.size())
                    damaged();
                wide = byte() & 0x01; // a new part: its own option byte
                continue;
            }
            if (wide) {
                if (m_at + 2 > end)
                    damaged();
                out += QChar(u16(m_r.data, m_at));
                m_at += 2;
            } else {
                out += QChar(quint8(m_r.data[m_at++]));
            }
        }
        skip(qint64(runs) * 4);
        skip(ext);
        return out;
    }

private:
    // The end of the part holding m_at; a part that starts right at m_at
    // ends there, so its option byte is read first. m_at only moves forward,
    // so the search goes on from where it stopped: a string of many parts
    // (or a record of thousands of empty CONTINUE parts) is read in one pass.
    qint64 nextBreak() {
        const std::vector<qint64> &breaks = m_r.breaks;
        while (m_break < breaks.size() && breaks[m_break] < m_at)
            ++m_break;
        return m_break < breaks.size() ? breaks[m_break] : m_r.data.size();
    }
    const Record &m_r;
    qint64 m_at;
    size_t m_break = 0;
};

double rkValue(quint32 rk) {
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

double ieee(const QByteArray &b, qint64 at) {
    const quint64 bits = little(b, at, 8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

QString boolText(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

struct Sheet {
    QString name;
    quint32 offset;
    quint8 kind; // 0 worksheet
};

struct Globals {
    QStringList strings;
    NumberFormats formats;
    std::vector<Sheet> sheets;
};

void expectBiff8Bof(const Record &r) {
    if (r.type != rBof || r.data.size() < 4 || u16(r.data, 0) != 0x0600)
        refuse(QStringLiteral("不是 Excel 97-2003 (BIFF8) 工作簿"));
}

Globals readGlobals(const QByteArray &s, CellGrid &cells) {
    Globals g;
    Records records(s, 0, cells);
    Record r;
    if (!records.next(r))
        damaged();
    expectBiff8Bof(r);
    while (records.next(r) && r.type != rEof) {
        switch (r.type) {
        case rSst: {
            StringReader in(r);
            in.skip(4);
            const quint32 unique = in.dword();
            // Each string takes at least three bytes: a count beyond the
            // record is a lie, not an allocation to make.
            if (unique > quint32(r.data.size()))
                damaged();
            g.strings.reserve(qsizetype(unique));
            // Cut and counted here, once: cells share the table's texts.
            for (quint32 i = 0; i < unique; ++i) {
                g.strings << cellText(in.string());
                if (!cells.keepText(g.strings.constLast().size()))
                    refuse(cells.refusal());
            }
            break;
        }
        case rFormat: {
            StringReader in(r);
            const int id = in.word();
            if (!g.formats.setCode(id, in.string()))
                refuse(bookTooLargeText());
            break;
        }
        case rXf:
            if (!g.formats.addXf(u16(r.data, 2)))
                refuse(bookTooLargeText());
            break;
        case rDateMode:
            g.formats.date1904 = u16(r.data, 0) == 1;
            break;
        case rBoundSheet: {
            StringReader in(r);
            Sheet sh;
            sh.offset = in.dword();
            in.byte(); // visibility
            sh.kind = in.byte();
            sh.name = in.string(false);
            if (g.sheets.size() >= size_t(kMaxSheets))
                refuse(bookTooLargeText());
            g.sheets.push_back(sh);
            break;
        }
        default:
            break;
        }
    }
    return g;
}

void readCells(const QByteArray &s, const Globals &g, const Sheet &sheet, CellGrid &cells) {
    Records records(s, sheet.offset, cells);
    Record r;
    if (!records.next(r))
        damaged();
    expectBiff8Bof(r);
    auto put = [&cells](int row, int col, const QString &text) {
        if (!cells.put(row, col, text))
            refuse(cells.refusal());
    };
    auto number = [&cells, &g](double v, int xf) {
        if (!cells.spend(CellGrid::kValueWork))
            refuse(cells.refusal());
        return g.formats.numberText(v, xf);
    };
    int pendingRow = -1, pendingCol = -1; // a formula whose text follows
    while (records.next(r) && r.type != rEof) {
        const QByteArray &d = r.data;
        switch (r.type) {
        case rLabelSst: {
            const quint32 i = u32(d, 6);
            const QString text = i < quint32(g.strings.size()) ? g.strings[qsizetype(i)] : QString();
            if (!cells.putShared(u16(d, 0), u16(d, 2), text))
                refuse(cells.refusal());
            break;
        }
        case rLabel:
        case rRString: {
            StringReader in(r, 6);
            put(u16(d, 0), u16(d, 2), in.string());
            break;
        }
        case rNumber:
            put(u16(d, 0), u16(d, 2), number(ieee(d, 6), u16(d, 4)));
            break;
        case rRk:
            put(u16(d, 0), u16(d, 2), number(rkValue(u32(d, 6)), u16(d, 4)));
            break;
        case rMulRk: {
            const int row = u16(d, 0), first = u16(d, 2);
            const int n = (int(d.size()) - 6) / 6;
            for (int i = 0; i < n; ++i)
                put(row, first + i, number(rkValue(u32(d, 4 + i * 6 + 2)), u16(d, 4 + i * 6)));
            break;
        }
        case rBoolErr: {
            if (d.size() < 8)
                damaged();
            const quint8 v = quint8(d[6]);
            put(u16(d, 0), u16(d, 2), d[7] ? errorText(v) : boolText(v));
            break;
        }
        case rFormula: {
            const int row = u16(d, 0), col = u16(d, 2);
            pendingRow = -1;
            if (u16(d, 12) != 0xFFFF) {
                put(row, col, number(ieee(d, 6), u16(d, 4)));
                break;
            }
            switch (quint8(d[6])) {
            case 0: pendingRow = row, pendingCol = col; break;
            case 1: put(row, col, boolText(d[8])); break;
            case 2: put(row, col, errorText(quint8(d[8]))); break;
            default: break; // an empty text
            }
            break;
        }
        case rString:
            if (pendingRow >= 0) {
                StringReader in(r);
                put(pendingRow, pendingCol, in.string());
                pendingRow = -1;
            }
            break;
        case rMergeCells: {
            const int n = u16(d, 0);
            for (int i = 0; i < n; ++i) {
                const qint64 at = 2 + qint64(i) * 8;
                const int r0 = u16(d, at), r1 = u16(d, at + 2), c0 = u16(d, at + 4), c1 = u16(d, at + 6);
                if (!cells.merge(r0, r1, c0, c1))
                    refuse(cells.refusal());
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

Result readXlsBytes(const QByteArray &bytes, Layout layout) {
    Result res;
    try {
        const CompoundFile cf(bytes);
        const std::optional<QByteArray> book = cf.stream(QStringLiteral("Workbook"));
        if (!book)
            refuse(QStringLiteral("不是 Excel 97-2003 工作簿（没有 Workbook 流）"));
        CellGrid cells(kMaxColumnsXls, kMaxRowsXls);
        const Globals g = readGlobals(*book, cells);
        const Sheet *chosen = nullptr;
        for (const Sheet &sh : g.sheets) {
            if (sh.kind != 0)
                continue;
            if (layout == Layout::FirstSheet
                || sh.name.compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) == 0) {
                chosen = &sh;
                break;
            }
        }
        if (!chosen)
            refuse(layout == Layout::FirstSheet ? QStringLiteral("工作簿中没有工作表")
                                                : QStringLiteral("找不到工作表 Sheet1"));
        readCells(*book, g, *chosen, cells);
        return cells.toTable(layout);
    } catch (const Refusal &r) {
        res.error = r.why;
    } catch (const std::bad_alloc &) {
        res.error = bookTooLargeText();
    }
    return res;
}

Result readXls(const QString &path, Layout layout) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = QStringLiteral("无法打开文件 %1").arg(path);
        return r;
    }
    if (f.size() > kMaxFileBytes) {
        Result r;
        r.error = bookTooLargeText();
        return r;
    }
    return readXlsBytes(f.read(kMaxFileBytes), layout);
}

} // namespace platform::sheet
