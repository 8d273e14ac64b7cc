// The xlsx reader alone on sheets in the markup Excel writes: 1,000 rows of
// 500 numbers, 500,000 rows of one number, and an import sheet of 20,000
// recipients in ten columns (shared texts and numbers). The costliest sheets
// of each kind are in the table of bench_readercosts.
#include "bench/sheetbooks.h"
#include "platform/codepage.h"
#include "platform/sheet/reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>

namespace {

using bench::columnName;
using bench::writeBook;

// Rows of numbers, every cell with its place as Excel writes them.
QByteArray numberRows(int rows, int cols) {
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\" spans=\"1:" + QByteArray::number(cols) + "\" x14ac:dyDescent=\"0.25\">";
        for (int c = 0; c < cols; ++c)
            xml += "<c r=\"" + columnName(c) + n + "\"><v>" + QByteArray::number(r * 7 + c * 13) + "</v></c>";
        xml += "</row>";
    }
    return xml;
}

struct Books {
    QTemporaryDir dir;
    QString numbers, column, import;
    Books() {
        numbers = QDir(dir.path()).filePath(QStringLiteral("numbers.xlsx"));
        writeBook(numbers, numberRows(1000, 500), {});
        column = QDir(dir.path()).filePath(QStringLiteral("column.xlsx"));
        writeBook(column, numberRows(500000, 1), {});
        // Names, phones (texts), addresses, places, notes as shared strings;
        // counts and weights as numbers.
        import = QDir(dir.path()).filePath(QStringLiteral("import.xlsx"));
        QByteArray strings, rows;
        int next = 0;
        auto shared = [&](const QString &text) {
            strings += "<si><t>" + text.toUtf8() + "</t></si>";
            return QByteArray::number(next++);
        };
        for (int r = 1; r <= 20000; ++r) {
            const QByteArray n = QByteArray::number(r);
            const QString texts[] = {QStringLiteral("收件人%1").arg(r), QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')),
                                     QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(r), QStringLiteral("浙江省"),
                                     QStringLiteral("杭州市"), QStringLiteral("西湖区"), QStringLiteral("备注%1").arg(r % 7),
                                     QStringLiteral("KH%1").arg(r)};
            rows += "<row r=\"" + n + "\" spans=\"1:10\">";
            for (int c = 0; c < 8; ++c)
                rows += "<c r=\"" + columnName(c) + n + "\" s=\"1\" t=\"s\"><v>" + shared(texts[c]) + "</v></c>";
            rows += "<c r=\"I" + n + "\"><v>" + QByteArray::number(r % 9 + 1) + "</v></c><c r=\"J" + n + "\"><v>"
                    + QByteArray::number(r % 300) + ".5</v></c></row>";
        }
        writeBook(import, rows, strings);
    }
};

Books &books() {
    static Books b;
    return b;
}

void read(benchmark::State &state, const QString &path, size_t rows) {
    for (auto _ : state) {
        const platform::sheet::Result r = platform::sheet::readXlsx(path, platform::sheet::Layout::FirstSheet);
        if (!r.ok || r.table.rows.size() != rows)
            state.SkipWithError(qPrintable(r.error));
    }
}

// 100,000 recipients of ten texts written by openpyxl as it writes them:
// inline texts, every character outside ASCII a character reference.
QString openpyxlBook() {
    static const QString path = [] {
        const QString p = QDir(books().dir.path()).filePath(QStringLiteral("openpyxl.xlsx"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl, sys\n"
                                     "book = openpyxl.Workbook(write_only=True)\n"
                                     "sheet = book.create_sheet('Sheet1')\n"
                                     "for i in range(100000):\n"
                                     "    sheet.append(['收件人%d' % i, '138%08d' % i, '浙江省杭州市西湖区文三路%d号' % i, '浙江省',\n"
                                     "                  '杭州市', '西湖区', '310012', '公司%d' % (i % 97), '备注%d' % (i % 5), '文具'])\n"
                                     "book.save(sys.argv[1])\n"),
                      p});
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            std::abort();
        return p;
    }();
    return path;
}

void BM_Xlsx1000x500Numbers(benchmark::State &state) { read(state, books().numbers, 1000); }
void BM_Xlsx500000x1Numbers(benchmark::State &state) { read(state, books().column, 500000); }
void BM_Xlsx20000x10Import(benchmark::State &state) { read(state, books().import, 20000); }
void BM_XlsxOpenpyxl100000x10(benchmark::State &state) { read(state, openpyxlBook(), 100000); }

} // namespace

BENCHMARK(BM_Xlsx1000x500Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx500000x1Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx20000x10Import)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_XlsxOpenpyxl100000x10)->Unit(benchmark::kMillisecond)->MinTime(3);

// ------------------------------------------------------------ CSV files
//
// One row per kind of work the CSV reader does, each at its worst, timed in
// the same run as plain text: the processor time of a read over the work
// units it was charged (ns/unit), and that against plain text's (x_plain).
// The reader's units are set from this table, so that a unit costs about
// the same whatever the file holds.

namespace csvbench {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Read {
    platform::sheet::Result result;
    double seconds = 0;
};

// Each read gets fresh memory from the system, as an import does in a
// program that has not read a large file before: filling it is part of the
// cost.
Read readOnce(const QString &path) {
    malloc_trim(0);
    Read r;
    const double start = threadSeconds();
    r.result = platform::sheet::readCsv(path, QStringLiteral("@@@"));
    r.seconds = threadSeconds() - start;
    return r;
}

struct Files {
    QTemporaryDir dir;
    QString write(const char *name, const QByteArray &bytes) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        return path;
    }
};

