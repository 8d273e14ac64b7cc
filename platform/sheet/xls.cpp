// Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of a
// compound file. Both layers are read from the file's bytes in memory, where
// they lie: a stream is the list of its sectors, a record's data is read
// through a cursor that goes on into its CONTINUE records, so nothing is
// copied but the values kept. Every offset, length and sector number is
// checked, so a damaged or hostile file is refused with a reason instead of
// being trusted.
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

quint64 little(const char *p, int n) {
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}
quint64 little(const QByteArray &b, qint64 at, int n) {
    if (at < 0 || at + n > b.size())
        damaged();
    return little(b.constData() + at, n);
}
quint16 u16(const QByteArray &b, qint64 at) { return quint16(little(b, at, 2)); }
quint32 u32(const QByteArray &b, qint64 at) { return quint32(little(b, at, 4)); }

// ------------------------------------------------------------ compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;

// A stream of the compound file where it lies in the file's bytes: where
// each of its sectors (or mini sectors) starts. A stream held in the mini
// stream is mapped through it, as no mini sector straddles a sector.
class Stream {
public:
    Stream() = default;
    Stream(const QByteArray &file, std::vector<qint64> starts, int unit, qint64 size)
        : m_file(&file), m_starts(std::move(starts)), m_unit(unit), m_size(size) {}

    qint64 size() const { return m_size; }
    // Where byte `at` of the stream lies in the file.
    qint64 fileOffset(qint64 at) const { return m_starts[size_t(at / m_unit)] + at % m_unit; }
    // Copies n bytes from `at`; damaged beyond the stream's end.
    void read(qint64 at, char *out, qint64 n) const {
        if (at < 0 || n < 0 || at + n > m_size)
            damaged();
        while (n > 0) {
            const qint64 inUnit = m_unit - at % m_unit;
            const qint64 take = qMin(n, inUnit);
            std::memcpy(out, m_file->constData() + fileOffset(at), size_t(take));
            out += take;
            at += take;
            n -= take;
        }
    }
    quint64 little(qint64 at, int n) const {
        char b[8];
        read(at, b, n);
        return sheet::little(b, n);
    }
    quint16 u16(qint64 at) const { return quint16(little(at, 2)); }
    quint32 u32(qint64 at) const { return quint32(little(at, 4)); }

private:
    const QByteArray *m_file = nullptr;
    std::vector<qint64> m_starts;
    int m_unit = 512;
    qint64 m_size = 0;
};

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
        m_cutoff = u32(bytes, 0x38);
        m_sectors = quint32((bytes.size() - 1) / m_sector); // whole or partial sectors after the header
        readFat();
        m_directory = chain(u32(m_b, 0x30), -1);
        if (m_directory.size() < 128 || m_directory.little(0x42, 1) != 5)
            damaged();
        m_miniStream = chain(m_directory.u32(0x74), m_directory.u32(0x78));
        m_miniFat = chain(u32(bytes, 0x3C), -1);
    }

    // The named stream of the root storage (letter case ignored), if any:
    // the first entry of that name.
    std::optional<Stream> stream(const QString &name) const {
        for (qint64 at = 0; at + 128 <= m_directory.size(); at += 128) {
            if (m_directory.little(at + 0x42, 1) != 2)
                continue;
            char16_t chars[32];
            const int nameBytes = qMin<int>(m_directory.u16(at + 0x40), 64);
            const int length = qMax(0, nameBytes / 2 - 1);
            for (int i = 0; i < length; ++i)
                chars[i] = m_directory.u16(at + 2 * i);
            if (QStringView(chars, length).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = m_directory.u32(at + 0x74);
            const qint64 size = m_directory.u32(at + 0x78);
            return size < m_cutoff ? miniChain(start, size) : chain(start, size);
        }
        return std::nullopt;
    }

private:
    qint64 offsetOf(quint32 sector) const { return (qint64(sector) + 1) * m_sector; }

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
        // Entries for sectors past the file's end are never followed: only
        // as many are kept as the file has sectors.
        m_fat.reserve(qMin<size_t>(size_t(fatCount) * size_t(m_sector / 4), m_sectors));
        for (quint32 s : fatSectors) {
            if (s >= m_sectors)
                damaged();
            const qint64 at = offsetOf(s);
            for (int i = 0; i < m_sector / 4 && m_fat.size() < m_sectors; ++i)
                m_fat.push_back(u32(m_b, at + i * 4));
        }
    }

    // The stream of a chain of sectors from `start`: `size` bytes (all the
    // chain holds when -1). A chain that leaves the file, loops or ends
    // early refuses.
    Stream chain(quint32 start, qint64 size) const {
        std::vector<qint64> starts;
        if (size == 0 || (size < 0 && start == kEndOfChain))
            return Stream(m_b, {}, m_sector, 0);
        if (size > 0 && quint64(size) > quint64(m_sectors) * quint64(m_sector))
            damaged();
        qint64 held = 0; // the bytes the sectors so far hold in the file
        quint32 s = start;
        while (s != kEndOfChain && (size < 0 || held < size)) {
            if (s == kFreeSect || s >= m_fat.size() || starts.size() >= m_sectors)
                damaged();
            // A short last sector ends the file: only the last of a stream may be one.
            if (held % m_sector != 0)
                damaged();
            starts.push_back(offsetOf(s));
            held += qMin<qint64>(m_sector, m_b.size() - offsetOf(s));
            s = m_fat[s];
        }
        if (size > 0 && held < size)
            damaged();
        return Stream(m_b, std::move(starts), m_sector, size < 0 ? held : size);
    }

    // A stream shorter than the cutoff: a chain of 64-byte mini sectors of
    // the mini stream, through the mini FAT.
    Stream miniChain(quint32 start, qint64 size) const {
        std::vector<qint64> starts;
        const quint64 limit = quint64(m_miniStream.size() / kMini);
        if (quint64(size) > limit * kMini)
            damaged();
        quint32 s = start;
        for (qint64 held = 0; held < size; held += kMini) {
            if (s >= limit || qint64(s) * 4 + 4 > m_miniFat.size() || starts.size() >= limit)
                damaged();
            starts.push_back(m_miniStream.fileOffset(qint64(s) * kMini));
            s = m_miniFat.u32(qint64(s) * 4);
        }
        return Stream(m_b, std::move(starts), kMini, size);
    }

    static constexpr int kMini = 64;
    const QByteArray &m_b;
    int m_sector = 512;
    quint32 m_cutoff = 4096;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
    Stream m_directory, m_miniStream, m_miniFat;
};

