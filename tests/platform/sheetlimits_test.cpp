// Workbooks made to hang a reader or fill the memory are read or refused at
// once; the limits behind that cut what Excel itself cuts and leave real
// workbooks of the largest sizes whole.
#include "platform/codepage.h"
#include "platform/cputime.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"
#include "platform/xlsxexport.h"
#include "tests/common/biffwrite.h"
#include "tests/common/readprobe.h"
#include "tests/common/sheetwrite.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <ostream>
#include <minizip/zip.h>
#include <zlib.h>

namespace {

using platform::sheet::CellGrid;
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

// What reading a file gave and took, the read in a child process of its
// own (the machine may be busy).
testenv::ReadProbe probe(const QString &path) {
    return testenv::readInChild([&path](QJsonObject &) { return readBook(path); }, 5);
}

// A hostile file (a copy of a reproducer, or one written by `make`) and what
// reading it must give, all of it deterministic: refused with `refusal`, or
// read with `cells` non-empty cells showing `texts`; charged at least `work`
// units; within `peakMB` of memory. Its time is held only to the backstop of
// processor time (a reading that meets it is refused, and the verdict shows
// it); what each kind of work costs is measured in bench/readercosts.cpp.
struct Hostile {
    const char *name;
    std::function<QString(const QString &dir)> make;
    const char *refusal;
    int cells = 0;
    QStringList texts = {};
    qint64 work = 0;
    double peakMB = 200;
};

void PrintTo(const Hostile &h, std::ostream *os) { *os << h.name; }

// The readers' refusals, as the user reads them.
const char *const kTooWide = "工作表的行或列超出了工作表的范围，无法读取";
const char *const kTooLarge = "工作簿太大，无法读取";
const char *const kTooMuchText = "工作簿中的文字太多，无法读取";
const char *const kTooManyMerges = "工作表的合并单元格太多，无法读取";
const char *const kOverlong = "工作簿中有超长的内容，无法读取";
const char *const kUnsupported = "工作簿中有不支持的内容，无法读取";
const char *const kTooManyCells = "工作表的单元格超过 1048576 个，无法读取";
const char *const kCsvTooLarge = "文件太大，无法读取";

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

TEST_P(HostileWorkbooks, AreReadOrRefusedWithinTheirBudget) {
    const Hostile &h = GetParam();
    QTemporaryDir dir;
    const testenv::ReadProbe p = probe(h.make(dir.path()));
    ASSERT_TRUE(p.reported) << "the read crashed or did not end within a minute";
    std::printf("%s: %.2f s, %.0f MB, %lld units, %s\n", h.name, p.cpuSeconds, p.peakMB, qlonglong(p.work),
                p.ok ? "read" : qPrintable(p.error));
    EXPECT_LT(p.cpuSeconds, 2 * platform::kReadingCpuSeconds);
    EXPECT_LT(p.peakMB, h.peakMB);
    EXPECT_GE(p.work, h.work);
    if (h.refusal) {
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, QString::fromUtf8(h.refusal));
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
        Hostile{"XlsFormatCodeOf60kCharacters", copy("xls-format-code-60k.xls"), kTooWide},
        Hostile{"XlsxFormatCodeOf100kCharacters", copy("xlsx-format-code-100k.xlsx"), nullptr, 1000,
                {"1900-01-01"}},
        Hostile{"XlsxHundredThousandHugeMerges", copy("xlsx-merge-10k-100k.xlsx"), kTooManyMerges},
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
                [](const QString &dir) { return longTexts(dir, 4000, false); }, kTooMuchText},
        Hostile{"XlsxFourThousandSharedAndInlineStrings",
                [](const QString &dir) { return longTexts(dir, 4000, true); }, kTooMuchText},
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
                kTooWide},
        Hostile{"XlsNumberInColumn300", file("wide.xls", [] { return biff::workbook(biff::number(0, 300, 1)); }), kTooWide},
        Hostile{"XlsxRowOf999999CellsWithoutPlace", sheet("<row r=\"1\">" + times("<c><v>1</v></c>", 999999) + "</row>"),
                kTooWide},
        Hostile{"XlsxOneCellAtColumn999999", sheet("<row>" + times("<c/>", 999999) + "<c><v>1</v></c></row>"), kTooWide},
        Hostile{"XlsxRowsBeyondTheSheet", sheet("<row r=\"1048576\"/><row><c><v>1</v></c></row>"), kTooWide},
        Hostile{"CsvRowOfAMillionCells", file("wide.csv", [] { return times("a,", 1000000); }), kTooWide},
        Hostile{"CsvOneCellAtColumn999999", file("wide.csv", [] { return times(",", 999999) + "a"; }), kTooWide},
        Hostile{"CsvTenMillionLines", file("long.csv", [] { return times("a\r", 10000000); }), kTooWide},
        Hostile{"CsvOfMoreCellsThanASheet",
                file("many.csv", [] { return times(times("a,", 999) + "a\r\n", 1100); }), kTooManyCells},
        Hostile{"CsvLargerThanTheCap",
                [](const QString &dir) {
                    // Sparse: the size alone refuses it.
                    const QString path = QDir(dir).filePath(QStringLiteral("huge.csv"));
                    QFile f(path);
                    if (!f.open(QIODevice::WriteOnly) || !f.resize(platform::sheet::kMaxCsvBytes + 1))
                        return QString();
                    return path;
                },
                kCsvTooLarge},
        // Markup that describes nothing, in every part.
        Hostile{"XlsxThirtyMillionEmptyCells", sheet(times("<row>" + times("<c/>", 10000) + "</row>", 3000)), nullptr, 0, {},
                30000000 * 2 * CellGrid::kTokenWork},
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
                kTooLarge},
        Hostile{"Xlsx100000CellFormats",
                [](const QString &dir) {
                    const QString path = QDir(dir).filePath(QStringLiteral("book.xlsx"));
                    writeZip(path, xlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {},
                                             "<cellXfs>" + times("<xf numFmtId=\"14\"/>", 100000) + "</cellXfs>"));
                    return path;
                },
                kTooLarge},
        Hostile{"XlsxThreeMillionSheets",
                parts([](std::vector<ZipPart> &p) {
                    p[0].bytes.replace("</sheets>", times("<sheet name=\"S\" sheetId=\"2\" r:id=\"rId9\"/>", 3000000) + "</sheets>");
                }),
                kTooLarge},
        Hostile{"XlsxTwoMillionRelationships",
                parts([](std::vector<ZipPart> &p) {
                    p[1].bytes.replace("</Relationships>",
                                       times("<Relationship Id=\"rIdX\" Type=\"x/worksheet\" Target=\"x.xml\"/>", 2000000)
                                           + "</Relationships>");
                }),
                kTooLarge},
        Hostile{"Xlsx20000ZipEntries",
                parts([](std::vector<ZipPart> &p) {
                    for (int i = 0; i < 20000; ++i)
                        p.push_back({QStringLiteral("x/%1").arg(i), {}});
                }),
                kTooLarge},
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
        Hostile{"XlsxSharedStringOf100MB", copy("xlsx-sharedstrings-100mb.xlsx"), kOverlong},
        // A few bytes of entities would expand to gigabytes.
        Hostile{"XlsxDocumentTypeWithEntities",
                sheet("<!DOCTYPE worksheet [<!ENTITY e \"" + QByteArray(4000, 'a')
                      + "\">]><worksheet><sheetData>" + kCell + times("&e;", 20000) + kCellEnd
                      + "</sheetData></worksheet>"),
                kUnsupported},
        Hostile{"XlsxTextOf2MB", sheet(kCell + QByteArray(2 << 20, 'a') + kCellEnd), kOverlong},
        Hostile{"XlsxCommentOf2MBFullOfMarkup",
                sheet("<!--" + times("<a>", 700000) + "-->" + kCell + "x" + kCellEnd), kOverlong},
        Hostile{"XlsxCdataOf2MBFullOfMarkup",
                sheet(kCell + "<![CDATA[" + times("<a>", 700000) + "]]>" + kCellEnd), kOverlong},
        Hostile{"XlsxAttributeOf2MB",
                sheet("<row r=\"1\"><c r=\"A1\" t=\"s\" x=\"" + times(">", 2 << 20) + "\"><v>0</v></c></row>"),
                kOverlong},
        Hostile{"XlsxTagWith20000Attributes",
                [](const QString &dir) {
                    QByteArray row = "<row r=\"1\"";
                    for (int i = 0; i < 20000; ++i)
                        row += " a" + QByteArray::number(i) + "=\"\"";
                    return sheet(row + "/>")(dir);
                },
                kUnsupported},
        Hostile{"XlsxElementsTwoMillionDeep", sheet(times("<a>", 2000000) + times("</a>", 2000000)), kUnsupported},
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
                kUnsupported},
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
// The least a sheet of n cells is charged: each cell placed.
constexpr qint64 placed(qint64 n) { return n * CellGrid::kCellWork; }