Files &files() {
    static Files f;
    return f;
}

// `cell` repeated to rows of `perRow` cells until the file holds `bytes`.
QByteArray rows(const QByteArray &cell, int perRow, qint64 bytes) {
    QByteArray row;
    for (int c = 0; c < perRow; ++c)
        row += (c ? "," : "") + cell;
    row += "\r\n";
    return row.repeated(qsizetype(bytes / row.size()));
}

constexpr qint64 kMB = 1024 * 1024;

// Plain text: rows of ten ASCII cells of 30 characters.
const QString &plainFile() {
    static const QString path = files().write("plain.csv", rows(QByteArray(30, 'a'), 10, 16 * kMB));
    return path;
}

// Plain text's ns a unit, the best of five reads.
double plainNsPerUnit() {
    static const double ns = [] {
        double best = 0;
        for (int i = 0; i < 5; ++i) {
            const Read r = readOnce(plainFile());
            if (!r.result.ok || r.result.work <= 0)
                std::abort();
            const double perUnit = r.seconds * 1e9 / double(r.result.work);
            best = i == 0 ? perUnit : std::min(best, perUnit);
        }
        return best;
    }();
    return ns;
}

void row(benchmark::State &state, const QString &path) {
    const double plain = plainNsPerUnit();
    double seconds = 0;
    qint64 units = 0;
    QString outcome;
    for (auto _ : state) {
        const Read r = readOnce(path);
        seconds += r.seconds;
        units += r.result.work;
        outcome = r.result.ok ? QStringLiteral("read %1 rows").arg(r.result.table.rows.size()) : r.result.error;
    }
    const double ns = units > 0 ? seconds * 1e9 / double(units) : 0;
    state.counters["units"] = double(units) / double(state.iterations());
    state.counters["ns/unit"] = ns;
    state.counters["x_plain"] = plain > 0 ? ns / plain : 0;
    state.SetLabel(outcome.toStdString());
}

QByteArray gbk(const char *utf8) { return platform::gbk::encode(QString::fromUtf8(utf8)); }

// A four-byte GB18030 character: U+0080 onwards, or from U+10000 on.
QByteArray fourBytes(bool supplementary) { return supplementary ? QByteArray("\x90\x30\x81\x30") : QByteArray("\x81\x30\x81\x30"); }

void BM_CsvPlainText(benchmark::State &s) { row(s, plainFile()); }
void BM_CsvGbkCharacters(benchmark::State &s) {
    row(s, files().write("gbk.csv", rows(gbk("中文汉字收件地址").repeated(2), 10, 16 * kMB)));
}
void BM_CsvUtf8Characters(benchmark::State &s) {
    row(s, files().write("utf8.csv", rows(QStringLiteral("中文汉字收件地址").repeated(2).toUtf8(), 10, 16 * kMB)));
}
void BM_CsvFourByteCharacters(benchmark::State &s) {
    row(s, files().write("four.csv", rows(fourBytes(false).repeated(8), 10, 16 * kMB)));
}
void BM_CsvFourByteSupplementary(benchmark::State &s) {
    row(s, files().write("four10000.csv", rows(fourBytes(true).repeated(8), 10, 16 * kMB)));
}
// Sequences shaped as four-byte characters that are none: each byte a "?"
// or a digit.
void BM_CsvInvalidFourByteSequences(benchmark::State &s) {
    row(s, files().write("invalid.csv", rows(QByteArray("\x85\x30\x85\x30").repeated(16), 10, 32 * kMB)));
}
void BM_CsvInvalidFourByteOneCellARow(benchmark::State &s) {
    row(s, files().write("invalidlong.csv", rows(QByteArray("\x85\x30\x85\x30").repeated(16384), 1, 64 * kMB)));
}
// One quoted cell of 64 MB of doubled quotes.
void BM_CsvQuotesOneCell(benchmark::State &s) {
    row(s, files().write("quotes.csv", QByteArray(64 * kMB, '"')));
}
void BM_CsvQuotedCellsOfQuotes(benchmark::State &s) {
    row(s, files().write("quotecells.csv", rows("\"" + QByteArray(200, '"') + "\"", 10, 32 * kMB)));
}
void BM_CsvRemovedCharacters(benchmark::State &s) {
    row(s, files().write("equals.csv", rows("a" + QByteArray(99, '='), 10, 64 * kMB)));
}
void BM_CsvQuotedLineBreaks(benchmark::State &s) {
    row(s, files().write("breaks.csv", rows("\"" + QByteArray("a\r\n").repeated(10) + "\"", 10, 16 * kMB)));
}
void BM_CsvLongCellsCut(benchmark::State &s) {
    row(s, files().write("long.csv", rows(QByteArray(65536, 'a'), 1, 64 * kMB)));
}
void BM_CsvShortCells(benchmark::State &s) { row(s, files().write("short.csv", rows("a", 1000, 2 * kMB))); }
void BM_CsvEmptyCells(benchmark::State &s) { row(s, files().write("empty.csv", rows("", 1000, 1 * kMB))); }
void BM_CsvRows(benchmark::State &s) { row(s, files().write("rows.csv", QByteArray("a\r\n").repeated(1000000))); }

} // namespace csvbench

BENCHMARK(csvbench::BM_CsvPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvGbkCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvUtf8Characters)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvFourByteCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvFourByteSupplementary)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvInvalidFourByteSequences)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvInvalidFourByteOneCellARow)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvQuotesOneCell)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvQuotedCellsOfQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvRemovedCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvQuotedLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvLongCellsCut)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvShortCells)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvEmptyCells)->Unit(benchmark::kMillisecond);
BENCHMARK(csvbench::BM_CsvRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
