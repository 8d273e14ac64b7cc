// Fuzz driver of the CSV reader, with each of the import windows' markers:
// whatever it reads, its cells are whole characters of at most 32,767, and a
// file without quotes gives what the plain rule gives on the decoded text
// (lines at CR or CR LF, joined behind the marker and split at it, else at
// LF; cells at every ","; "=" and '"' removed). Built with -DMOLU_FUZZ=ON by
// clang (libFuzzer); not part of the tests.
#include "platform/codepage.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace platform::sheet;

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &bytes) {
    std::fprintf(stderr, "%s: %s\n", what, bytes.toHex().constData());
    std::abort();
}

// The text as the reader decodes it; null for a file with the UTF-8 mark
// and bytes that are no UTF-8 (where converters differ in how many "?" a
// broken sequence gives).
QString decoded(const QByteArray &bytes) {
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    const QString utf8 = QString::fromUtf8(body);
    const bool valid = utf8.toUtf8() == body;
    if (marked)
        return valid ? utf8 : QString();
    const bool wide = std::any_of(body.cbegin(), body.cend(), [](char c) { return uchar(c) >= 0x80; });
    return wide && valid ? utf8 : platform::gbk::decode(bytes);
}

// The rule on the decoded text, for a file without quotes: lines end at CR
// or CR LF; leading empty lines go; each later line is an entry, split again
// at the marker (a marker GBK cannot write is never found); one entry alone
// is split at LF instead; cells at every ",", "=" and '"' removed.
std::vector<QStringList> plainRule(const QString &text, const QString &marker) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r')) {
            line += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty())
        lines << line;
    while (lines.size() > 1 && lines.first().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        lines << QString();
    const bool findable = platform::gbk::decode(platform::gbk::encode(marker)) == marker;
    QStringList entries;
    for (const QString &l : lines)
        entries += findable ? l.split(marker) : QStringList{l};
    if (entries.size() == 1)
        entries = entries.first().split(QLatin1Char('\n'));
    std::vector<QStringList> rows;
    for (const QString &e : entries) {
        QStringList cells = e.split(QLatin1Char(','));
        for (QString &c : cells)
            c = cellText(c.remove(QLatin1Char('=')).remove(QLatin1Char('"')));
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &marker : {QStringLiteral("@@@"), QStringLiteral(";"), QString(QChar(0xFFFF))}) {
        const Result r = parseCsv(bytes, marker);
        if (!r.ok)
            continue;
        for (const QStringList &row : r.table.rows)
            for (const QString &cell : row) {
                if (cell.size() > kMaxCellText)
                    fail("a cell is longer than a sheet's", bytes);
                for (qsizetype i = 0; i < cell.size(); ++i)
                    if (cell[i].isHighSurrogate() != (i + 1 < cell.size() && cell[i + 1].isLowSurrogate())
                        || (cell[i].isLowSurrogate() && (i == 0 || !cell[i - 1].isHighSurrogate())))
                        fail("a cell holds half a character", bytes);
            }
        const QString text = decoded(bytes);
        if (!bytes.contains('"') && !text.isNull() && r.table.rows != plainRule(text, marker))
            fail("a file without quotes reads otherwise than the plain rule", bytes);
    }
    return 0;
}