// Recipients as an address-book import has them: eleven fields a row.
QStringList recipient(int i) {
    return {QStringLiteral("收件人%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i), QStringLiteral("浙江省"), QStringLiteral("杭州市"),
            QStringLiteral("西湖区"), QStringLiteral("310012"), QStringLiteral("公司%1").arg(i % 97),
            QStringLiteral("备注%1").arg(i % 5), QStringLiteral("文具"), QString::number(i % 9 + 1)};
}

// Every character outside ASCII as a character reference, as openpyxl writes.
QByteArray referenced(const QString &s) {
    QByteArray out;
    for (const QChar c : s)
        out += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "&#" + QByteArray::number(c.unicode()) + ';';
    return out;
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
                nullptr, 3800, {QString(4000, QChar(0x4E2D))}, 3800 * 4000 * CellGrid::kReferenceWork},
        Hostile{"XlsxEscapes",
                column(3800, [](int) { return QByteArray("<c t=\"inlineStr\"><is><t>") + QByteArray("_x4E2D_").repeated(4600) + "</t></is></c>"; }),
                nullptr, 3800, {QString(4600, QChar(0x4E2D))}, 3800 * 4600 * CellGrid::kReferenceWork},
        // Text split into many small tokens: each is charged, so that the
        // largest such part costs what its units say.
        Hostile{"XlsxTextBetweenComments",
                column(4000, [](int) { return "<c t=\"inlineStr\"><is><t>" + times("a<!---->", 4000) + "</t></is></c>"; }),
                nullptr, 4000, {QString(4000, QLatin1Char('a'))}, 4000 * 4000 * (CellGrid::kTokenWork + CellGrid::kTextWork)},
        Hostile{"XlsxOneCharacterCdataSections",
                column(2000, [](int) { return "<c t=\"inlineStr\"><is><t>" + times("<![CDATA[a]]>", 4000) + "</t></is></c>"; }),
                nullptr, 2000, {QString(4000, QLatin1Char('a'))}, 2000 * 4000 * (CellGrid::kTokenWork + CellGrid::kTextWork)},
        Hostile{"XlsxRichTextRunsOfOneCharacter",
                column(2000, [](int) { return "<c t=\"inlineStr\"><is>" + times("<r><t>a</t></r>", 4000) + "</is></c>"; }),
                nullptr, 2000, {QString(4000, QLatin1Char('a'))}, 2000 * 4000 * (4 * CellGrid::kTokenWork + CellGrid::kTextWork)},
        Hostile{"XlsxValuesSplitByComments",
                column(4000, [](int) { return "<c t=\"str\"><v>" + times("1<!---->", 4000) + "</v></c>"; }), nullptr, 4000,
                {QString(4000, QLatin1Char('1'))}, 4000 * 4000 * CellGrid::kTokenWork},
        Hostile{"XlsxThreeMillionSharedStringsOutOfRange",
                column(1, [](int) { return times("<c r=\"A1\" t=\"s\"><v>99999999</v></c>", 3000000); }), nullptr, 0, {},
                3000000 * CellGrid::kEmptyCellWork},
        Hostile{"XlsxElevenMillionValuelessCells", sheet("<row r=\"2\">" + times("<c r=\"B2\"/>", 11000000) + "</row>"),
                nullptr, 0, {}, 11000000 * (2 * CellGrid::kTokenWork + CellGrid::kAttributeWork)},
        // 75 KB of 6 million references.
        Hostile{"XlsxSixMillionCharacterReferences",
                column(1500, [](int) { return "<c t=\"inlineStr\"><is><t>" + times("&#20013;", 4000) + "</t></is></c>"; }),
                nullptr, 1500, {QString(4000, QChar(0x4E2D))}, 6000000 * CellGrid::kReferenceWork},
        // Numbers are read in one pass and charged by their length.
        Hostile{"XlsxHalfAMillionNumbersOf64Digits",
                column(50000, [](int) { return times("<c><v>" + QByteArray(64, '7') + "</v></c>", 10); }), nullptr, 500000,
                {QStringLiteral("7777777777777780000000000000000000000000000000000000000000000000")},
                500000 * (CellGrid::kValueWork + 64 * CellGrid::kValueCharWork)},
        Hostile{"XlsxHundredNumbersOfAMillionDigits",
                column(100, [](int) { return "<c><v>" + QByteArray(1000000, '7') + "</v></c>"; }), nullptr, 100,
                {QString(32767, QLatin1Char('7'))}, 100 * 1000000 * CellGrid::kValueCharWork},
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
        // A workbook is read where it lies in the file: its streams are
        // never copied, nor a record with its CONTINUE records, and the
        // string table keeps what the budget lets it.
        Hostile{"XlsOneByteContinueRecordsOf40MB",
                file("continues.xls",
                     [] { return biff::workbook(labelSst(0, 0), oneSharedString(5) + biff::record(0x003C, "x").repeated(8000000)); }),
                nullptr, 1, {"sssss"}, 8000000 * (CellGrid::kRecordWork + 5 * CellGrid::kByteWork), 80},
        Hostile{"XlsOneChainForEveryStreamOf40MB",
                file("chain.xls",
                     [] {
                         QByteArray f = biff::workbook(biff::number(0, 0, 1) + QByteArray(40 << 20, '\0'));
                         const quint32 dirSector = qFromLittleEndian<quint32>(f.constData() + 0x30);
                         const quint32 chained = quint32(f.size() - 512 * (dirSector + 1));
                         // The directory's chain runs on through the stream; the
                         // mini stream, the mini FAT and the Workbook are that chain.
                         qToLittleEndian<quint32>(dirSector + 1, f.data() + biff::fatEntryOffset(int(dirSector)));
                         char *dir = f.data() + 512 * (dirSector + 1);
                         qToLittleEndian<quint32>(dirSector, dir + 0x74);
                         qToLittleEndian<quint32>(chained, dir + 0x78);
                         qToLittleEndian<quint32>(dirSector, f.data() + 0x3C);
                         qToLittleEndian<quint32>(dirSector, dir + 128 + 0x74);
                         qToLittleEndian<quint32>(chained, dir + 128 + 0x78);
                         return f;
                     }),
                "不是 Excel 97-2003 (BIFF8) 工作簿", 0, {}, 0, 80},
        Hostile{"XlsThirteenMillionEmptySharedStrings",
                file("strings.xls",
                     [] {
                         QByteArray sst;
                         biff::put32(sst, 13000000);
                         biff::put32(sst, 13000000);
                         return biff::workbook(labelSst(0, 0), longRecord(0x00FC, sst + QByteArray(3 * 13000000, '\0')));
                     }),
                kTooMuchText},
        // A CSV file costs its bytes: a cell is cut as a sheet's, the file
        // is never copied whole.
        Hostile{"CsvOneCellOf60MB", file("long.csv", [] { return QByteArray(60 << 20, 'a'); }), nullptr, 1,
                {QString(32767, QLatin1Char('a'))}},
        Hostile{"Csv64MBOfShortCells",
                file("short.csv", [] { return times("a,b,c,d,e,f,g,h,i\r\n", (64 << 20) / 19 - 1); }), kTooWide},
        Hostile{"Csv64MBOfShortCellsInFewLines",
                file("short.csv", [] { return times(times("a,", 16000) + "a\r\n", (64 << 20) / 32003 - 1); }), kTooManyCells},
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
                nullptr, 1000000, firstTexts(recipient(0).mid(0, 10)), placed(1000000)},
        // The same recipients as openpyxl writes them: inline texts, every
        // character outside ASCII a character reference.
        Hostile{"Xlsx100000RowImportSheetOf10ColumnsAsOpenpyxlWritesIt",
                [](const QString &dir) {
                    QByteArray rows;
                    for (int r = 1; r <= 100000; ++r) {
                        const QStringList fields = recipient(r - 1);
                        const QByteArray n = QByteArray::number(r);
                        rows += "<row r=\"" + n + "\">";
                        for (int c = 0; c < 10; ++c)
                            rows += "<c r=\"" + QByteArray(1, char('A' + c)) + n + "\" t=\"inlineStr\"><is><t>"
                                    + referenced(fields[c]) + "</t></is></c>";
                        rows += "</row>";
                    }
                    const QString path = QDir(dir).filePath(QStringLiteral("openpyxl.xlsx"));
                    writeZip(path, xlsxParts(rows));
                    return path;
                },
                nullptr, 1000000, firstTexts(recipient(0).mid(0, 10)), placed(1000000)},
        Hostile{"XlsxFullHeightOfNumbers",
                column(kFullHeight, [](int r) { return "<c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c>"; }),
                nullptr, kFullHeight, {"1", "2", "3", "4", "5"}, placed(kFullHeight)},
        Hostile{"XlsxFullHeightOfIsoDates",
                column(kFullHeight, [](int r) { return "<c t=\"d\"><v>2024-03-" + QByteArray::number(r % 28 + 10) + "</v></c>"; }),
                nullptr, kFullHeight, {"2024-03-11", "2024-03-12", "2024-03-13", "2024-03-14", "2024-03-15"}, placed(kFullHeight)},
        Hostile{"XlsxFullHeightOfDateNumbers",
                column(kFullHeight, [](int r) { return "<c s=\"1\"><v>" + QByteArray::number(45351 + r % 20) + ".5</v></c>"; }),
                nullptr, kFullHeight, {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"}, placed(kFullHeight)},
        Hostile{"XlsxFullHeightOfExponentNumbers",
                column(kFullHeight, [](int r) { return "<c><v>" + QByteArray::number(r) + "E-3</v></c>"; }),
                nullptr, kFullHeight, {"0.001", "0.002", "0.003", "0.004", "0.005"}, placed(kFullHeight)},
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
                nullptr, kFullHeight, {"15838", "23757", "31676", "39595", "7919"}, placed(kFullHeight)}),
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

