// The table of every kind of work the readers do: each kind read at its
// worst (the form of it that costs most for what it is charged), timed as
// this thread's processor time against the work units the reading was
// charged, and set beside plain text read just before it. The readers' units
// are set from this table, so that a unit costs about the same whatever its
// kind (within 2 ×): the budget of work then bounds the time of any file.
// A few rows show cheaper forms of a kind, charged more than they cost, and
// CSV's units cost less than the others': they also bound the memory of a
// file's cells and rows, which CSV's few steps a byte leave the largest cost.
//
//   build/bench/bench_readercosts [part of a kind's name …]
#include "bench/sheetbooks.h"
#include "platform/codepage.h"
#include "platform/cputime.h"
#include "platform/picture.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"
#include "tests/common/biffwrite.h"
#include "tests/common/jpegwrite.h"
#include "tests/common/picturewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using platform::sheet::CellGrid;
namespace biff = testenv::biff;
using testenv::be32;
using testenv::encode;
using testenv::gif;
using testenv::pngChunk;

// Only the difference of two calls on the same thread has a meaning here.
double threadSeconds() { return double(platform::threadCpuNanoseconds()) * 1e-9; }

// One reading: the units it was charged and what came of it.
struct Outcome {
    qint64 units = 0;
    QString verdict;
};
using Read = std::function<Outcome()>;

// `make` prepares the input and returns the reading of it. The two are apart so that building
// stays outside the measured time, and so that a large input is built only once its kind is
// chosen.
struct Kind {
    const char *name;
    const char *worst;
    std::function<Read(const QString &dir)> make;
};

// Counts the strings held in all rows, empty ones included. The units are passed on for a failed
// reading too, so a refused file still gets a cost per unit.
Outcome sheetOutcome(const platform::sheet::Result &r) {
    qint64 cells = 0;
    for (const QStringList &row : r.table.rows)
        cells += row.size();
    return {r.work, r.ok ? QStringLiteral("read, %1 places").arg(cells) : r.error};
}

// ---- xlsx

Read xlsx(const QString &dir, const char *name, const QByteArray &sheetData, const QByteArray &strings = {},
          const QByteArray &after = {}) {
    // The returned reading holds only the path, so `dir` must still exist whenever it is called;
    // main keeps the folder until it ends.
    const QString path = QDir(dir).filePath(QLatin1String(name));
    bench::writeBook(path, sheetData, strings, bench::kStyles, after);
    return [path] { return sheetOutcome(platform::sheet::readXlsx(path, platform::sheet::Layout::FirstSheet)); };
}

// `rows` rows of one cell made by `cell` from the row's number.
QByteArray column(int rows, const std::function<QByteArray(int)> &cell) {
    // Rows are numbered from 1, and `cell` gets that number to vary its content. Most kinds give
    // their cells no reference of their own, which leaves the column to the cell's position in the
    // row. Callers go up to 1,048,576 rows, the height of an xlsx sheet.
    QByteArray xml;
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + cell(r) + "</row>";
    return xml;
}

// One cell, then `piece` `times` times.
QByteArray after(const QByteArray &piece, int times) {
    // The pieces follow the closed row inside the sheet data: after("<x/>", 2) gives the row of A1
    // and then <x/><x/>. They belong to no cell, so their cost is that of the markup alone.
    return "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + piece.repeated(times);
}

// `content` goes in as it is, without escaping, which lets the kinds below put comments, CDATA
// sections, runs and references inside a cell.
QByteArray inlineCell(const QByteArray &content) { return "<c t=\"inlineStr\"><is>" + content + "</is></c>"; }

// Recipients as an import sheet holds them: ten texts a row.
QStringList recipient(int i) {
    // The second text is padded to eight digits after its prefix, so its length stays the same for
    // every row. The remainders make some texts recur: recipient(100) has 公司3 and 备注0.
    return {QStringLiteral("收件人%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i), QStringLiteral("浙江省"), QStringLiteral("杭州市"),
            QStringLiteral("西湖区"), QStringLiteral("310012"), QStringLiteral("公司%1").arg(i % 97),
            QStringLiteral("备注%1").arg(i % 5), QStringLiteral("文具")};
}

// Every character outside ASCII as a character reference, as openpyxl writes.
QByteArray referenced(const QString &s) {
    QByteArray out;
    // Goes by UTF-16 units, so it suits only text without surrogate pairs, such as recipient()
    // makes. 中 becomes &#20013;, eight bytes where UTF-8 needs three. ASCII passes unescaped, so
    // the text must hold no "&" or "<".
    for (const QChar c : s)
        out += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "&#" + QByteArray::number(c.unicode()) + ';';
    return out;
}

// Both forms hold the same texts in the same cells; what differs between their two rows of the
// table comes from the references.
QByteArray recipientRows(int rows, bool references) {
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\">";
        const QStringList fields = recipient(r);
        for (int c = 0; c < fields.size(); ++c)
            xml += "<c r=\"" + bench::columnName(c) + n + "\" t=\"inlineStr\"><is><t>"
                   + (references ? referenced(fields[c]) : fields[c].toUtf8()) + "</t></is></c>";
        xml += "</row>";
    }
    return xml;
}

