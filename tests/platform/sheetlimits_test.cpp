// Workbooks made to hang a reader or fill the memory are read or refused at
// once; the limits behind that cut what Excel itself cuts and leave real
// workbooks of the largest sizes whole.
#include "platform/codepage.h"
#include "platform/sheet/reader.h"
#include "platform/xlsxexport.h"
#include "tests/common/biffwrite.h"
#include "tests/common/childcost.h"
#include "tests/common/sheetwrite.h"
#include "tests/common/tablesummary.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <minizip/zip.h>
#include <zlib.h>

namespace {

using platform::sheet::Layout;
using platform::sheet::Result;
namespace biff = testenv::biff;

const QString kHostile = QStringLiteral(MOLU_TESTS_DIR "/platform/data/hostile/");

Result readBook(const QString &path) {
    if (path.endsWith(QLatin1String(".csv")))
        return platform::sheet::readCsv(path, QStringLiteral("@@@"));
    return path.endsWith(QLatin1String(".xlsx")) ? platform::sheet::readXlsx(path, Layout::FirstSheet)
                                                 : platform::sheet::readXls(path, Layout::FirstSheet);
}

// ------------------------------------------------------------ crafted xlsx

// A part of a zip: its name, its bytes, and the size the zip's directory
// claims for it once inflated (its true size when 0).
struct ZipPart {
    QString name;
    QByteArray bytes;
    quint32 claimed = 0;
};

void writeZip(const QString &path, const std::vector<ZipPart> &parts) {
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zf);
    for (const ZipPart &p : parts) {
        // Deflated here and stored raw, so the directory can claim any size.
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        QByteArray packed(qsizetype(deflateBound(&z, uLong(p.bytes.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p.bytes.constData()));
        z.avail_in = uInt(p.bytes.size());
        z.next_out = reinterpret_cast<Bytef *>(packed.data());
        z.avail_out = uInt(packed.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip2(zf, p.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_BEST_SPEED, 1),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, packed.constData(), unsigned(packed.size())), ZIP_OK);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(p.bytes.constData()), uInt(p.bytes.size()));
        ASSERT_EQ(zipCloseFileInZipRaw(zf, p.claimed ? p.claimed : uLong(p.bytes.size()), crc), ZIP_OK);
    }
    zipClose(zf, nullptr);
}

// The parts of a one-sheet workbook: the sheet's XML (rows and cells, or a
// whole document when it starts with "<?" or "<!DOCTYPE"), shared strings
// and styles when given.
std::vector<ZipPart> xlsxParts(const QByteArray &sheet, const QByteArray &strings = {},
                               const QByteArray &styles = {}) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::vector<ZipPart> parts{
        {QStringLiteral("xl/workbook.xml"),
         "<workbook " + ns + " xmlns:r=\"" + rel.chopped(1)
             + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheet.startsWith("<?") || sheet.startsWith("<!DOCTYPE")
             ? sheet
             : "<worksheet " + ns + "><sheetData>" + sheet + "</sheetData></worksheet>"},
    };
    if (!strings.isEmpty())
        parts.push_back({QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns + ">" + strings + "</sst>"});
    if (!styles.isEmpty())
        parts.push_back({QStringLiteral("xl/styles.xml"), "<styleSheet " + ns + ">" + styles + "</styleSheet>"});
    return parts;
}

// ------------------------------------------------------------ measured reads

// What reading a file gave and took. The read runs in a child process, so
// that the growth of that process's resident set is the read's peak memory
// and its processor time is the read's alone (the machine may be busy).
struct Probe {
    bool reported = false; // false: the child crashed or ran past the deadline
    bool ok = false;
    QString error;
    int cells = 0;     // non-empty cells
    QStringList texts; // their distinct texts, sorted (at most five)
    double seconds = 0;
    double peakMB = 0;
};

Probe probe(const QString &path) {
    const testenv::ChildCost cost = testenv::runInChild(
        [&path] {
            const Result r = readBook(path);
            QJsonObject o = testenv::tableSummary(r.table, 5);
            o[QStringLiteral("ok")] = r.ok;
            o[QStringLiteral("error")] = r.error;
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        },
        60000);
    Probe p;
    const QJsonObject o = QJsonDocument::fromJson(cost.output).object();
    if (!cost.finished || o.isEmpty())
        return p;
    p.reported = true;
    p.ok = o[QStringLiteral("ok")].toBool();
    p.error = o[QStringLiteral("error")].toString();
    p.cells = o[QStringLiteral("cells")].toInt();
    for (const QJsonValue &t : o[QStringLiteral("texts")].toArray())
        p.texts << t.toString();
    p.seconds = cost.cpuSeconds;
    p.peakMB = cost.peakMB;
    return p;
}

// A hostile file (a copy of a reproducer, or one written by `make`) and what
// reading it must give: refused with a reason containing `refusal`, or read
// with `cells` non-empty cells showing `texts`, within `seconds` of processor
// time and 200 MB.
struct Hostile {
    const char *name;
    std::function<QString(const QString &dir)> make;
    const char *refusal;
    int cells = 0;
    QStringList texts = {};
    double seconds = 1.0;
};

