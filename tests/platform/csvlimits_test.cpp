// CSV files made to cost a reader time or memory: each is read or refused
// within the budget, its work charged at what it costs. Each read runs in a
// child process, so that its memory and processor time are its own, and its
// time a unit is judged against a read of plain text in the same child just
// before it, whatever else the machine is doing.
#include "platform/cputime.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"
#include "tests/common/readprobe.h"
#include "tests/common/testenv.h"

#include <QTemporaryDir>
#include <functional>
#include <malloc.h>

namespace {

using platform::sheet::CellGrid;
using platform::sheet::Result;

double threadSeconds() { return double(platform::threadCpuNanoseconds()) * 1e-9; }

constexpr qsizetype kMB = 1024 * 1024;
constexpr int kFullHeight = 1048576;

// `cell` repeated to rows of `perRow` cells, CR LF after each row, until
// the text holds `bytes`.
QByteArray rows(const QByteArray &cell, int perRow, qsizetype bytes) {
    QByteArray row;
    for (int c = 0; c < perRow; ++c)
        row += (c ? "," : "") + cell;
    row += "\r\n";
    return row.repeated(bytes / row.size());
}

// How many rows rows() makes.
int rowCount(qsizetype cellBytes, int perRow, qsizetype bytes) {
    return int(bytes / (cellBytes * perRow + perRow - 1 + 2));
}

// Plain text: rows of ten ASCII cells of 30 characters, 16 MB.
const QByteArray &plainText() {
    static const QByteArray text = rows(QByteArray(30, 'a'), 10, 16 * kMB);
    return text;
}

// What reading a file gave and took, in a child process of its own, with
// its processor time a unit and that of plain text read just before it.
struct Probe : testenv::ReadProbe {
    double nsPerUnit = 0;          // the read's processor time over its units
    double referenceNsPerUnit = 0; // the same for the plain text, 0 if that read failed
};

// Reads `reference` (plain text, whose peak is far below the budget's), hands
// back what it kept, then reads `path`, so both start from the same memory.
Probe probe(const QString &path, const QString &reference) {
    const auto timed = [](const QString &file, Result &r) {
        const double start = threadSeconds();
        r = platform::sheet::readCsv(file, QStringLiteral("@@@"));
        const double seconds = threadSeconds() - start;
        return r.work > 0 ? seconds * 1e9 / double(r.work) : 0.0;
    };
    const testenv::ReadProbe read = testenv::readInChild(
        [&](QJsonObject &extra) {
            {
                Result plain;
                const double ns = timed(reference, plain);
                extra[QStringLiteral("referenceNs")] = plain.ok ? ns : 0.0;
            }
            malloc_trim(0);
            Result r;
            extra[QStringLiteral("ns")] = timed(path, r);
            return r;
        },
        3);
    return Probe{read, read.extra[QStringLiteral("ns")].toDouble(), read.extra[QStringLiteral("referenceNs")].toDouble()};
}

// A hostile CSV file and what reading it must give: refused with a reason
// containing `refusal`, or read into `rows` rows of `cells` non-empty cells
// showing `texts`.
struct Hostile {
    const char *name;
    std::function<QByteArray()> bytes;
    const char *refusal;
    int rows = 0, cells = 0;
    QStringList texts = {};
};

void PrintTo(const Hostile &h, std::ostream *os) { *os << h.name; }

class HostileCsv : public ::testing::TestWithParam<Hostile> {};

// Read within the budget's work or refused, within 200 MB either way, every
// unit of work costing about what a unit of plain text costs (the budget's
// units are set so; three times is room for a busy machine, not for a kind
// of work charged below its cost).
TEST_P(HostileCsv, CostWhatTheyAreCharged) {
    const Hostile &h = GetParam();
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.csv")), path = dir.filePath(QStringLiteral("hostile.csv"));
    testenv::writeFile(plain, plainText());
    testenv::writeFile(path, h.bytes());
    const Probe p = probe(path, plain);
    ASSERT_TRUE(p.reported) << "a read crashed or did not end within a minute";
    std::printf("%s: %.2f s, %lld units, %.2f ns a unit (plain text %.2f), %.0f MB, %s\n", h.name,
                p.nsPerUnit * double(p.work) * 1e-9, qlonglong(p.work), p.nsPerUnit, p.referenceNsPerUnit, p.peakMB,
                p.ok ? "read" : qPrintable(p.error));
    EXPECT_LT(p.peakMB, 200.0);
    ASSERT_GT(p.referenceNsPerUnit, 0.0) << "the plain text was not read";
    EXPECT_LT(p.nsPerUnit, 3 * p.referenceNsPerUnit);
    if (h.refusal) {
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(h.refusal))) << p.error.toStdString();
        EXPECT_EQ(p.cells, 0);
    } else {
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_LE(p.work, CellGrid::kMaxWork);
        EXPECT_EQ(p.rows, h.rows);
        EXPECT_EQ(p.cells, h.cells);
        EXPECT_EQ(p.texts, h.texts);
    }
}