// ---- CSV

Read csv(const QString &dir, const char *name, const QByteArray &bytes) {
    const QString path = QDir(dir).filePath(QLatin1String(name));
    QFile f(path);
    // A file cut short would be timed as if it were whole, so a failed write ends the program. The
    // file is closed on return from this function, before the reading first opens it.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    return [path] { return sheetOutcome(platform::sheet::readCsv(path, QStringLiteral("@@@"))); };
}

// `cell` repeated to rows of `perRow` cells, CR LF after each, until the
// file holds `bytes`.
QByteArray csvRows(const QByteArray &cell, int perRow, qint64 bytes) {
    // The division rounds down, so the file never exceeds `bytes`. Ten cells of 30 letters make a
    // row of 300 + 9 commas + 2 = 311 bytes, and 16 MB hold 53,946 of them. A row longer than
    // `bytes` would give an empty file.
    QByteArray row;
    for (int c = 0; c < perRow; ++c)
        row += (c ? "," : "") + cell;
    row += "\r\n";
    return row.repeated(qsizetype(bytes / row.size()));
}

constexpr qint64 kMB = 1024 * 1024;
const QByteArray kFourByte("\x81\x30\x81\x30");     // U+0080
const QByteArray kFourByteHigh("\x90\x30\x81\x30"); // U+10000
const QByteArray kNotFourByte("\x85\x30\x85\x30");  // shaped as one, none: each byte "?" or a digit

// ---- xls

Read xls(const QByteArray &cells, const QByteArray &globals = {}) {
    // The workbook is built here and kept in memory by the reading, so no file access is timed and
    // these kinds need no folder.
    const QByteArray file = biff::workbook(cells, globals);
    return [file] { return sheetOutcome(platform::sheet::readXlsBytes(file, platform::sheet::Layout::FirstSheet)); };
}

// `index` counts from 0 in the shared-string table: 24 names the last of 25 strings.
QByteArray labelSst(int row, int col, quint32 index) {
    QByteArray d = biff::cellHead(row, col, 15);
    biff::put32(d, index);
    return biff::record(0x00FD, d);
}

// A record whose body goes on in CONTINUE records of `part` bytes.
QByteArray continued(quint16 type, const QByteArray &body, int part) {
    // The first part keeps the record's own type. The 2.2 million empty strings make a body of
    // 6,600,008 bytes, which in parts of 8,224 becomes one record and 802 CONTINUE records, the
    // last of 4,360 bytes. A body no longer than `part` gets no CONTINUE.
    QByteArray out = biff::record(type, body.left(part));
    for (qsizetype at = part; at < body.size(); at += part)
        out += biff::record(0x003C, body.mid(at, part));
    return out;
}

// The table opens with two counts, of uses and of distinct strings; both are set to `count`,
// however many cells refer to it. `each` is a whole string with its header: three zero bytes are a
// length of 0 and a flag byte, an empty string.
QByteArray stringTable(int count, const QByteArray &each) {
    QByteArray sst;
    biff::put32(sst, quint32(count));
    biff::put32(sst, quint32(count));
    return sst + each.repeated(count);
}

// ---- pictures

Read picture(const QByteArray &bytes) {
    return [bytes] {
        // A fresh allowance for each reading; one shared by the five rounds would carry the work
        // of earlier rounds into the later ones. The units charged are what is gone from kMaxWork
        // at the end, also when the picture is refused.
        platform::picture::Allowance a;
        const QImage img = platform::picture::fromBytes(bytes, &a);
        return Outcome{platform::picture::kMaxWork - a.work,
                       img.isNull() ? QStringLiteral("refused")
                                    : QStringLiteral("read %1 × %2").arg(img.width()).arg(img.height())};
    };
}

