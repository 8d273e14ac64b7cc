#pragma once
// A minimal writer of Excel 97-2003 files for reader tests that need records
// no spreadsheet program writes on request: formula results, huge sheets,
// damaged sector chains. One worksheet "Sheet1" in a compound file whose
// Workbook stream lies in ordinary 512-byte sectors (of any size up to the
// readers' cap).
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace testenv::biff {

inline void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void put32(QByteArray &b, quint32 v) { put16(b, quint16(v)); put16(b, quint16(v >> 16)); }
inline void putDouble(QByteArray &b, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits));
    put32(b, quint32(bits >> 32));
}
inline QByteArray record(quint16 type, const QByteArray &data) {
    QByteArray r;
    put16(r, type);
    put16(r, quint16(data.size()));
    return r + data;
}
// A 16-bit-counted string in two bytes a character.
inline QByteArray unicode(const QString &s) {
    QByteArray b;
    put16(b, quint16(s.size()));
    b.append(char(1));
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}
inline QByteArray cellHead(int row, int col, int xf) {
    QByteArray b;
    put16(b, quint16(row));
    put16(b, quint16(col));
    put16(b, quint16(xf));
    return b;
}
inline QByteArray number(int row, int col, double v, int xf = 15) {
    QByteArray d = cellHead(row, col, xf);
    putDouble(d, v);
    return record(0x0203, d);
}
inline QByteArray label(int row, int col, const QString &s) { return record(0x0204, cellHead(row, col, 15) + unicode(s)); }
// A formula cell with its last result: a number, or (type, byte) for a text
// (0, followed by a STRING record), a boolean (1) or an error (2).
inline QByteArray formula(int row, int col, const QByteArray &value8, int xf = 15) {
    QByteArray d = cellHead(row, col, xf) + value8;
    put16(d, 0);  // flags
    put32(d, 0);  // chain
    put16(d, 0);  // no tokens: the reader shows the stored result only
    return record(0x0006, d);
}
inline QByteArray numberResult(double v) {
    QByteArray b;
    putDouble(b, v);
    return b;
}
inline QByteArray flaggedResult(quint8 type, quint8 value) {
    QByteArray b(8, '\0');
    b[0] = char(type);
    b[2] = char(value);
    b[6] = char(0xFF);
    b[7] = char(0xFF);
    return b;
}
inline QByteArray stringRecord(const QString &s) { return record(0x0207, unicode(s)); }
// MULRK: integers from `first` on in one row.
inline QByteArray mulrk(int row, int firstCol, int count, int value) {
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(firstCol));
    for (int i = 0; i < count; ++i) {
        put16(d, 15);
        put32(d, quint32(value << 2) | 0x02);
    }
    put16(d, quint16(firstCol + count - 1));
    return record(0x00BD, d);
}

// The Workbook stream: globals with 16 plain XFs and XF 16 showing a date,
// then `globals` (records: formats, more XFs from index 17 on, a string
// table), one sheet "Sheet1" holding `cells` (records).
inline QByteArray workbookStream(const QByteArray &cells, const QByteArray &globals = {}) {
    auto bof = [](quint16 kind) {
        QByteArray d;
        put16(d, 0x0600);
        put16(d, kind);
        d.append(QByteArray(12, '\0'));
        return record(0x0809, d);
    };
    QByteArray head = bof(0x0005);
    for (int i = 0; i < 17; ++i) {
        QByteArray xf(20, '\0');
        xf[2] = char(i == 16 ? 14 : 0);
        head += record(0x00E0, xf);
    }
    head += globals;
    QByteArray sheetName;
    sheetName.append(char(6)).append(char(0)).append("Sheet1");
    const qsizetype boundAt = head.size();
    head += record(0x0085, QByteArray(6, '\0') + sheetName);
    head += record(0x000A, {});
    const quint32 sheetAt = quint32(head.size());
    qToLittleEndian<quint32>(sheetAt, head.data() + boundAt + 4);
    QByteArray s = head + bof(0x0010) + cells + record(0x000A, {});
    if (s.size() < 4096)
        s.append(QByteArray(4096 - s.size(), '\0')); // past the mini-stream limit
    return s;
}