QString repeated(const char *utf8, int n) { return QString::fromUtf8(utf8).repeated(n); }

const QByteArray kFourByte("\x81\x30\x81\x30");      // U+0080
const QByteArray kFourByteHigh("\x90\x30\x81\x30");  // U+10000
const QByteArray kNotFourByte("\x85\x30\x85\x30");   // between the basic plane's and U+10000's: "?0?0"

INSTANTIATE_TEST_SUITE_P(
    Csv, HostileCsv,
    ::testing::Values(
        // 16 MB of four-byte characters, in cells of eight.
        Hostile{"FourByteCharacters", [] { return rows(kFourByte.repeated(8), 10, 16 * kMB); }, nullptr,
                rowCount(32, 10, 16 * kMB), rowCount(32, 10, 16 * kMB) * 10, {QString(8, QChar(0x80))}},
        Hostile{"FourByteCharactersFromU10000", [] { return rows(kFourByteHigh.repeated(8), 10, 16 * kMB); }, nullptr,
                rowCount(32, 10, 16 * kMB), rowCount(32, 10, 16 * kMB) * 10, {repeated("\U00010000", 8)}},
        // 64 MB of sequences shaped as four-byte characters that are none:
        // each byte a character of its own, more text than a file may keep.
        Hostile{"InvalidFourByteSequencesInCells", [] { return rows(kNotFourByte.repeated(10), 10, 64 * kMB); }, "文字太多"},
        // The same in rows of one long cell, each cut at 32,767 characters.
        Hostile{"InvalidFourByteSequencesInLongCells", [] { return rows(kNotFourByte.repeated(16384), 1, 64 * kMB); },
                nullptr, rowCount(65536, 1, 64 * kMB), rowCount(65536, 1, 64 * kMB), {repeated("?0?0", 8192).left(32767)}},
        // One quoted cell of 64 MB of quotes: a pair is one quote.
        Hostile{"QuotesInOneCell", [] { return QByteArray(64 * kMB, '"'); }, nullptr, 1, 1, {QString(32767, QLatin1Char('"'))}},
        Hostile{"QuotedCellsOfQuotes", [] { return rows("\"" + QByteArray(200, '"') + "\"", 10, 32 * kMB); }, nullptr,
                rowCount(202, 10, 32 * kMB), rowCount(202, 10, 32 * kMB) * 10, {QString(100, QLatin1Char('"'))}},
        // Removed characters: each cell one character kept of 100.
        Hostile{"EqualsSigns", [] { return rows("a" + QByteArray(99, '='), 10, 64 * kMB); }, nullptr,
                rowCount(100, 10, 64 * kMB), rowCount(100, 10, 64 * kMB) * 10, {"a"}},
        // More line ends than a sheet has rows, all inside one quoted cell.
        Hostile{"LineEndsInsideOneQuotedCell", [] { return "\"" + QByteArray("a\r\n").repeated(1100000) + "\""; }, nullptr,
                1, 1, {QString::fromLatin1("a\r\n").repeated(10923).left(32767)}},
        Hostile{"LineBreaksInsideQuotes", [] { return rows("\"" + QByteArray("a\r\n").repeated(10) + "\"", 10, 16 * kMB); },
                nullptr, rowCount(32, 10, 16 * kMB), rowCount(32, 10, 16 * kMB) * 10, {QString::fromLatin1("a\r\n").repeated(10)}},
        // A sheet's full height of one character reads; of 30 characters a
        // row it costs more than a file may (the memory it fills, mostly).
        Hostile{"FullHeightOfOneCharacter", [] { return QByteArray("a\r\n").repeated(kFullHeight); }, nullptr, kFullHeight,
                kFullHeight, {"a"}},
        Hostile{"FullHeightOf30Characters", [] { return (QByteArray(30, 'b') + "\r\n").repeated(kFullHeight); }, "太大"},
        // 64 MB of UTF-8 text: Chinese in cells of 100 characters.
        Hostile{"Utf8Text", [] { return rows(repeated("收件人地址", 20).toUtf8(), 10, 64 * kMB); }, nullptr,
                rowCount(300, 10, 64 * kMB), rowCount(300, 10, 64 * kMB) * 10, {repeated("收件人地址", 20)}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