// A PNG whose rows (a filter byte and the pixels each) are `raw`, its
// compressed data in chunks of `chunk` bytes.
QByteArray pngOf(int width, int height, int depth, int colour, const QByteArray &raw, int chunk = 65536,
                 bool interlaced = false) {
    // Thirteen bytes in the order PNG fixes: width, height, depth, colour type, compression and
    // filter method (both 0), interlacing. `raw` is not checked against them: for 2,800 pixels of
    // four bytes the caller must supply 11,201 bytes a row.
    QByteArray header = be32(quint32(width)) + be32(quint32(height)) + char(depth) + char(colour) + QByteArray(2, '\0')
                        + char(interlaced);
    const QByteArray z = testenv::zlibOf(raw, 6);
    QByteArray out = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    // The cuts may fall anywhere, because a decoder joins the data of all IDAT chunks into one
    // stream.
    for (qsizetype at = 0; at < z.size(); at += chunk)
        out += pngChunk("IDAT", z.mid(at, chunk));
    return out + pngChunk("IEND", {});
}

// Rows of a grey picture: a filter byte and the pixels, noise that does not
// compress.
QByteArray noiseRows(int rowBytes, int height) {
    QByteArray raw;
    // `rowBytes` leaves out the filter byte, hence the + 1.
    raw.reserve(qsizetype(rowBytes + 1) * height);
    // A fixed seed gives the same bytes in every run, so timings can be compared. The unsigned
    // arithmetic wraps at 32 bits by definition, and the top byte is taken because the low bits of
    // such a generator repeat after short periods.
    quint32 seed = 1;
    for (int y = 0; y < height; ++y) {
        raw += char(y % 5); // every filter, in turn
        for (int x = 0; x < rowBytes; ++x)
            raw += char((seed = seed * 1103515245u + 12345u) >> 24);
    }
    return raw;
}

// Colour noise: nothing in it compresses.
QImage noise(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        // A Format_RGB32 pixel is one 32-bit word, so a line can be filled as words. The shift
        // leaves 24 random bits for the three colours, and the top byte is set to 0xff, as the
        // format expects.
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | ((seed = seed * 1103515245u + 12345u) >> 8);
    }
    return img;
}

// ---- the table