// ------------------------------------------------------------ texts as XML reads them

Result readSheetXml(const QString &dir, const QByteArray &rows, const QByteArray &strings = {}) {
    const QString path = QDir(dir).filePath(QStringLiteral("texts.xlsx"));
    QFile::remove(path);
    writeZip(path, xlsxParts(rows, strings));
    return platform::sheet::readXlsx(path, Layout::FirstSheet);
}

// References resolved in a few steps each, CR LF and a lone CR read as LF
// (a CR written as a reference stays, as openpyxl writes one), escapes of
// characters XML cannot carry, CDATA taken as it stands but for its line
// ends: in inline, shared and formula texts alike.
TEST(SheetXlsxTexts, AreReadAsXmlReadsThem) {
    const struct {
        const char *name;
        QByteArray cell; // inside <row>: a cell whose text is shared string 0, or its own
        QByteArray shared;
        QString text;
    } cases[] = {
        {"character references", "<c t=\"inlineStr\"><is><t>&#20013;&#x6587;&#x5B57;&#128512;&#065;</t></is></c>", {},
         QStringLiteral("中文字😀A")},
        {"entity references", "<c t=\"inlineStr\"><is><t>&lt;&gt;&amp;&quot;&apos;</t></is></c>", {}, QStringLiteral("<>&\"'")},
        {"line ends", "<c t=\"inlineStr\"><is><t>a\r\nb\rc\nd</t></is></c>", {}, QStringLiteral("a\nb\nc\nd")},
        {"a CR written as a reference", "<c t=\"inlineStr\"><is><t>a&#13;\nb&#xD;</t></is></c>", {}, QStringLiteral("a\r\nb\r")},
        {"CDATA", "<c t=\"inlineStr\"><is><t><![CDATA[a\r\nb\r&#13;]]></t></is></c>", {}, QStringLiteral("a\nb\n&#13;")},
        {"escapes", "<c t=\"inlineStr\"><is><t>_x000D__x4E2D__x005F_x0041_</t></is></c>", {}, QStringLiteral("\r中_x0041_")},
        {"rich-text runs", "<c t=\"inlineStr\"><is><r><t>a\r\n</t></r><r><rPr><b/></rPr><t>&#20013;</t></r></is></c>", {},
         QStringLiteral("a\n中")},
        {"formula text", "<c t=\"str\"><f>A2</f><v>a\r\nb&#13;c</v></c>", {}, QStringLiteral("a\nb\rc")},
        {"shared string", "<c t=\"s\"><v>0</v></c>", "<si><t>a\rb&amp;&#x4E2D;</t></si>", QStringLiteral("a\nb&中")},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = readSheetXml(dir.path(), "<row r=\"1\">" + c.cell + "</row>", c.shared);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.table.cell(0, 0), c.text);
    }
}