// ------------------------------------------------------------ BIFF8 records

enum : quint16 {
    rFormula = 0x0006, rEof = 0x000A, rDateMode = 0x0022, rContinue = 0x003C, rBoundSheet = 0x0085,
    rMulRk = 0x00BD, rRString = 0x00D6, rXf = 0x00E0, rMergeCells = 0x00E5, rSst = 0x00FC,
    rLabelSst = 0x00FD, rNumber = 0x0203, rLabel = 0x0204, rBoolErr = 0x0205, rString = 0x0207,
    rRk = 0x027E, rFormat = 0x041E, rBof = 0x0809,
};

// Where a record lies: its type, the offset of its header in the stream, and
// the size of its data with that of the CONTINUE records after it.
struct Record {
    quint16 type = 0;
    qint64 at = 0;
    qint64 size = 0;
};

// Walks the records of the stream from an offset, a record with the
// CONTINUE records that follow it.
//
// Every record is charged to the workbook's budget as it is passed, its
// header and its bytes; nothing of it is kept, so thousands of CONTINUE
// records, empty or not, cost their bytes and their headers.
class Records {
public:
    Records(const Stream &s, qint64 at, CellGrid &cells) : m_s(s), m_at(at), m_cells(cells) {}

    bool next(Record &r) {
        if (m_at + 4 > m_s.size())
            return false;
        r.type = m_s.u16(m_at);
        r.at = m_at;
        r.size = pass();
        while (m_at + 4 <= m_s.size() && m_s.u16(m_at) == rContinue)
            r.size += pass();
        return true;
    }

private:
    // Passes one record: the length of its data.
    qint64 pass() {
        const quint16 len = m_s.u16(m_at + 2);
        if (m_at + 4 + len > m_s.size())
            damaged();
        if (!m_cells.spend(CellGrid::kRecordWork + (4 + len) * CellGrid::kByteWork))
            refuse(m_cells.refusal());
        m_at += 4 + len;
        return len;
    }
    const Stream &m_s;
    qint64 m_at;
    CellGrid &m_cells;
};