std::vector<Kind> kinds() {
    // 32,767 characters is the most text an Excel cell holds.
    const QByteArray k32k(32767, 'a');
    return {
        {"plain text", "100,000 recipients of ten inline texts", [](const QString &d) {
             return xlsx(d, "plain.xlsx", recipientRows(100000, false));
         }},
        // Markup
        {"white space", "2,000 elements of 60,000 spaces", [](const QString &d) {
             // 2,000 × 60,000 makes 120 million spaces, with hardly any markup between them.
             return xlsx(d, "space.xlsx", after("<x>" + QByteArray(60000, ' ') + "</x>", 2000));
         }},
        {"empty elements", "<x/> 32 million times", [](const QString &d) {
             // Four bytes each, 128 million bytes of XML in all. The next kinds of bare markup
             // come to a similar size: 18 million times seven bytes is 126 million, 25 million
             // times five is 125 million.
             return xlsx(d, "empty.xlsx", after("<x/>", 32000000));
         }},
        {"start and end tags", "<x></x> 18 million times", [](const QString &d) {
             return xlsx(d, "tags.xlsx", after("<x></x>", 18000000));
         }},
        {"attributes", "200,000 elements of 99 empty attributes", [](const QString &d) {
             // Each attribute takes five bytes with its space, so an element has 499 bytes and the
             // 200,000 of them just under 100 million.
             QByteArray e = "<x";
             for (int i = 0; i < 99; ++i)
                 e += " a=\"\"";
             return xlsx(d, "attributes.xlsx", after(e + "/>", 200000));
         }},
        {"comments", "<!----> 18 million times", [](const QString &d) {
             return xlsx(d, "comments.xlsx", after("<!---->", 18000000));
         }},
        {"instructions", "<?a?> 25 million times", [](const QString &d) {
             return xlsx(d, "instructions.xlsx", after("<?a?>", 25000000));
         }},
        {"text between comments", "every character of 4,000 cells followed by <!---->", [](const QString &d) {
             // Each comment ends a run of text, so a cell's value has to be put together from
             // 4,000 pieces of one character: 16 million pieces in the sheet, eight bytes of XML
             // apiece.
             return xlsx(d, "textpieces.xlsx", column(4000, [](int) { return inlineCell("<t>" + QByteArray("a<!---->").repeated(4000) + "</t>"); }));
         }},
        {"CDATA sections", "one character each, 4,000 a cell in 2,000 cells", [](const QString &d) {
             // Thirteen bytes of XML for one character of text; 8 million sections make 104
             // million bytes.
             return xlsx(d, "cdata.xlsx", column(2000, [](int) { return inlineCell("<t>" + QByteArray("<![CDATA[a]]>").repeated(4000) + "</t>"); }));
         }},
        {"rich-text runs", "<r><t>a</t></r>, 4,000 a cell in 2,000 cells", [](const QString &d) {
             return xlsx(d, "runs.xlsx", column(2000, [](int) { return inlineCell(QByteArray("<r><t>a</t></r>").repeated(4000)); }));
         }},
        {"values between comments", "<v> of 4,000 digits, each followed by <!---->", [](const QString &d) {
             // The same splitting as in the inline texts above, but inside <v>, with t="str"
             // making the digits a text and not a number.
             return xlsx(d, "vpieces.xlsx", column(4000, [](int) { return "<c t=\"str\"><v>" + QByteArray("1<!---->").repeated(4000) + "</v></c>"; }));
         }},
        // References and escapes
        {"character references", "&#20013; 4,000 a cell", [](const QString &d) {
             // Eight bytes for each character, 16 million references in the sheet. The short form
             // below spends four bytes on one, so more of them fit into the same amount of XML.
             return xlsx(d, "refs.xlsx", column(4000, [](int) { return inlineCell("<t>" + QByteArray("&#20013;").repeated(4000) + "</t>"); }));
         }},
        {"character references, short", "&#9; 4,000 a cell", [](const QString &d) {
             return xlsx(d, "shortrefs.xlsx", column(6000, [](int) { return inlineCell("<t>" + QByteArray("&#9;").repeated(4000) + "</t>"); }));
         }},
        {"entity references", "&amp; 4,000 a cell", [](const QString &d) {
             return xlsx(d, "entities.xlsx", column(6000, [](int) { return inlineCell("<t>" + QByteArray("&lt;").repeated(4000) + "</t>"); }));
         }},
        {"escapes", "_x4E2D_ 4,600 a cell", [](const QString &d) {
             // An escape is seven characters long, so 4,600 of them are 32,200 before decoding,
             // still under the 32,767 of a cell, and 4,600 after it.
             return xlsx(d, "escapes.xlsx", column(4000, [](int) { return inlineCell("<t>" + QByteArray("_x4E2D_").repeated(4600) + "</t>"); }));
         }},
        {"openpyxl recipients", "100,000 recipients, every Chinese character a reference", [](const QString &d) {
             return xlsx(d, "openpyxl.xlsx", recipientRows(100000, true));
         }},
        // Values
        {"numbers of 15 digits", "a full sheet's height, as written", [](const QString &d) {
             // Adding the row number to 10^14 keeps every value at 15 digits, which a double
             // carries without loss.
             return xlsx(d, "numbers15.xlsx", column(1048576, [](int r) { return "<c><v>" + QByteArray::number(100000000000000LL + r) + "</v></c>"; }));
         }},
        {"numbers shown anew", "a full sheet's height of exponent numbers", [](const QString &d) {
             // Fourteen digits and one from the row number make 15 significant ones. The exponent
             // is what sets this kind apart from the one above, whose numbers are shown as
             // written.
             return xlsx(d, "exponents.xlsx", column(1048576, [](int r) { return "<c><v>1.2345678901234" + QByteArray::number(r % 10) + "E-7</v></c>"; }));
         }},
        {"numbers of 64 digits", "200,000 cells", [](const QString &d) {
             // The first digit runs from 1 to 9, so no number starts with a zero and all 64 digits
             // count.
             return xlsx(d, "numbers64.xlsx", column(200000, [](int r) { return "<c><v>" + QByteArray::number(r % 9 + 1) + QByteArray(63, '7') + "</v></c>"; }));
         }},
        {"numbers of a megabyte", "100 cells of a million digits", [](const QString &d) {
             return xlsx(d, "numbers1m.xlsx", column(100, [](int) { return "<c><v>1" + QByteArray(1000000, '3') + "</v></c>"; }));
         }},
        {"ISO dates", "a full sheet's height", [](const QString &d) {
             // The days run from 01 to 28, padded to two digits, so every date exists.
             return xlsx(d, "isodates.xlsx", column(1048576, [](int r) { return "<c t=\"d\"><v>2024-03-" + QByteArray::number(r % 28 + 1).rightJustified(2, '0') + "T08:30:00</v></c>"; }));
         }},
        {"date numbers", "a full sheet's height", [](const QString &d) {
             // The s="2" picks a style from bench::kStyles, and this kind depends on that style
             // being a date format. The values run from 40000.25 to 48999.25, the fraction being
             // six in the morning.
             return xlsx(d, "datenumbers.xlsx", column(1048576, [](int r) { return "<c s=\"2\"><v>" + QByteArray::number(40000 + r % 9000) + ".25</v></c>"; }));
         }},
        {"valueless cells", "<c r=\"B2\"/> 11 million times", [](const QString &d) {
             // All the cells name the same place, so the sheet stays tiny while 11 million cell
             // elements are gone through.
             return xlsx(d, "valueless.xlsx", "<row r=\"2\">" + QByteArray("<c r=\"B2\"/>").repeated(11000000) + "</row>");
         }},
        {"cells placed", "a full sheet's height of one-character texts", [](const QString &d) {
             return xlsx(d, "cells.xlsx", column(1048576, [](int) { return QByteArray("<c t=\"str\"><v>a</v></c>"); }));
         }},
        // Shared strings
        {"shared-string lookups", "a full sheet's height, out of order", [](const QString &d) {
             QByteArray strings;
             for (int i = 0; i < 1048576; ++i)
                 strings += "<si><t>" + QByteArray::number(i) + "</t></si>";
             // 7919 is odd and so shares no factor with 1,048,576 (2^20): each string is looked up
             // exactly once, in jumps of 7,919 places (7919, 15838, …). The product passes 8
             // thousand million in the last rows, hence the 64-bit multiplication.
             return xlsx(d, "shuffled.xlsx", column(1048576, [](int r) { return "<c t=\"s\"><v>" + QByteArray::number(qint64(r) * 7919 % 1048576) + "</v></c>"; }), strings);
         }},
        {"shared strings out of range", "3 million cells on one place", [](const QString &d) {
             // The table has a single string, so each index misses it; with all cells on A1 the
             // result does not grow.
             return xlsx(d, "outofrange.xlsx", "<row r=\"1\">" + QByteArray("<c r=\"A1\" t=\"s\"><v>99999999</v></c>").repeated(3000000) + "</row>", "<si><t>a</t></si>");
         }},
        {"empty shared strings", "<si/> 25 million times", [](const QString &d) {
             return xlsx(d, "emptyshared.xlsx", "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>", QByteArray("<si/>").repeated(25000000));
         }},
        {"long shared strings", "4,000 of 32,767 characters", [k32k](const QString &d) {
             // Rows count from 1 and shared strings from 0, hence r - 1: each row gets a string of
             // its own.
             return xlsx(d, "longshared.xlsx", column(4000, [](int r) { return "<c t=\"s\"><v>" + QByteArray::number(r - 1) + "</v></c>"; }),
                         ("<si><t>" + k32k + "</t></si>").repeated(4000));
         }},
        // Merges
        {"merge steps", "5,000 merges of 2 × 100 cells beside 10,000 cells", [](const QString &d) {
             QByteArray merges;
             // CW is the 101st column, so B to CW is 100 columns. The first merge is B1:CW2 and
             // the last B9999:CW10000: they do not overlap, and together they run beside all
             // 10,000 rows.
             for (int i = 0; i < 5000; ++i)
                 merges += "<mergeCell ref=\"B" + QByteArray::number(i * 2 + 1) + ":CW" + QByteArray::number(i * 2 + 2) + "\"/>";
             return xlsx(d, "mergesteps.xlsx", column(10000, [](int) { return QByteArray("<c><v>1</v></c>"); }), {},
                         "<mergeCells>" + merges + "</mergeCells>");
         }},
        {"merge walks", "100,000 sheet-wide merges beside 200,000 cells", [](const QString &d) {
             // Every merge covers the whole sheet except column A, and the cells stand in column
             // A. So no cell lies in a merge, yet each row that has a cell is crossed by all
             // 100,000.
             return xlsx(d, "mergewalks.xlsx", column(200000, [](int) { return QByteArray("<c><v>1</v></c>"); }), {},
                         "<mergeCells>" + QByteArray("<mergeCell ref=\"B1:XFD1048576\"/>").repeated(100000) + "</mergeCells>");
         }},
        // CSV
        {"CSV plain text", "16 MB of ten ASCII cells of 30 characters a row", [](const QString &d) {
             return csv(d, "plain.csv", csvRows(QByteArray(30, 'a'), 10, 16 * kMB));
         }},
        {"CSV GBK characters", "16 MB of cells of 16", [](const QString &d) {
             // Sixteen characters are 32 bytes in GBK and 48 in UTF-8, so of these two files of
             // equal size the UTF-8 one holds fewer characters.
             return csv(d, "gbk.csv", csvRows(platform::gbk::encode(QStringLiteral("中文汉字收件地址").repeated(2)), 10, 16 * kMB));
         }},
        {"CSV UTF-8 characters", "16 MB of cells of 16", [](const QString &d) {
             return csv(d, "utf8.csv", csvRows(QStringLiteral("中文汉字收件地址").repeated(2).toUtf8(), 10, 16 * kMB));
         }},
        {"CSV four-byte characters", "16 MB of cells of 8", [](const QString &d) {
             return csv(d, "four.csv", csvRows(kFourByte.repeated(8), 10, 16 * kMB));
         }},
        {"CSV four-byte characters from U+10000", "16 MB of cells of 8", [](const QString &d) {
             return csv(d, "four10000.csv", csvRows(kFourByteHigh.repeated(8), 10, 16 * kMB));
         }},
        {"CSV invalid four-byte sequences", "32 MB in cells of 16", [](const QString &d) {
             return csv(d, "invalid.csv", csvRows(kNotFourByte.repeated(16), 10, 32 * kMB));
         }},
        {"CSV invalid four-byte sequences, cut", "64 MB in one cell a row of 65,536 bytes", [](const QString &d) {
             // 16,384 sequences of four bytes fill the 65,536. With CR LF a row takes 65,538
             // bytes, so 1,023 rows fit into the 64 MB.
             return csv(d, "invalidlong.csv", csvRows(kNotFourByte.repeated(16384), 1, 64 * kMB));
         }},
        {"CSV quotes", "one quoted cell of 64 MB of doubled quotes", [](const QString &d) {
             // The count is even: the first quote opens the cell, the last closes it, and the
             // 33,554,431 pairs between them each stand for one quote.
             return csv(d, "quotes.csv", QByteArray(64 * kMB, '"'));
         }},
        {"CSV quoted cells of quotes", "32 MB of cells of 100 doubled quotes", [](const QString &d) {
             // The outer two quotes delimit the cell; the 200 inside are the 100 doubled ones.
             return csv(d, "quotecells.csv", csvRows("\"" + QByteArray(200, '"') + "\"", 10, 32 * kMB));
         }},
        {"CSV removed characters", "64 MB of cells of one letter and 99 \"=\"", [](const QString &d) {
             return csv(d, "equals.csv", csvRows("a" + QByteArray(99, '='), 10, 64 * kMB));
         }},
        {"CSV line breaks in quotes", "16 MB of quoted cells of ten lines", [](const QString &d) {
             // Inside quotes CR LF is part of the cell, so only the one that csvRows adds ends a
             // row.
             return csv(d, "breaks.csv", csvRows("\"" + QByteArray("a\r\n").repeated(10) + "\"", 10, 16 * kMB));
         }},
        {"CSV long cells cut", "64 MB of cells of 65,536 letters", [](const QString &d) {
             return csv(d, "long.csv", csvRows(QByteArray(65536, 'a'), 1, 64 * kMB));
         }},
        {"CSV short cells", "2 MB of rows of 1,000 one-letter cells", [](const QString &d) {
             // A row has 2,001 bytes, so 1,048 rows fit: about a million cells from 2 MB. The
             // empty cells below need only 1,001 bytes a row and reach 1,047 rows, again about a
             // million.
             return csv(d, "short.csv", csvRows("a", 1000, 2 * kMB));
         }},
        {"CSV empty cells", "1 MB of rows of 1,000 empty cells", [](const QString &d) {
             return csv(d, "empty.csv", csvRows("", 1000, 1 * kMB));
         }},
        {"CSV rows", "a million rows of one letter", [](const QString &d) {
             return csv(d, "rows.csv", QByteArray("a\r\n").repeated(1000000));
         }},
        // xls records
        {"xls numbers", "65,536 rows of 16 NUMBER records", [](const QString &) {
             QByteArray cells;
             // 65,536 rows is the height of an xls sheet; times 16 that is 1,048,576 cells. The
             // values all differ, since a row's sixteen span 15 and the next row starts 16.5
             // higher, and odd rows have a fraction of a half.
             for (int r = 0; r < 65536; ++r)
                 for (int c = 0; c < 16; ++c)
                     cells += biff::number(r, c, r * 16.5 + c);
             return xls(cells);
         }},
        {"xls numbers on one cell", "RK records, 480,000 on one cell (written over: cheaper than its units)", [](const QString &) {
             QByteArray d = biff::cellHead(0, 0, 15);
             // An RK number keeps flags in its two lowest bits: the 2 marks an integer, and the 7
             // above it is the value.
             biff::put32(d, (7u << 2) | 2u);
             return xls(biff::record(0x027E, d).repeated(480000));
         }},
        {"xls cells of a MULRK", "65,536 rows of 16", [](const QString &) {
             QByteArray cells;
             for (int r = 0; r < 65536; ++r)
                 cells += biff::mulrk(r, 0, 16, r);
             return xls(cells);
         }},
        {"xls empty CONTINUE records", "1.6 million", [](const QString &) {
             // The length is passed because the string's header contains zero bytes, at which the
             // constructor would otherwise stop. The header gives five characters of one byte
             // each, so the string is complete before the first empty CONTINUE.
             return xls(labelSst(0, 0, 0), stringTable(1, QByteArray("\x05\0\0sssss", 8)) + biff::record(0x003C, {}).repeated(1600000));
         }},
        {"xls CONTINUE records", "strings of 60,000 characters, each character in a part of its own", [](const QString &) {
             QByteArray sst;
             biff::put32(sst, 25);
             biff::put32(sst, 25);
             // The SST record holds only the two counts; each string's length and flag byte follow
             // in a CONTINUE of their own.
             QByteArray records = biff::record(0x00FC, sst);
             QByteArray head;
             biff::put16(head, 60000);
             head += '\0';
             // A part that goes on within a string's characters starts with a new flag byte, so
             // each letter needs the zero in front of it. The 25 strings come to 1.5 million such
             // records.
             const QByteArray character = biff::record(0x003C, QByteArray("\0a", 2));
             for (int i = 0; i < 25; ++i)
                 records += biff::record(0x003C, head) + character.repeated(60000);
             return xls(labelSst(0, 0, 24), records);
         }},
        {"xls empty shared strings", "2.2 million", [](const QString &) {
             return xls(labelSst(0, 0, 0), continued(0x00FC, stringTable(2200000, QByteArray(3, '\0')), 8224));
         }},
        {"xls labels", "65,536 rows of four texts", [](const QString &) {
             QByteArray cells;
             // Label records carry their text themselves, so none of these 262,144 cells goes
             // through a shared-string table.
             for (int r = 0; r < 65536; ++r)
                 for (int c = 0; c < 4; ++c)
                     cells += biff::label(r, c, QStringLiteral("收件人%1").arg(r));
             return xls(cells);
         }},
        // Pictures
        {"PNG rows, colour", "2,800 × 2,800 with alpha, noise", [](const QString &) {
             // Colour type 6 is red, green, blue and alpha, at depth 8 four bytes a pixel; the row
             // length given to noiseRows must agree with that.
             return picture(pngOf(2800, 2800, 8, 6, noiseRows(2800 * 4, 2800)));
         }},
        {"PNG rows, grey", "7,000 × 7,000, noise", [](const QString &) {
             return picture(pngOf(7000, 7000, 8, 0, noiseRows(7000, 7000)));
         }},
        {"PNG rows, grey, flat", "7,000 × 7,000 of one grey", [](const QString &) {
             // 7,001 is the filter byte and the 7,000 pixels. All zero, it compresses to very
             // little, so this row shows the cost of the pixels with hardly any compressed data
             // behind them.
             return picture(pngOf(7000, 7000, 8, 0, QByteArray(qsizetype(7001) * 7000, '\0')));
         }},
        {"PNG rows, palette", "5,000 × 5,000, noise", [](const QString &) {
             QImage img(5000, 5000, QImage::Format_Indexed8);
             QList<QRgb> colours;
             // The indexes drawn below run over all of 0 to 255, so the table needs all 256
             // colours.
             for (int i = 0; i < 256; ++i)
                 colours << qRgb(i, 255 - i, i / 2);
             img.setColorTable(colours);
             quint32 seed = 3;
             for (int y = 0; y < 5000; ++y)
                 for (int x = 0; x < 5000; ++x)
                     img.scanLine(y)[x] = uchar((seed = seed * 1103515245u + 12345u) >> 24);
             return picture(encode(img, "PNG"));
         }},
        {"PNG rows, 16-bit", "2,000 × 2,000 colour", [](const QString &) {
             // Colour type 2 at depth 16 has three samples of two bytes, hence six bytes a pixel.
             return picture(pngOf(2000, 2000, 16, 2, noiseRows(2000 * 6, 2000)));
         }},
        {"PNG rows, interlaced", "3,000 × 3,000 colour with alpha in seven passes", [](const QString &) {
             // Every byte a valid filter type, so every row of every pass starts with one.
             qint64 rows = 0;
             // Each pass is its first column, first row, column step and row step.
             static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
             // Adds up bytes, not rows: a pass has its rows, rounded up, times a filter byte and
             // four bytes a pixel. The first pass is 375 rows of 1 + 375 × 4, 562,875 bytes; the
             // last is 1,500 rows of 1 + 3,000 × 4, 18,001,500 bytes.
             for (const auto &p : pass)
                 rows += qint64((3000 - p[1] + p[3] - 1) / p[3]) * (1 + (3000 - p[0] + p[2] - 1) / p[2] * 4);
             // Left uninitialized because the loop below sets every byte.
             QByteArray raw(rows, Qt::Uninitialized);
             quint32 seed = 5;
             for (char &c : raw)
                 c = char(((seed = seed * 1103515245u + 12345u) >> 24) % 5);
             return picture(pngOf(3000, 3000, 8, 6, raw, 65536, true));
         }},
        {"JPEG pixels", "3,000 × 3,000 colour noise, 4:2:0", [](const QString &) {
             return picture(encode(noise(3000, 3000), "JPEG"));
         }},
        {"JPEG pixels, progressive", "3,000 × 3,000 colour noise", [](const QString &) {
             return picture(encode(noise(3000, 3000), "JPEG", true));
         }},
        {"JPEG pixels without data", "8,000 × 5,600 colour, 4:2:0 (no data: cheaper than its units)", [](const QString &) {
             return picture(testenv::handMadeJpeg(8000, 5600, 3, false, false, {}));
         }},
        {"JPEG scans", "2,000 × 2,000 colour noise, its last scan repeated to 40", [](const QString &) {
             const QByteArray jpeg = encode(noise(2000, 2000), "JPEG", true);
             // FF DA starts a scan and FF D9 ends the picture. A scan's compressed data cannot
             // contain either by chance, since an FF there is followed by a zero byte or a restart
             // marker. From the last start to the end marker is therefore the last scan whole.
             const qsizetype last = jpeg.lastIndexOf("\xff\xda"), eoi = jpeg.lastIndexOf("\xff\xd9");
             const int written = int(jpeg.count("\xff\xda"));
             // The copies go in before the end marker. If the encoder wrote ten scans, 30 copies
             // bring them to 40.
             return picture(jpeg.left(eoi) + jpeg.mid(last, eoi - last).repeated(40 - written) + jpeg.mid(eoi));
         }},
        {"GIF pixels", "3,000 × 3,000", [](const QString &) {
             // The colour changes along diagonals, with every third pixel of a line set, so no row
             // is one long run of a colour.
             return picture(gif(3000, 3000, [](int x, int y) { return (x + y) % 3 == 0; }));
         }},
        {"BMP pixels", "5,000 × 5,000 colour", [](const QString &) {
             return picture(encode(noise(5000, 5000), "BMP"));
         }},
    };
}