std::function<QString(const QString &)> copy(const char *file) {
    return [file](const QString &) { return kHostile + QString::fromUtf8(file); };
}

std::function<QString(const QString &)> sheet(const QByteArray &xml) {
    return [xml](const QString &dir) {
        const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
        writeZip(path, xlsxParts(xml));
        return path;
    };
}

QByteArray times(const QByteArray &piece, int n) { return piece.repeated(n); }

// A workbook of the usual parts with one of them changed.
std::function<QString(const QString &)> parts(std::function<void(std::vector<ZipPart> &)> change,
                                              const QByteArray &sheetXml = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") {
    return [change, sheetXml](const QString &dir) {
        const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
        auto p = xlsxParts(sheetXml);
        change(p);
        writeZip(path, p);
        return path;
    };
}

std::function<QString(const QString &)> file(const char *name, std::function<QByteArray()> bytes) {
    return [name, bytes](const QString &dir) {
        const QString path = QDir(dir).filePath(QString::fromUtf8(name));
        testenv::writeFile(path, bytes());
        return path;
    };
}

// A string table of one text of `chars` one-byte characters.
QByteArray oneSharedString(int chars) {
    QByteArray d;
    biff::put32(d, 1);
    biff::put32(d, 1);
    biff::put16(d, quint16(chars));
    d.append(char(0)).append(QByteArray(chars, 's'));
    return biff::record(0x00FC, d);
}

QByteArray labelSst(int row, int col) {
    QByteArray d = biff::cellHead(row, col, 15);
    biff::put32(d, 0);
    return biff::record(0x00FD, d);
}

// A record whose body goes on in CONTINUE records.
QByteArray longRecord(quint16 type, const QByteArray &body) {
    QByteArray out = biff::record(type, body.left(8224));
    for (qsizetype at = 8224; at < body.size(); at += 8224)
        out += biff::record(0x003C, body.mid(at, 8224));
    return out;
}

// `count` merges of the range (r0, r1, c0, c1), in records of 1,000.
QByteArray xlsMerges(int count, quint16 r0, quint16 r1, quint16 c0, quint16 c1) {
    QByteArray out;
    for (int done = 0; done < count; done += 1000) {
        const int n = qMin(1000, count - done);
        QByteArray d;
        biff::put16(d, quint16(n));
        for (int i = 0; i < n; ++i)
            for (const quint16 v : {r0, r1, c0, c1})
                biff::put16(d, v);
        out += biff::record(0x00E5, d);
    }
    return out;
}

QByteArray xlsNumbers(int rows, int cols) {
    QByteArray cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells += biff::number(r, c, r);
    return cells;
}

// `n` shared strings of 32,767 characters, shown in column A, and when
// `inline_`, as many inline texts beside them.
QString longTexts(const QString &dir, int n, bool inline_) {
    QByteArray strings, rows;
    for (int i = 0; i < n; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        strings += "<si><t>" + QByteArray(32767, char('a' + i % 26)) + "</t></si>";
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
        if (inline_)
            rows += "<c r=\"B" + r + "\" t=\"inlineStr\"><is><t>" + QByteArray(32767, char('A' + i % 26)) + "</t></is></c>";
        rows += "</row>";
    }
    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
    writeZip(path, xlsxParts(rows, strings));
    return path;
}

class HostileWorkbooks : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileWorkbooks, AreReadOrRefusedWithinASecondAnd200MB) {
    const Hostile &h = GetParam();
    QTemporaryDir dir;
    const Probe p = probe(h.make(dir.path()));
    ASSERT_TRUE(p.reported) << "the read crashed or did not end within a minute";
    std::printf("%s: %.2f s, %.0f MB, %s\n", h.name, p.seconds, p.peakMB, p.ok ? "read" : qPrintable(p.error));
    EXPECT_LT(p.seconds, h.seconds);
    EXPECT_LT(p.peakMB, 200.0);
    if (h.refusal) {
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(h.refusal))) << p.error.toStdString();
        EXPECT_EQ(p.cells, 0);
    } else {
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(p.cells, h.cells);
        EXPECT_EQ(p.texts, h.texts);
    }
}

const QByteArray kCell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
const QByteArray kCellEnd = "</t></is></c></row>";