// A reference to an unknown entity or to a character XML cannot hold is
// damage, not a character.
TEST(SheetXlsxTexts, BadReferencesAreRefused) {
    QTemporaryDir dir;
    for (const char *text : {"&#0;", "&#xD800;", "&#1114112;", "&#x110000;", "&#;", "&#x;", "&#12a;", "&#X41;",
                             "&nbsp;", "&#20013", "&#00000000000065;"}) {
        SCOPED_TRACE(text);
        const Result r =
            readSheetXml(dir.path(), QByteArray("<row r=\"1\"><c t=\"inlineStr\"><is><t>a") + text + "</t></is></c></row>");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("工作表已损坏：文字中有无效的引用"));
    }
}

// ------------------------------------------------------------ what each kind of work is charged

// A sheet with a few thousand pieces of one kind costs exactly their charges
// more than the same sheet without them: every byte inflated, token,
// attribute, text, reference and escape counts, whatever the seconds.
TEST(SheetBudget, EachKindOfMarkupIsChargedItsUnits) {
    using G = CellGrid;
    const QByteArray cell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x";
    const QByteArray cellEnd = "</t></is></c></row>";
    const struct {
        const char *name;
        QByteArray piece; // after the cell (or inside its text when `inText`)
        bool inText;
        qint64 units;     // what one piece costs
    } cases[] = {
        {"comments", "<!---->", false, 7 * G::kByteWork + G::kTokenWork},
        {"instructions", "<?a b?>", false, 7 * G::kByteWork + G::kTokenWork},
        {"empty elements", "<x/>", false, 4 * G::kByteWork + 2 * G::kTokenWork},
        {"elements", "<x></x>", false, 7 * G::kByteWork + 2 * G::kTokenWork},
        {"attributes", "<x a=\"\" b=\"\"/>", false, 14 * G::kByteWork + 2 * G::kTokenWork + 2 * G::kAttributeWork},
        {"valueless cells", "<row r=\"2\"><c r=\"B2\"/></row>", false,
         28 * G::kByteWork + 4 * G::kTokenWork + 2 * G::kAttributeWork},
        // Cells on one place, written over: each is charged as placed.
        {"emptied cells", "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>9</v></c></row>", false,
         45 * G::kByteWork + 6 * G::kTokenWork + 3 * G::kAttributeWork + G::kEmptyCellWork},
        {"cells", "<row r=\"2\"><c r=\"B2\" t=\"str\"><v>a</v></c></row>", false,
         47 * G::kByteWork + 6 * G::kTokenWork + 3 * G::kAttributeWork + G::kKeptCharWork + G::kCellWork},
        {"cells of their own text", "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>a</t></is></c></row>", false,
         62 * G::kByteWork + 8 * G::kTokenWork + 3 * G::kAttributeWork + G::kTextWork + G::kStringItemWork
             + G::kKeptCharWork + G::kCellWork},
        {"character references", "&#20013;", true, 8 * G::kByteWork + G::kReferenceWork + G::kKeptCharWork},
        {"entity references", "&lt;", true, 4 * G::kByteWork + G::kReferenceWork + G::kKeptCharWork},
        {"escapes", "_x4E2D_", true, 7 * G::kByteWork + G::kReferenceWork + G::kKeptCharWork},
        {"text", "a", true, G::kByteWork + G::kKeptCharWork},
    };
    QTemporaryDir dir;
    const Result plain = readSheetXml(dir.path(), cell + cellEnd);
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    const int n = 3000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rows = c.inText ? cell + c.piece.repeated(n) + cellEnd : cell + cellEnd + c.piece.repeated(n);
        const Result r = readSheetXml(dir.path(), rows);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.work - plain.work, n * c.units);
    }
}