// Also covers the counting of cells in sheetOutcome and the release of the table that was read,
// since both happen before read() returns.
double secondsOf(const Read &read, Outcome &outcome) {
    const double start = threadSeconds();
    outcome = read();
    return threadSeconds() - start;
}

} // namespace

// Each kind is read five times, each time just after plain text, and the
// least time of each is taken: the machine's load (other programs, a busy
// sibling core) slows some reads by half again or more, and the least of
// five is a read that went at full speed.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Arguments are parts of names, compared with case, and a kind runs if it contains any one of
    // them; without arguments all kinds run.
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    // Holds the files of all kinds made so far and is removed when main ends, so a full run needs
    // room for all of them together.
    QTemporaryDir dir;
    const std::vector<Kind> all = kinds();
    // Made whatever kinds were asked for, because the ratio in each row needs it.
    const Read plain = all.front().make(dir.path());
    std::printf("| kind | worst case | units | ms | ns per unit | × plain text | outcome |\n|---|---|---|---|---|---|---|\n");
    for (const Kind &k : all) {
        const QString name = QString::fromUtf8(k.name);
        if (!wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(), [&](const QString &w) { return name.contains(w); }))
            continue;
        // Builds the input before the clock is first read; the five rounds then read the same one.
        const Read read = k.make(dir.path());
        Outcome outcome, reference;
        // Higher than any real time, so the first round always replaces them.
        double least = 1e9, leastPlain = 1e9;
        for (int round = 0; round < 5; ++round) {
            // Plain text is timed again for every kind instead of once at the start, so both sides
            // of a ratio come from the same stretch of time.
            leastPlain = std::min(leastPlain, secondsOf(plain, reference));
            least = std::min(least, secondsOf(read, outcome));
        }
        // 0.5 s for 100 million units is 5 ns a unit. A reading that was charged nothing shows 0
        // instead of a division by zero.
        const double perUnit = outcome.units > 0 ? least * 1e9 / double(outcome.units) : 0;
        const double plainPerUnit = leastPlain * 1e9 / double(reference.units);
        // A ratio of 2 means that a unit of this kind takes twice the time of one of plain text,
        // so the same budget would last twice as long in seconds; below 1 the kind is charged more
        // than it costs.
        std::printf("| %s | %s | %lld | %.0f | %.2f | %.2f | %s |\n", k.name, k.worst, qlonglong(outcome.units), least * 1000,
                    perUnit, perUnit / plainPerUnit, qPrintable(outcome.verdict));
        // Output sent to a file or pipe is held in a buffer; flushing shows each row as soon as it
        // is measured and keeps the finished ones if the run is stopped.
        std::fflush(stdout);
    }
    return 0;
}