INSTANTIATE_TEST_SUITE_P(
    Sheet, HostileWorkbooks,
    ::testing::Values(
        // Strings whose parts are split by thousands of empty CONTINUE records.
        Hostile{"XlsStringTableOfEmptyContinues", copy("xls-sst-empty-continues.xls"), nullptr, 1,
                {QString(32767, QLatin1Char('a'))}},
        // Its 1,000 cells lie in one row, wider than a 97-2003 sheet.
        Hostile{"XlsFormatCodeOf60kCharacters", copy("xls-format-code-60k.xls"), "超出"},
        Hostile{"XlsxFormatCodeOf100kCharacters", copy("xlsx-format-code-100k.xlsx"), nullptr, 1000,
                {"1900-01-01"}},
        Hostile{"XlsxHundredThousandHugeMerges", copy("xlsx-merge-10k-100k.xlsx"), "合并单元格太多"},
        // 5,000 merges over the 10,000 held cells, or over areas next to
        // 130,000 held cells: each is charged what it walks, and that fits.
        Hostile{"XlsFiveThousandMergesBesideTheCells",
                file("merges.xls", [] { return biff::workbook(xlsNumbers(10000, 1) + xlsMerges(4999, 0, 65535, 1, 255)); }),
                nullptr, 10000, {"0", "1", "2", "3", "4"}},
        Hostile{"XlsFiveHundredMergesOfLargeEmptyAreas",
                file("merges.xls", [] { return biff::workbook(xlsNumbers(65536, 2) + xlsMerges(500, 0, 392, 2, 255)); }),
                nullptr, 131072, {"0", "1", "2", "3", "4"}},
        // A merge that empties every held cell, then merges that would each
        // walk the emptied cells again: they leave the run at once.
        Hostile{"XlsMergesAfterOneThatEmptiesEveryCell",
                file("merges.xls",
                     [] { return biff::workbook(xlsNumbers(65536, 1) + xlsMerges(1, 0, 65535, 0, 0) + xlsMerges(200000, 0, 65535, 1, 255)); }),
                nullptr, 1, {"0"}},
        Hostile{"XlsxMergesAfterOneThatEmptiesEveryCell",
                parts([](std::vector<ZipPart> &p) {
                    p[2].bytes = "<worksheet><sheetData>" + times("<row><c><v>1</v></c></row>", 300000)
                                 + "</sheetData><mergeCells><mergeCell ref=\"A1:A1048576\"/>"
                                 + times("<mergeCell ref=\"B1:XFD1048576\"/>", 300000) + "</mergeCells></worksheet>";
                }),
                nullptr, 1, {"1"}},
        Hostile{"XlsxFiveThousandMergesBesideTheCells",
                parts([](std::vector<ZipPart> &p) {
                    QByteArray rows;
                    for (int r = 1; r <= 10000; ++r)
                        rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c></row>";
                    p[2].bytes = "<worksheet><sheetData>" + rows + "</sheetData><mergeCells>"
                                 + times("<mergeCell ref=\"B1:XFD1048576\"/>", 4999) + "</mergeCells></worksheet>";
                }),
                nullptr, 10000, {"1"}},
        // One shared text longer than a cell holds, shown by many cells:
        // they share its cut copy.
        Hostile{"XlsOneLongSharedStringIn100000Cells",
                file("shared.xls",
                     [] {
                         QByteArray cells;
                         for (int r = 0; r < 50000; ++r)
                             cells += labelSst(r, 0) + labelSst(r, 1);
                         return biff::workbook(cells, oneSharedString(40000));
                     }),
                nullptr, 100000, {QString(32767, QLatin1Char('s'))}},
        Hostile{"XlsxFourThousandSharedStringsOf32767Characters",
                [](const QString &dir) { return longTexts(dir, 4000, false); }, "文字太多"},
        Hostile{"XlsxFourThousandSharedAndInlineStrings",
                [](const QString &dir) { return longTexts(dir, 4000, true); }, "文字太多"},
        // Tables wider than the format's sheets, cells without a place
        // counting as well.
        Hostile{"XlsMulrkOf999999Cells",
                file("wide.xls",
                     [] {
                         QByteArray d;
                         biff::put32(d, 0);
                         for (int i = 0; i < 999999; ++i) {
                             biff::put16(d, 15);
                             biff::put32(d, (1u << 2) | 2u);
                         }
                         biff::put16(d, 0xFFFF);
                         return biff::workbook(longRecord(0x00BD, d));
                     }),
                "超出"},
        Hostile{"XlsNumberInColumn300", file("wide.xls", [] { return biff::workbook(biff::number(0, 300, 1)); }), "超出"},
        Hostile{"XlsxRowOf999999CellsWithoutPlace", sheet("<row r=\"1\">" + times("<c><v>1</v></c>", 999999) + "</row>"),
                "超出"},
        Hostile{"XlsxOneCellAtColumn999999", sheet("<row>" + times("<c/>", 999999) + "<c><v>1</v></c></row>"), "超出"},
        Hostile{"XlsxRowsBeyondTheSheet", sheet("<row r=\"1048576\"/><row><c><v>1</v></c></row>"), "超出"},
        Hostile{"CsvRowOfAMillionCells", file("wide.csv", [] { return times("a,", 1000000); }), "超出"},
        Hostile{"CsvOneCellAtColumn999999", file("wide.csv", [] { return times(",", 999999) + "a"; }), "超出"},
        Hostile{"CsvTenMillionLines", file("long.csv", [] { return times("a\r", 10000000); }), "超出"},
        Hostile{"CsvOfMoreCellsThanASheet",
                file("many.csv", [] { return times(times("a,", 999) + "a\r\n", 1100); }), "单元格超过"},
        Hostile{"CsvLargerThanTheCap",
                [](const QString &dir) {
                    // Sparse: the size alone refuses it.
                    const QString path = QDir(dir).filePath(QStringLiteral("huge.csv"));
                    QFile f(path);
                    if (!f.open(QIODevice::WriteOnly) || !f.resize(platform::sheet::kMaxCsvBytes + 1))
                        return QString();
                    return path;
                },
                "文件太大"},
        // Markup that describes nothing, in every part.
        Hostile{"XlsxThirtyMillionEmptyCells", sheet(times("<row>" + times("<c/>", 10000) + "</row>", 3000)), "太大"},
        Hostile{"Xlsx180000ElementsOf99Attributes",
                [](const QString &dir) {
                    QByteArray e = "<x";
                    for (int i = 0; i < 99; ++i)
                        e += " a" + QByteArray::number(i) + "=\"\"";
                    return sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + times(e + "/>", 180000))(dir);
                },
                nullptr, 1, {"1"}},
        Hostile{"Xlsx400000NumberFormats",
                [](const QString &dir) {
                    QByteArray formats;
                    for (int i = 0; i < 400000; ++i)
                        formats += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"yyyy-mm-dd;@\"/>";
                    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
                    writeZip(path, xlsxParts("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>", {},
                                             "<numFmts>" + formats + "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs>"));
                    return path;
                },
                "太大"},
        Hostile{"Xlsx100000CellFormats",
                [](const QString &dir) {
                    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
                    writeZip(path, xlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {},
                                             "<cellXfs>" + times("<xf numFmtId=\"14\"/>", 100000) + "</cellXfs>"));
                    return path;
                },
                "太大"},
        Hostile{"XlsxThreeMillionSheets",
                parts([](std::vector<ZipPart> &p) {
                    p[0].bytes.replace("</sheets>", times("<sheet name=\"S\" sheetId=\"2\" r:id=\"rId9\"/>", 3000000) + "</sheets>");
                }),
                "太大"},
        Hostile{"XlsxTwoMillionRelationships",
                parts([](std::vector<ZipPart> &p) {
                    p[1].bytes.replace("</Relationships>",
                                       times("<Relationship Id=\"rIdX\" Type=\"x/worksheet\" Target=\"x.xml\"/>", 2000000)
                                           + "</Relationships>");
                }),
                "太大"},
        Hostile{"Xlsx20000ZipEntries",
                parts([](std::vector<ZipPart> &p) {
                    for (int i = 0; i < 20000; ++i)
                        p.push_back({QStringLiteral("x/%1").arg(i), {}});
                }),
                "太大"},
        Hostile{"XlsSixThousandHugeMerges",
                [](const QString &dir) {
                    QByteArray cells;
                    for (int row = 0; row < 10000; ++row)
                        cells += biff::number(row, 0, row);
                    QByteArray merges;
                    biff::put16(merges, 1000);
                    for (int i = 0; i < 1000; ++i)
                        for (const quint16 v : {0, 65535, 1, 255})
                            biff::put16(merges, v);
                    const QString path = QDir(dir).filePath(QStringLiteral("merges.xls"));
                    testenv::writeFile(path, biff::workbook(cells + biff::record(0x00E5, merges).repeated(6)));
                    return path;
                },
                nullptr, 10000, {"0", "1", "2", "3", "4"}},
        Hostile{"XlsxSharedStringOf100MB", copy("xlsx-sharedstrings-100mb.xlsx"), "超长"},
        // A few bytes of entities would expand to gigabytes.
        Hostile{"XlsxDocumentTypeWithEntities",
                sheet("<!DOCTYPE worksheet [<!ENTITY e \"" + QByteArray(4000, 'a')
                      + "\">]><worksheet><sheetData>" + kCell + times("&e;", 20000) + kCellEnd
                      + "</sheetData></worksheet>"),
                "不支持"},
        Hostile{"XlsxTextOf2MB", sheet(kCell + QByteArray(2 << 20, 'a') + kCellEnd), "超长"},
        Hostile{"XlsxCommentOf2MBFullOfMarkup",
                sheet("<!--" + times("<a>", 700000) + "-->" + kCell + "x" + kCellEnd), "超长"},
        Hostile{"XlsxCdataOf2MBFullOfMarkup",
                sheet(kCell + "<![CDATA[" + times("<a>", 700000) + "]]>" + kCellEnd), "超长"},
        Hostile{"XlsxAttributeOf2MB",
                sheet("<row r=\"1\"><c r=\"A1\" t=\"s\" x=\"" + times(">", 2 << 20) + "\"><v>0</v></c></row>"),
                "超长"},
        Hostile{"XlsxTagWith20000Attributes",
                [](const QString &dir) {
                    QByteArray row = "<row r=\"1\"";
                    for (int i = 0; i < 20000; ++i)
                        row += " a" + QByteArray::number(i) + "=\"\"";
                    return sheet(row + "/>")(dir);
                },
                "不支持"},
        Hostile{"XlsxElementsTwoMillionDeep", sheet(times("<a>", 2000000) + times("</a>", 2000000)), "不支持"},
        Hostile{"XlsxUtf16Text",
                [](const QString &dir) {
                    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
                    // U+3C00 is the bytes of "<" in UTF-16: a byte watcher would be fooled.
                    QString xml = QStringLiteral("<worksheet><sheetData>") + QString::fromLatin1(kCell)
                                  + QString(2 << 20, QChar(0x3C00)) + QString::fromLatin1(kCellEnd)
                                  + QStringLiteral("</sheetData></worksheet>");
                    QByteArray bytes("\xFF\xFE", 2);
                    bytes.append(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2);
                    auto parts = xlsxParts("");
                    parts[2].bytes = bytes;
                    writeZip(path, parts);
                    return path;
                },
                "不支持"},
        // Comments, CDATA, instructions and a ">" inside an attribute value
        // are markup the watcher follows, not text that runs on.
        Hostile{"XlsxOrdinaryMarkup",
                sheet("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- a <b> c --><worksheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><?mso x > y ?><sheetData>"
                      "<row r=\"1\" note=\"a > b\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<甲>]]>乙</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\" note='>'><is><t>丙&amp;丁</t></is></c></row>"
                      "</sheetData></worksheet>"),
                nullptr, 2, {"<甲>乙", "丙&丁"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A sheet of `rows` rows of one cell each, the cell made from the row's number.
std::function<QString(const QString &)> column(int rows, std::function<QByteArray(int)> cell,
                                               std::function<QByteArray()> strings = {}) {
    return [rows, cell, strings](const QString &dir) {
        QByteArray xml;
        xml.reserve(qsizetype(rows) * 60);
        for (int r = 1; r <= rows; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\">" + cell(r) + "</row>";
        const QString path = QDir(dir).filePath(QStringLiteral("column.xlsx"));
        writeZip(path, xlsxParts(xml, strings ? strings() : QByteArray(),
                                 "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                                 "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>"));
        return path;
    };
}

constexpr int kFullHeight = 1048576;
// A million cells keep some 150 MB in the table the reader returns (a list
// per row, a text per cell), and filling that much fresh memory alone takes
// 0.6 to 0.9 s of system time on the virtual machines the tests run on (200
// MB touched: 1.0 to 1.3 s there), and those machines are shared. The
// largest real sheets are held to this.
constexpr double kLargest = 3.5;

// Recipients as an address-book import has them: eleven fields a row.
QStringList recipient(int i) {
    return {QStringLiteral("收件人%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i), QStringLiteral("浙江省"), QStringLiteral("杭州市"),
            QStringLiteral("西湖区"), QStringLiteral("310012"), QStringLiteral("公司%1").arg(i % 97),
            QStringLiteral("备注%1").arg(i % 5), QStringLiteral("文具"), QString::number(i % 9 + 1)};
}

// The first five distinct texts of a row, sorted, as the probe reports them.
QStringList firstTexts(const QStringList &row) {
    QStringList out;
    for (const QString &t : row)
        if (out.size() < 5 && !out.contains(t))
            out << t;
    out.sort();
    return out;
}

// Files the first limits let through although their reading took seconds or
// gigabytes, and real files of the largest sizes: every kind of markup, every
// record and every kept text is charged to the workbook's one budget.
INSTANTIATE_TEST_SUITE_P(
    Budget, HostileWorkbooks,
    ::testing::Values(
        // Markup that describes nothing costs its bytes.
        Hostile{"XlsxEighteenMillionComments", sheet(kCell + "x" + kCellEnd + times("<!---->", 18000000)), nullptr, 1, {"x"}},
        Hostile{"XlsxTwentyFiveMillionInstructions", sheet(kCell + "x" + kCellEnd + times("<?a?>", 25000000)), nullptr, 1,
                {"x"}},
        Hostile{"XlsxWhiteSpaceOf120MB",
                sheet(kCell + "x" + kCellEnd + times("<x>" + QByteArray(60000, ' ') + "</x>", 2000)), nullptr, 1, {"x"}},
        Hostile{"XlsxCharacterReferences",
                column(3800, [](int) { return QByteArray("<c t=\"inlineStr\"><is><t>") + QByteArray("&#20013;").repeated(4000) + "</t></is></c>"; }),
                "太大"},
        Hostile{"XlsxEscapes",
                column(3800, [](int) { return QByteArray("<c t=\"inlineStr\"><is><t>") + QByteArray("_x4E2D_").repeated(4600) + "</t></is></c>"; }),
                "太大"},
        // 2.5 million empty elements in each of the six parts read: one
        // budget for all of them.
        Hostile{"XlsxEmptyElementsInEveryPart",
                [](const QString &dir) {
                    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
                    auto p = xlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + times("<x/>", 2500000),
                                       "<si><t>甲</t></si>" + times("<x/>", 2500000),
                                       "<cellXfs><xf numFmtId=\"0\"/></cellXfs>" + times("<x/>", 2500000));
                    p[0].bytes.replace("</workbook>", times("<x/>", 2500000) + "</workbook>");
                    p[1].bytes.replace("</Relationships>", times("<x/>", 2500000) + "</Relationships>");
                    p.push_back({QStringLiteral("_rels/.rels"), "<Relationships>" + times("<x/>", 2500000) + "</Relationships>"});
                    writeZip(path, p);
                    return path;
                },
                nullptr, 1, {"甲"}},
        // Records and shared strings of the 97-2003 format count too (the
        // test's writer stops at 7 MB files).
        Hostile{"XlsTwoMillionEmptySharedStrings",
                file("strings.xls",
                     [] {
                         QByteArray sst;
                         biff::put32(sst, 2200000);
                         biff::put32(sst, 2200000);
                         sst += QByteArray(3 * 2200000, '\0');
                         return biff::workbook(labelSst(0, 0), longRecord(0x00FC, sst));
                     }),
                nullptr, 0},
        Hostile{"XlsMillionEmptyContinueRecords",
                file("continues.xls",
                     [] {
                         return biff::workbook(labelSst(0, 0), oneSharedString(5) + biff::record(0x003C, {}).repeated(1600000));
                     }),
                nullptr, 1, {"sssss"}},
        Hostile{"XlsHalfAMillionNumbersOnOneCell",
                file("rk.xls",
                     [] {
                         QByteArray d = biff::cellHead(0, 0, 15);
                         biff::put32(d, (7u << 2) | 2u);
                         return biff::workbook(biff::record(0x027E, d).repeated(480000));
                     }),
                nullptr, 1, {"7"}},
        // A CSV file costs its bytes: a cell is cut as a sheet's, the file
        // is never copied whole.
        Hostile{"CsvOneCellOf60MB", file("long.csv", [] { return QByteArray(60 << 20, 'a'); }), nullptr, 1,
                {QString(32767, QLatin1Char('a'))}},
        Hostile{"Csv64MBOfShortCells",
                file("short.csv", [] { return times("a,b,c,d,e,f,g,h,i\r\n", (64 << 20) / 19 - 1); }), "超出"},
        Hostile{"Csv64MBOfShortCellsInFewLines",
                file("short.csv", [] { return times(times("a,", 16000) + "a\r\n", (64 << 20) / 32003 - 1); }), "单元格超过"},
        // Real files of the largest sizes read whole.
        Hostile{"Csv46000RecipientsOf11Fields",
                file("recipients.csv",
                     [] {
                         QByteArray text;
                         for (int i = 0; i < 46000; ++i)
                             text += platform::gbk::encode(recipient(i).join(QLatin1Char(','))) + "\r\n";
                         return text;
                     }),
                nullptr, 46000 * 11, firstTexts(recipient(0))},
        Hostile{"Xlsx100000RowImportSheetOf10Columns",
                [](const QString &dir) {
                    QByteArray strings, rows;
                    int next = 0;
                    for (int r = 1; r <= 100000; ++r) {
                        const QStringList fields = recipient(r - 1);
                        rows += "<row r=\"" + QByteArray::number(r) + "\">";
                        for (int c = 0; c < 10; ++c) {
                            strings += "<si><t>" + fields[c].toUtf8() + "</t></si>";
                            rows += "<c t=\"s\"><v>" + QByteArray::number(next++) + "</v></c>";
                        }
                        rows += "</row>";
                    }
                    const QString path = QDir(dir).filePath(QStringLiteral("import.xlsx"));
                    writeZip(path, xlsxParts(rows, strings));
                    return path;
                },
                nullptr, 1000000, firstTexts(recipient(0).mid(0, 10)), kLargest},
        Hostile{"XlsxFullHeightOfNumbers",
                column(kFullHeight, [](int r) { return "<c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c>"; }),
                nullptr, kFullHeight, {"1", "2", "3", "4", "5"}, kLargest},
        Hostile{"XlsxFullHeightOfIsoDates",
                column(kFullHeight, [](int r) { return "<c t=\"d\"><v>2024-03-" + QByteArray::number(r % 28 + 10) + "</v></c>"; }),
                nullptr, kFullHeight, {"2024-03-11", "2024-03-12", "2024-03-13", "2024-03-14", "2024-03-15"}, kLargest},
        Hostile{"XlsxFullHeightOfDateNumbers",
                column(kFullHeight, [](int r) { return "<c s=\"1\"><v>" + QByteArray::number(45351 + r % 20) + ".5</v></c>"; }),
                nullptr, kFullHeight, {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"}, kLargest},
        Hostile{"XlsxFullHeightOfExponentNumbers",
                column(kFullHeight, [](int r) { return "<c><v>" + QByteArray::number(r) + "E-3</v></c>"; }),
                nullptr, kFullHeight, {"0.001", "0.002", "0.003", "0.004", "0.005"}, kLargest},
        Hostile{"XlsxFullHeightOfSharedStringsOutOfOrder",
                column(
                    kFullHeight,
                    [](int r) { return "<c t=\"s\"><v>" + QByteArray::number(qint64(r) * 7919 % kFullHeight) + "</v></c>"; },
                    [] {
                        QByteArray strings;
                        for (int i = 0; i < kFullHeight; ++i)
                            strings += "<si><t>" + QByteArray::number(i) + "</t></si>";
                        return strings;
                    }),
                nullptr, kFullHeight, {"15838", "23757", "31676", "39595", "7919"}, kLargest}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ limits

// A string table whose one text changes from one byte a character to two
// across a CONTINUE, with empty CONTINUE records between its parts.
TEST(SheetLimits, XlsTextsAcrossContinueRecordsArriveWhole) {
    QByteArray sst;
    biff::put32(sst, 1);
    biff::put32(sst, 1);
    biff::put16(sst, 7);
    sst.append(char(0)).append("abc");
    QByteArray wide(1, char(1));
    for (const QChar c : QStringLiteral("上海市浦"))
        biff::put16(wide, c.unicode());
    const QByteArray strings = biff::record(0x00FC, sst) + biff::record(0x003C, {}) + biff::record(0x003C, {})
                               + biff::record(0x003C, wide);
    QByteArray labelSst = biff::cellHead(0, 0, 15);
    biff::put32(labelSst, 0);
    // A one-byte label longer than a cell holds.
    QByteArray label = biff::cellHead(0, 1, 15);
    biff::put16(label, 33000);
    label.append(char(0)).append(QByteArray(32766, 'x')).append(QByteArray(234, 'y'));
    const Result r = platform::sheet::readXlsBytes(
        biff::workbook(biff::record(0x00FD, labelSst) + biff::record(0x0204, label), strings), Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.table.cell(0, 0), QStringLiteral("abc上海市浦"));
    EXPECT_EQ(r.table.cell(0, 1), QString(32766, QLatin1Char('x')) + QLatin1Char('y'));
}

// Shared, inline and formula texts alike; a character outside the basic
// plane is not split at the cut.
TEST(SheetLimits, XlsxTextsAreCutAtTheCellLimit) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("long.xlsx"));
    const QByteArray a(40000, 'a'), b(40000, 'b'), c(40000, 'c');
    const QByteArray emoji = "\xF0\x9F\x98\x80"; // U+1F600: two UTF-16 units
    writeZip(path,
             xlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><r><t>" + b.left(20000) + "</t></r><r><t>" + b.mid(20000)
                           + "</t></r></is></c>"
                       "<c r=\"C1\" t=\"str\"><f>A1</f><v>" + c + "</v></c>"
                       "<c r=\"D1\" t=\"inlineStr\"><is><t>" + QByteArray(32766, 'd') + emoji + "</t></is></c></row>",
                       "<si><t>" + a + "</t></si>"));
    const Result r = platform::sheet::readXlsx(path, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.table.cell(0, 0), QString(32767, QLatin1Char('a')));
    EXPECT_EQ(r.table.cell(0, 1), QString(32767, QLatin1Char('b')));
    EXPECT_EQ(r.table.cell(0, 2), QString(32767, QLatin1Char('c')));
    EXPECT_EQ(r.table.cell(0, 3), QString(32766, QLatin1Char('d')));
}

// A format code is read as far as Excel lets one run: what it shows past
// 255 characters does not count.
class LongFormatCodes : public ::testing::TestWithParam<const char *> {};

TEST_P(LongFormatCodes, CountTheirFirst255Characters) {
    const QString longDate = QStringLiteral("yyyy-mm-dd") + QString(300, QLatin1Char('0'));
    const QString lateDate = QString(255, QLatin1Char('0')) + QStringLiteral("yyyy-mm-dd");
    Result r;
    QTemporaryDir dir;
    if (QByteArray(GetParam()) == "xls") {
        auto format = [](int id, const QString &code) {
            QByteArray d;
            biff::put16(d, quint16(id));
            d += biff::unicode(code);
            return biff::record(0x041E, d);
        };
        auto xf = [](int id) {
            QByteArray d(20, '\0');
            d[2] = char(id & 0xFF);
            return biff::record(0x00E0, d);
        };
        const QByteArray globals = format(164, longDate) + format(165, lateDate) + xf(164) + xf(165);
        r = platform::sheet::readXlsBytes(
            biff::workbook(biff::number(0, 0, 45352, 17) + biff::number(0, 1, 45352, 18), globals),
            Layout::FirstSheet);
    } else {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("codes.xlsx"));
        writeZip(path, xlsxParts("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45352</v></c><c r=\"B1\" s=\"2\"><v>45352</v></c></row>",
                                 {},
                                 "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"" + longDate.toUtf8()
                                     + "\"/><numFmt numFmtId=\"165\" formatCode=\"" + lateDate.toUtf8()
                                     + "\"/></numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                       "<xf numFmtId=\"165\"/></cellXfs>"));
        r = platform::sheet::readXlsx(path, Layout::FirstSheet);
    }
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.table.rows, (std::vector<QStringList>{{"2024-03-01", "45352"}}));
}

INSTANTIATE_TEST_SUITE_P(Sheet, LongFormatCodes, ::testing::Values("xls", "xlsx"),
                         [](const auto &info) { return std::string(info.param); });

// A zip bomb is refused by the sizes its directory claims, before anything
// is inflated: one part beyond the cap, or parts that together are.
TEST(SheetLimits, XlsxPartsClaimingTooMuchAreRefusedUnread) {
    QTemporaryDir dir;
    const QString one = QDir(dir.path()).filePath(QStringLiteral("one.xlsx"));
    auto parts = xlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    parts[2].claimed = 129u << 20;
    writeZip(one, parts);
    const QString all = QDir(dir.path()).filePath(QStringLiteral("all.xlsx"));
    parts = xlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>甲</t></si>",
                      "<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>");
    for (ZipPart &p : parts)
        if (p.name != QLatin1String("xl/_rels/workbook.xml.rels"))
            p.claimed = 100u << 20;
    writeZip(all, parts);
    for (const QString &path : {one, all}) {
        const Result r = platform::sheet::readXlsx(path, Layout::FirstSheet);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("工作簿太大，无法读取"));
    }
    // The same parts under their true sizes read.
    parts = xlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>甲</t></si>");
    writeZip(all, parts);
    const Result r = platform::sheet::readXlsx(all, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.table.cell(0, 0), QStringLiteral("甲"));
}

// ------------------------------------------------------------ the largest real workbooks

// The largest sheet the cell limit admits, in the markup Excel writes:
// 1,000 rows of 500 numbers.
TEST(SheetLimits, TheLargestSheetsReadWithinTwoSeconds) {
    QTemporaryDir dir;
    for (const int cols : {500}) {
        const int rows = int(platform::sheet::kMaxCells) / cols;
        QByteArray xml;
        for (int r = 1; r <= rows; ++r) {
            const QByteArray n = QByteArray::number(r);
            xml += "<row r=\"" + n + "\" spans=\"1:" + QByteArray::number(cols) + "\" x14ac:dyDescent=\"0.25\">";
            // A wide row's cells without their places, which follow.
            for (int c = 0; c < cols; ++c)
                xml += (cols == 1 ? "<c r=\"A" + n + "\" s=\"1\"><v>" : QByteArray("<c s=\"1\"><v>"))
                       + QByteArray::number(r * 7 + c) + "</v></c>";
            xml += "</row>";
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("largest%1.xlsx").arg(cols));
        writeZip(path, xlsxParts(xml, {}, "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"0\"/></cellXfs>"));
        const Probe p = probe(path);
        ASSERT_TRUE(p.reported);
        std::printf("%d x %d: %.2f s, %.0f MB\n", rows, cols, p.seconds, p.peakMB);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(p.cells, rows * cols);
        EXPECT_LT(p.seconds, 2.0);
        EXPECT_LT(p.peakMB, 200.0);
    }
}

// An Excel 97-2003 sheet holds 65,536 rows: every one arrives, its texts in
// a string table of hundreds of CONTINUE records, one and two bytes a
// character mixed.
TEST(SheetLimits, A65536RowXlsReadsWhole) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("full.xls"));
    auto text = [](int i) { return i % 2 ? QStringLiteral("收件人%1").arg(i) : QStringLiteral("order-%1").arg(i); };
    testenv::SheetRows rows;
    for (int i = 0; i < 65536; ++i)
        rows.push_back({text(i)});
    const QString problem = testenv::writeWorkbook(path, QStringLiteral("xls"), {{QStringLiteral("Sheet1"), rows}});
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const Result r = platform::sheet::readXls(path, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.table.rows.size(), 65536u);
    int wrong = 0;
    for (int i = 0; i < 65536; ++i)
        wrong += r.table.rows[size_t(i)] != QStringList{text(i)};
    EXPECT_EQ(wrong, 0);
}

// 100,000 rows written by the program's own xlsx export (libxlsxwriter),
// texts and numbers.
TEST(SheetLimits, A100000RowXlsxReadsWhole) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("full.xlsx"));
    auto text = [](int row, int col) {
        return col == 0 ? QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(row) : QString::number(row * 10 + col);
    };
    QString error;
    ASSERT_TRUE(platform::xlsx::writeSheet(path, QStringLiteral("Sheet1"), 100000, 3, text,
                                           [](int, int col) { return col > 0; }, &error))
        << error.toStdString();
    const Result r = platform::sheet::readXlsx(path, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.table.rows.size(), 100000u);
    int wrong = 0;
    for (int i = 0; i < 100000; ++i)
        wrong += r.table.rows[size_t(i)] != QStringList{text(i, 0), text(i, 1), text(i, 2)};
    EXPECT_EQ(wrong, 0);
}

} // namespace
