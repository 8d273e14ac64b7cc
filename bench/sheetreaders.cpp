// The xlsx reader alone on sheets in the markup Excel writes: 1,000 rows of
// 500 numbers, 500,000 rows of one number, and an import sheet of 20,000
// recipients in ten columns (shared texts and numbers). The costliest sheets
// of each kind are in the table of bench_readercosts.
#include "bench/sheetbooks.h"
#include "platform/sheet/reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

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

BENCHMARK_MAIN();
