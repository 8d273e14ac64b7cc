/*
 * Writes a minimal xlsx workbook straight into a zip archive, so that a benchmark decides the
 * exact markup a reader gets. The caller passes ready-made XML fragments for the rows, the shared
 * strings and, if wanted, the styles and what follows the sheet data; they are inserted unescaped
 * and unchecked. A helper turns column indexes into the letters that cell references need. Any
 * failure to create the archive or write a part aborts the program, so no benchmark goes on with a
 * broken file.
 */
#pragma once
// Workbooks written for the reader benchmarks: a one-sheet xlsx in the parts
// and markup Excel writes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>
#include <minizip/zip.h>
#include <utility>
#include <vector>

namespace bench {

inline const QByteArray kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Common start of the relationship types; the part's kind, such as worksheet, is appended.
inline const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Style 1 a text format, style 2 a date format.
inline const QByteArray kStyles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                                  "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"49\"/>"
                                  "<xf numFmtId=\"164\"/></cellXfs>";

// The sheet's <sheetData> holds `sheetData`; `after` follows it (merges).
inline void writeBook(const QString &path, const QByteArray &sheetData, const QByteArray &strings,
                      const QByteArray &styles = kStyles, const QByteArray &after = {}) {
    // The names have to agree across parts: the sheet's r:id rId1 is looked up in the
    // relationships, whose targets are relative to xl/.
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
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<styleSheet " + kNs + ">" + styles
             + "</styleSheet>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst " + kNs + ">" + strings + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<worksheet " + kNs + "><sheetData>"
             + sheetData + "</sheetData>" + after + "</worksheet>"},
    };
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        std::abort();
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info{};
        // Each part is opened, written and closed before the next. The data is deflated at level
        // 6, and the final 1 turns on zip64 for the entry.
        if (zipOpenNewFileInZip64(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1) != ZIP_OK
            || zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zf) != ZIP_OK)
            std::abort();
    }
    // Closing writes the archive's central directory, which readers need to find the parts.
    zipClose(zf, nullptr);
}

// Takes a zero-based index: 0 gives A, 25 Z, 26 AA. There is no zero digit, hence the c - 1 in
// each step. For 27, c starts at 28: 27 % 26 = 1 gives B, then c = 1 gives A in front, so AB.
inline QByteArray columnName(int c) {
    QByteArray s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(char('A' + (c - 1) % 26));
    return s;
}

} // namespace bench