// Records are charged their headers and bytes whatever they hold: thousands
// of empty CONTINUE records, and the strings of a string table each.
TEST(SheetBudget, EachRecordOfAnXlsIsChargedItsUnits) {
    using G = CellGrid;
    const int n = 2000; // the string table stays one record
    auto table = [](int strings) {
        QByteArray sst;
        biff::put32(sst, quint32(strings));
        biff::put32(sst, quint32(strings));
        return longRecord(0x00FC, sst + QByteArray(3, '\0').repeated(strings));
    };
    const Result plain = platform::sheet::readXlsBytes(biff::workbook(labelSst(0, 0), table(1)), Layout::FirstSheet);
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    const struct {
        const char *name;
        QByteArray globals;
        qint64 units;
    } cases[] = {
        {"empty CONTINUE records", table(1) + biff::record(0x003C, {}).repeated(n), G::kRecordWork + 4 * G::kByteWork},
        {"one-byte CONTINUE records", table(1) + biff::record(0x003C, "x").repeated(n), G::kRecordWork + 5 * G::kByteWork},
        {"empty shared strings", table(1 + n), 3 * G::kByteWork + G::kStringWork},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = platform::sheet::readXlsBytes(biff::workbook(labelSst(0, 0), c.globals), Layout::FirstSheet);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.work - plain.work, n * c.units);
    }
}

