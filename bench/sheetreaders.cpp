// The xlsx reader alone on sheets in the markup Excel writes: 1,000 rows of
// 500 numbers, 500,000 rows of one number, and an import sheet of 20,000
// recipients in ten columns (shared texts and numbers); and on the costliest
// sheets of each kind the workbook budget admits or stops (BM_Worst*: the
// time of each is what the budget's figures were measured from).
#include "platform/codepage.h"
#include "platform/sheet/reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <functional>
#include <minizip/zip.h>

namespace {

const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void writeBook(const QString &path, const QByteArray &sheetData, const QByteArray &strings,
               const QByteArray &styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                                          "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"49\"/>"
                                          "<xf numFmtId=\"164\"/></cellXfs>") {
    const std::vector<std::pair<const char *, QByteArray>> parts{
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<workbook " + kNs
             + "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + kRel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + kRel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + kRel + "styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<styleSheet " + kNs
             + ">" + styles + "</styleSheet>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst " + kNs + ">" + strings + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet " + kNs
             + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        std::abort();
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) != ZIP_OK
            || zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zf) != ZIP_OK)
            std::abort();
    }
    zipClose(zf, nullptr);
}

QByteArray columnName(int c) {
    QByteArray s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(char('A' + (c - 1) % 26));
    return s;
}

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

// A sheet of `rows` rows of one cell made by `cell` (given the row's number).
QString columnBook(const char *name, int rows, const std::function<QByteArray(const QByteArray &)> &cell,
                   const QByteArray &strings = {}) {
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\">" + cell(n) + "</row>";
    }
    const QString path = QDir(books().dir.path()).filePath(QLatin1String(name));
    writeBook(path, xml, strings);
    return path;
}

// Reads a file of the worst kind: read or refused, the time is what counts.
void worst(benchmark::State &state, const QString &path) {
    QString outcome;
    for (auto _ : state) {
        const platform::sheet::Result r = platform::sheet::readXlsx(path, platform::sheet::Layout::FirstSheet);
        outcome = r.ok ? QStringLiteral("read %1 rows").arg(r.table.rows.size()) : r.error;
    }
    state.SetLabel(outcome.toStdString());
}

QString markupBook(const char *name, const QByteArray &piece, int times) {
    const QString path = QDir(books().dir.path()).filePath(QLatin1String(name));
    writeBook(path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + piece.repeated(times), {});
    return path;
}

constexpr int kFull = 1048576;
const QByteArray k32k(32767, 'a');

// The largest sheet the limits admit: a full sheet's height of numbers.
void BM_XlsxFullHeightNumbers(benchmark::State &s) {
    worst(s, columnBook("full.xlsx", kFull, [](const QByteArray &n) { return "<c r=\"A" + n + "\"><v>" + n + "</v></c>"; }));
}
void BM_WorstEmptyElements(benchmark::State &s) { worst(s, markupBook("empty.xlsx", "<x/>", 32000000)); }
void BM_WorstComments(benchmark::State &s) { worst(s, markupBook("comments.xlsx", "<!---->", 18000000)); }
void BM_WorstInstructions(benchmark::State &s) { worst(s, markupBook("pis.xlsx", "<?a?>", 25000000)); }
void BM_WorstWhiteSpace(benchmark::State &s) { worst(s, markupBook("space.xlsx", "<x>" + QByteArray(60000, ' ') + "</x>", 2000)); }
void BM_WorstAttributes(benchmark::State &s) {
    QByteArray e = "<x";
    for (int i = 0; i < 99; ++i)
        e += " a=\"\"";
    worst(s, markupBook("attributes.xlsx", e + "/>", 200000));
}
void BM_WorstCharacterReferences(benchmark::State &s) {
    worst(s, columnBook("refs.xlsx", 3800, [](const QByteArray &) {
        return "<c t=\"inlineStr\"><is><t>" + QByteArray("&#20013;").repeated(4000) + "</t></is></c>";
    }));
}
void BM_WorstEscapes(benchmark::State &s) {
    worst(s, columnBook("escapes.xlsx", 3800, [](const QByteArray &) {
        return "<c t=\"inlineStr\"><is><t>" + QByteArray("_x4E2D_").repeated(4600) + "</t></is></c>";
    }));
}
void BM_WorstSharedStrings32767(benchmark::State &s) {
    worst(s, columnBook("long.xlsx", 4000, [](const QByteArray &n) { return "<c t=\"s\"><v>" + QByteArray::number(n.toInt() - 1) + "</v></c>"; },
                        ("<si><t>" + k32k + "</t></si>").repeated(4000)));
}
void BM_WorstEmptySharedStrings(benchmark::State &s) {
    worst(s, columnBook("emptyshared.xlsx", 1, [](const QByteArray &) { return QByteArray("<c t=\"s\"><v>0</v></c>"); },
                        QByteArray("<si/>").repeated(25000000)));
}
void BM_WorstSharedOutOfOrder(benchmark::State &s) {
    QByteArray strings;
    for (int i = 0; i < kFull; ++i)
        strings += "<si><t>" + QByteArray::number(i) + "</t></si>";
    worst(s, columnBook("shuffled.xlsx", kFull, [](const QByteArray &n) {
        return "<c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number((n.toLongLong() * 7919) % kFull) + "</v></c>";
    }, strings));
}
void BM_WorstIsoDates(benchmark::State &s) {
    worst(s, columnBook("isodates.xlsx", kFull, [](const QByteArray &n) {
        return "<c r=\"A" + n + "\" t=\"d\"><v>2024-03-" + QByteArray::number(n.toInt() % 28 + 1).rightJustified(2, '0')
               + "T08:30:00</v></c>";
    }));
}
void BM_WorstDateNumbers(benchmark::State &s) {
    worst(s, columnBook("datenumbers.xlsx", kFull, [](const QByteArray &n) {
        return "<c r=\"A" + n + "\" s=\"2\"><v>" + QByteArray::number(40000 + n.toInt() % 9000) + ".25</v></c>";
    }));
}
void BM_WorstExponentNumbers(benchmark::State &s) {
    worst(s, columnBook("exponents.xlsx", kFull, [](const QByteArray &n) {
        return "<c r=\"A" + n + "\"><v>1.2345678901234" + n + "E-7</v></c>";
    }));
}
void BM_WorstMergeWalk(benchmark::State &s) {
    QByteArray xml;
    for (int r = 1; r <= 200000; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c></row>";
    xml += "</sheetData><mergeCells>" + QByteArray("<mergeCell ref=\"B1:XFD1048576\"/>").repeated(100000) + "</mergeCells><sheetData>";
    const QString path = QDir(books().dir.path()).filePath(QStringLiteral("merges.xlsx"));
    writeBook(path, xml, {});
    worst(s, path);
}

void BM_Xlsx1000x500Numbers(benchmark::State &state) { read(state, books().numbers, 1000); }
void BM_Xlsx500000x1Numbers(benchmark::State &state) { read(state, books().column, 500000); }
void BM_Xlsx20000x10Import(benchmark::State &state) { read(state, books().import, 20000); }

} // namespace

BENCHMARK(BM_Xlsx1000x500Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx500000x1Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx20000x10Import)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK(BM_XlsxFullHeightNumbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WorstEmptyElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstComments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstInstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstWhiteSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstCharacterReferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstEscapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstSharedStrings32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstEmptySharedStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstSharedOutOfOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstIsoDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstDateNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstExponentNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstMergeWalk)->Unit(benchmark::kMillisecond);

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
