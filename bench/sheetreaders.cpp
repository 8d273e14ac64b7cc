// The xlsx reader alone on sheets in the markup Excel writes: 1,000 rows of
// 500 numbers, 500,000 rows of one number, and an import sheet of 20,000
// recipients in ten columns (shared texts and numbers).
#include "platform/sheet/reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <minizip/zip.h>

namespace {

const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void writeBook(const QString &path, const QByteArray &sheetData, const QByteArray &strings) {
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
             + "><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
               "</cellXfs></styleSheet>"},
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

void BM_Xlsx1000x500Numbers(benchmark::State &state) { read(state, books().numbers, 1000); }
void BM_Xlsx500000x1Numbers(benchmark::State &state) { read(state, books().column, 500000); }
void BM_Xlsx20000x10Import(benchmark::State &state) { read(state, books().import, 20000); }

} // namespace

BENCHMARK(BM_Xlsx1000x500Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx500000x1Numbers)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Xlsx20000x10Import)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