// The data of one record read in order, from the record itself on into the
// CONTINUE records after it, as one run of bytes; a reader of a string asks
// where a CONTINUE record's part starts, since a string's characters start
// each part anew with an option byte.
class Body {
public:
    Body(const Stream &s, const Record &r) : m_s(s), m_size(r.size) {
        m_partAt = r.at + 4;
        m_partEnd = m_partAt + m_s.u16(r.at + 2);
    }
    qint64 size() const { return m_size; }
    qint64 pos() const { return m_pos; }
    // Whether the next byte starts a part of a CONTINUE record.
    bool atBreak() const { return m_at() == m_partEnd && m_pos < m_size; }
    // The bytes from here to the end of the part holding them.
    qint64 leftInPart() {
        enterPart();
        return m_partEnd - m_at();
    }
    // Copies n bytes on, across parts.
    void read(char *out, qint64 n) {
        if (n < 0 || m_pos + n > m_size)
            damaged();
        while (n > 0) {
            const qint64 take = qMin(n, leftInPart());
            m_s.read(m_at(), out, take);
            out += take;
            m_pos += take;
            m_done += take;
            n -= take;
        }
    }
    void skip(qint64 n) {
        if (n < 0 || m_pos + n > m_size)
            damaged();
        while (n > 0) {
            const qint64 take = qMin(n, leftInPart());
            m_pos += take;
            m_done += take;
            n -= take;
        }
    }
    quint64 little(int n) {
        char b[8];
        read(b, n);
        return sheet::little(b, n);
    }
    quint8 byte() { return quint8(little(1)); }
    quint16 word() { return quint16(little(2)); }
    quint32 dword() { return quint32(little(4)); }
    // The first bytes of the data from here (fewer when the record ends
    // sooner), for records of fixed fields.
    struct Fields {
        char bytes[16] = {};
        qint64 size = 0;
        quint64 at(qint64 offset, int n) const {
            if (offset < 0 || offset + n > size)
                damaged();
            return sheet::little(bytes + offset, n);
        }
        quint8 u8(qint64 o) const { return quint8(at(o, 1)); }
        quint16 u16(qint64 o) const { return quint16(at(o, 2)); }
        quint32 u32(qint64 o) const { return quint32(at(o, 4)); }
        double ieee(qint64 o) const {
            const quint64 bits = at(o, 8);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
    };
    Fields fields(int n) {
        Fields f;
        f.size = qMin<qint64>(qMin(n, int(sizeof f.bytes)), m_size - m_pos);
        read(f.bytes, f.size);
        return f;
    }

private:
    qint64 m_at() const { return m_partAt + m_done; }
    // At the end of a part with data to come: on to the next CONTINUE
    // record that holds any (empty ones start no part).
    void enterPart() {
        while (m_at() == m_partEnd && m_pos < m_size) {
            m_partAt = m_partEnd + 4;
            m_partEnd = m_partAt + m_s.u16(m_partEnd + 2);
            m_done = 0;
        }
    }
    const Stream &m_s;
    qint64 m_size;
    qint64 m_pos = 0;            // in the record's data
    qint64 m_partAt, m_partEnd;  // the current part in the stream
    qint64 m_done = 0;           // read of the current part
};

// Reads unicode strings from a record whose CONTINUE parts may split the
// characters: each part that continues characters starts with a new option
// byte saying whether the rest is one or two bytes a character.
class StringReader {
public:
    explicit StringReader(Body &b) : m_b(b) {}