// A number is read in one pass whatever its length, and charged by it.
TEST(SheetBudget, LongNumbersAreChargedByTheirLength) {
    QTemporaryDir dir;
    auto number = [&](int digits) {
        return readSheetXml(dir.path(), "<row r=\"1\"><c r=\"A1\"><v>1" + QByteArray(digits - 1, '0') + "</v></c></row>");
    };
    const Result shorter = number(64), longer = number(64 + 100000);
    ASSERT_TRUE(shorter.ok && longer.ok);
    EXPECT_EQ(shorter.table.cell(0, 0), QStringLiteral("1") + QString(63, QLatin1Char('0')));
    // Beyond any double: shown as written, cut as any text.
    EXPECT_EQ(longer.table.cell(0, 0), QStringLiteral("1") + QString(32766, QLatin1Char('0')));
    // Each digit read, and the more characters kept.
    EXPECT_EQ(longer.work - shorter.work,
              100000 * (CellGrid::kByteWork + CellGrid::kValueCharWork) + (32767 - 64) * CellGrid::kKeptCharWork);
}

// A reading that passes its allowance of processor time is refused, what
// its units missed or not; a reading after it has its own allowance.
TEST(SheetBudget, AReadingPastItsProcessorTimeIsRefused) {
    QTemporaryDir dir;
    const QString xlsx = QDir(dir.path()).filePath(QStringLiteral("many.xlsx"));
    writeZip(xlsx, xlsxParts(times("<row><c><v>1</v></c></row>", 5000)));
    QByteArray cells;
    for (int r = 0; r < 5000; ++r)
        cells += biff::number(r, 0, 1);
    const QByteArray xls = biff::workbook(cells);
    auto both = [&] {
        return std::pair{platform::sheet::readXlsx(xlsx, Layout::FirstSheet), platform::sheet::readXlsBytes(xls, Layout::FirstSheet)};
    };
    platform::setReadingCpuSecondsForTests(0);
    const auto [late, lateXls] = both();
    platform::setReadingCpuSecondsForTests(-1);
    for (const Result &r : {late, lateXls}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("读取这个文件用时太长，无法读取"));
        EXPECT_TRUE(r.table.rows.empty());
    }
    const auto [inTime, inTimeXls] = both();
    EXPECT_TRUE(inTime.ok && inTimeXls.ok);
    EXPECT_EQ(inTime.table.rows.size(), 5000u);
    EXPECT_EQ(inTimeXls.table.rows.size(), 5000u);
}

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
// 1,000 rows of 500 numbers, read within the budget: every cell charged, the
// memory under 200 MB, the time under the backstop.
TEST(SheetLimits, TheLargestSheetsReadWithinTheBudget) {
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
        const testenv::ReadProbe p = probe(path);
        ASSERT_TRUE(p.reported);
        std::printf("%d x %d: %.2f s, %.0f MB, %lld units\n", rows, cols, p.cpuSeconds, p.peakMB, qlonglong(p.work));
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(p.cells, rows * cols);
        EXPECT_GE(p.work, placed(rows * cols));
        EXPECT_LT(p.cpuSeconds, 2 * platform::kReadingCpuSeconds);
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