// The compound file: sectors 0… the FAT, then the DIFAT sectors a FAT of
// more than 109 sectors needs, the directory, the stream.
inline QByteArray compoundFile(const QByteArray &stream) {
    const int sectors = int((stream.size() + 511) / 512);
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        const int d = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const int f = (fatSectors + d + 1 + sectors + 127) / 128;
        if (f == fatSectors && d == difatSectors)
            break;
        fatSectors = f;
        difatSectors = d;
    }
    QByteArray h(512, '\0');
    const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::memcpy(h.data(), sig, 8);
    auto at16 = [&h](int o, quint16 v) { qToLittleEndian<quint16>(v, h.data() + o); };
    auto at32 = [&h](int o, quint32 v) { qToLittleEndian<quint32>(v, h.data() + o); };
    at16(0x18, 0x3E);
    at16(0x1A, 3);
    at16(0x1C, 0xFFFE);
    at16(0x1E, 9);
    at16(0x20, 6);
    const int dirSector = fatSectors + difatSectors;
    at32(0x2C, quint32(fatSectors));
    at32(0x30, quint32(dirSector));
    at32(0x38, 4096);
    at32(0x3C, 0xFFFFFFFE);
    at32(0x44, difatSectors ? quint32(fatSectors) : 0xFFFFFFFE);
    at32(0x48, quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        at32(0x4C + i * 4, i < fatSectors ? quint32(i) : 0xFFFFFFFF);
    QByteArray fat;
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    for (int i = 0; i < difatSectors; ++i)
        put32(fat, 0xFFFFFFFC);
    put32(fat, 0xFFFFFFFE); // directory
    const int first = dirSector + 1;
    for (int i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? quint32(first + i + 1) : 0xFFFFFFFE);
    fat.append(QByteArray(fatSectors * 512 - fat.size(), char(0xFF)));
    QByteArray difat;
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < 127; ++i) {
            const int n = 109 + d * 127 + i;
            put32(difat, n < fatSectors ? quint32(n) : 0xFFFFFFFF);
        }
        put32(difat, d + 1 < difatSectors ? quint32(fatSectors + d + 1) : 0xFFFFFFFE);
    }
    QByteArray dir(512, '\0');
    auto entry = [&dir](int n, const QString &name, quint8 type, quint32 start, quint32 size) {
        char *e = dir.data() + n * 128;
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), e + i * 2);
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), e + 0x40);
        e[0x42] = char(type);
        qToLittleEndian<quint32>(0xFFFFFFFF, e + 0x44);
        qToLittleEndian<quint32>(0xFFFFFFFF, e + 0x48);
        qToLittleEndian<quint32>(n == 0 ? 1 : 0xFFFFFFFF, e + 0x4C);
        qToLittleEndian<quint32>(start, e + 0x74);
        qToLittleEndian<quint32>(size, e + 0x78);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0);
    entry(1, QStringLiteral("Workbook"), 2, quint32(first), quint32(stream.size()));
    QByteArray body = stream;
    body.append(QByteArray(sectors * 512 - body.size(), '\0'));
    return h + fat + difat + dir + body;
}

inline QByteArray workbook(const QByteArray &cells, const QByteArray &globals = {}) {
    return compoundFile(workbookStream(cells, globals));
}

// Where the FAT entry of sector n lies in a file made by compoundFile.
inline int fatEntryOffset(int n) { return 512 + n * 4; }
// The first sector of the stream in a file made by compoundFile.
inline int firstStreamSector(const QByteArray &file) { return qFromLittleEndian<quint32>(file.constData() + 0x30) + 1; }

} // namespace testenv::biff