    // A string whose character count is 16-bit (else 8-bit).
    QString string(bool longCount = true) {
        const int count = longCount ? m_b.word() : m_b.byte();
        const quint8 flags = m_b.byte();
        bool wide = flags & 0x01;
        const int runs = (flags & 0x08) ? m_b.word() : 0;
        const qint64 ext = (flags & 0x04) ? m_b.dword() : 0;
        QString out(count, Qt::Uninitialized);
        char16_t *dst = reinterpret_cast<char16_t *>(out.data());
        for (int done = 0; done < count;) {
            if (m_b.atBreak()) {
                wide = m_b.byte() & 0x01; // a new part: its own option byte
                continue;
            }
            // The characters of this part, at once.
            const qint64 inPart = m_b.leftInPart();
            const int take = int(qMin<qint64>(count - done, wide ? inPart / 2 : inPart));
            if (take == 0)
                damaged(); // a character split between parts, or the record's end
            m_scratch.resize(size_t(take) * (wide ? 2 : 1));
            m_b.read(m_scratch.data(), qint64(m_scratch.size()));
            const char *p = m_scratch.data();
            for (int i = 0; i < take; ++i)
                *dst++ = wide ? char16_t(sheet::little(p + 2 * i, 2)) : char16_t(quint8(p[i]));
            done += take;
        }
        m_b.skip(qint64(runs) * 4);
        m_b.skip(ext);
        return out;
    }

private:
    Body &m_b;
    std::vector<char> m_scratch;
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

void expectBiff8Bof(const Stream &s, const Record &r) {
    Body b(s, r);
    if (r.type != rBof || r.size < 4 || b.word() != 0x0600)
        refuse(QStringLiteral("不是 Excel 97-2003 (BIFF8) 工作簿"));
}

Globals readGlobals(const Stream &s, CellGrid &cells) {
    Globals g;
    Records records(s, 0, cells);
    Record r;
    if (!records.next(r))
        damaged();
    expectBiff8Bof(s, r);
    while (records.next(r) && r.type != rEof) {
        Body b(s, r);
        switch (r.type) {
        case rSst: {
            StringReader in(b);
            b.skip(4);
            const quint32 unique = b.dword();
            // Each string takes at least three bytes: a count beyond the
            // record is a lie, not an allocation to make; nor is one beyond
            // what the budget lets the table keep.
            if (unique > quint32(r.size))
                damaged();
            g.strings.reserve(qsizetype(qMin<qint64>(unique, CellGrid::kMaxKept / CellGrid::kTextBytes + 1)));
            // Cut and counted here, once: cells share the table's texts.
            for (quint32 i = 0; i < unique; ++i) {
                g.strings << cellText(in.string());
                if (!cells.spend(CellGrid::kStringWork) || !cells.keepText(g.strings.constLast().size()))
                    refuse(cells.refusal());
            }
            break;
        }
        case rFormat: {
            StringReader in(b);
            const int id = b.word();
            if (!g.formats.setCode(id, in.string()))
                refuse(bookTooLargeText());
            break;
        }
        case rXf:
            if (!g.formats.addXf(b.fields(4).u16(2)))
                refuse(bookTooLargeText());
            break;
        case rDateMode:
            g.formats.date1904 = b.fields(2).u16(0) == 1;
            break;
        case rBoundSheet: {
            StringReader in(b);
            Sheet sh;
            sh.offset = b.dword();
            b.byte(); // visibility
            sh.kind = b.byte();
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

void readCells(const Stream &s, const Globals &g, const Sheet &sheet, CellGrid &cells) {
    Records records(s, sheet.offset, cells);
    Record r;
    if (!records.next(r))
        damaged();
    expectBiff8Bof(s, r);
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
        Body b(s, r);
        switch (r.type) {
        case rLabelSst: {
            const Body::Fields d = b.fields(10);
            const quint32 i = d.u32(6);
            const QString text = i < quint32(g.strings.size()) ? g.strings[qsizetype(i)] : QString();
            if (!cells.putShared(d.u16(0), d.u16(2), text))
                refuse(cells.refusal());
            break;
        }
        case rLabel:
        case rRString: {
            const Body::Fields d = b.fields(6);
            StringReader in(b);
            put(d.u16(0), d.u16(2), in.string());
            break;
        }
        case rNumber: {
            const Body::Fields d = b.fields(14);
            put(d.u16(0), d.u16(2), number(d.ieee(6), d.u16(4)));
            break;
        }
        case rRk: {
            const Body::Fields d = b.fields(10);
            put(d.u16(0), d.u16(2), number(rkValue(d.u32(6)), d.u16(4)));
            break;
        }
        case rMulRk: {
            const int row = b.word(), first = b.word();
            const int n = int((r.size - 6) / 6);
            for (int i = 0; i < n; ++i) {
                const int xf = b.word();
                put(row, first + i, number(rkValue(b.dword()), xf));
            }
            break;
        }
        case rBoolErr: {
            const Body::Fields d = b.fields(8);
            if (d.size < 8)
                damaged();
            const quint8 v = d.u8(6);
            put(d.u16(0), d.u16(2), d.u8(7) ? errorText(v) : boolText(v));
            break;
        }
        case rFormula: {
            const Body::Fields d = b.fields(14);
            const int row = d.u16(0), col = d.u16(2);
            pendingRow = -1;
            if (d.u16(12) != 0xFFFF) {
                put(row, col, number(d.ieee(6), d.u16(4)));
                break;
            }
            switch (d.u8(6)) {
            case 0: pendingRow = row, pendingCol = col; break;
            case 1: put(row, col, boolText(d.u8(8))); break;
            case 2: put(row, col, errorText(d.u8(8))); break;
            default: break; // an empty text
            }
            break;
        }
        case rString:
            if (pendingRow >= 0) {
                StringReader in(b);
                put(pendingRow, pendingCol, in.string());
                pendingRow = -1;
            }
            break;
        case rMergeCells: {
            const int n = b.word();
            for (int i = 0; i < n; ++i) {
                const int r0 = b.word(), r1 = b.word(), c0 = b.word(), c1 = b.word();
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
    CellGrid cells(kMaxColumnsXls, kMaxRowsXls);
    try {
        // The file is held whole while it is read.
        if (!cells.hold(bytes.size()))
            refuse(cells.refusal());
        const CompoundFile cf(bytes);
        const std::optional<Stream> book = cf.stream(QStringLiteral("Workbook"));
        if (!book)
            refuse(QStringLiteral("不是 Excel 97-2003 工作簿（没有 Workbook 流）"));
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
    res.work = cells.work();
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
