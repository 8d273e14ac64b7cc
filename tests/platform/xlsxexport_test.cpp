/*
 * Writes xlsx files into a temporary folder and reads them back with readXlsx, so the checks see
 * the stored workbook and not the writer's own state. One path goes from a RecordSet through a
 * Grid to exportGridXlsx; the other calls writeTextSheet directly with a size and a function that
 * gives the text of one cell. Failed and repeated writes are also judged by what the folder holds
 * afterwards. Each test has its own QTemporaryDir, which is deleted with its contents at the end
 * of the test.
 */
#include "platform/grid/export.h"
#include "platform/grid/grid.h"
#include "platform/xlsxexport.h"
#include "tests/common/xlsxread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Grid;
using platform::RecordSet;
using testenv::readXlsx;

namespace {

// Two records with texts that a numeric cell would spoil: leading zeros ("010010"), 21 digits,
// more than a double can hold, and "1.5E+3", which would turn into 1500. The null remark stands
// for an empty cell, and the angle brackets, ampersand and quotes need escaping in the workbook's
// XML.
RecordSet historyLike() {
    RecordSet rs;
    rs.columns = {QStringLiteral("流水号"), QStringLiteral("收件人"), QStringLiteral("收件人邮编"),
                  QStringLiteral("快递单号"), QStringLiteral("代收金额"), QStringLiteral("收件人备注")};
    rs.rows.push_back({12, QStringLiteral("张三"), QStringLiteral("010010"), QStringLiteral("007312345678901234567"),
                       QStringLiteral("100.00"), QVariant()});
    rs.rows.push_back({11, QStringLiteral("O'Brien 李"), QStringLiteral("000001"), QStringLiteral("1.5E+3"),
                       QStringLiteral("0"), QStringLiteral("<易碎> & \"轻放\"")});
    return rs;
}

QString tempPath(const QTemporaryDir &dir, const QString &name) { return QDir(dir.path()).filePath(name); }

// The workbook a spreadsheet program opens: one sheet "sheet1", the captions
// of every column (the hidden one too) and then every row, each cell text
// exactly as the grid shows it, typed and formatted as text.
TEST(XlsxExport, GridIsWrittenAsTextCellsUnderItsCaptions) {
    Grid g;
    g.setDataSource(historyLike());
    // Grid columns count from 1, so this hides the postcode column, which the export still has to
    // contain.
    g.setColHidden(3, true);
    g.setHeaderText(2, QStringLiteral("收件人姓名"));
    // The column comes first, then the row: this fills the null remark of the first record, so the
    // export must take the grid's current text and not the data source's.
    g.setText(6, 1, QStringLiteral("写入的格"));
    QTemporaryDir dir;
    const QString file = tempPath(dir, QStringLiteral("快递发货记录.xlsx"));
    QString error;
    ASSERT_TRUE(platform::exportGridXlsx(g, file, QStringLiteral("sheet1"), &error)) << error.toStdString();

    const testenv::XlsxBook book = readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheets, QStringList{QStringLiteral("sheet1")});
    // One caption row and two records.
    ASSERT_EQ(book.rows.size(), 3);
    EXPECT_EQ(book.row(0), (QStringList{"流水号", "收件人姓名", "收件人邮编", "快递单号", "代收金额", "收件人备注"}));
    EXPECT_EQ(book.row(1), (QStringList{"12", "张三", "010010", "007312345678901234567", "100.00", "写入的格"}));
    EXPECT_EQ(book.row(2), (QStringList{"11", "O'Brien 李", "000001", "1.5E+3", "0", "<易碎> & \"轻放\""}));
    for (const auto &row : book.rows)
        for (const auto &cell : row) {
            // In the xlsx format, type "s" is a string from the shared string table and "@" is the
            // number format for text. Together they keep "010010" a text even after someone edits
            // the cell.
            EXPECT_EQ(cell.type, QStringLiteral("s")) << cell.text.toStdString();
            EXPECT_EQ(cell.format, QStringLiteral("@")) << cell.text.toStdString();
        }
}

TEST(XlsxExport, EmptyTextsLeaveEmptyCellsAndAnEmptyListKeepsItsCaptions) {
    Grid g;
    RecordSet rs = historyLike();
    // Clearing only the rows keeps the six columns, which is where the captions come from.
    rs.rows.clear();
    g.setDataSource(rs);
    QTemporaryDir dir;
    const QString file = tempPath(dir, QStringLiteral("空.xlsx"));
    ASSERT_TRUE(platform::exportGridXlsx(g, file));
    const auto book = readXlsx(file);
    ASSERT_EQ(book.rows.size(), 1);
    EXPECT_EQ(book.row(0).size(), 6);
    EXPECT_EQ(book.row(0).first(), QStringLiteral("流水号"));

    const QString sparse = tempPath(dir, QStringLiteral("sparse.xlsx"));
    // The function gets row and column counted from 0 and fills the cells like a chessboard: (0,0)
    // gives "x00", (0,1) has an odd sum and stays empty, (1,1) gives "x11".
    ASSERT_TRUE(platform::xlsx::writeTextSheet(sparse, QStringLiteral("sheet1"), 2, 3, [](int r, int c) {
        return (r + c) % 2 ? QString() : QStringLiteral("x%1%2").arg(r).arg(c);
    }));
    const auto s = readXlsx(sparse);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_FALSE(s.rows[0][0].empty);
    EXPECT_TRUE(s.rows[0][1].empty);
    EXPECT_EQ(s.rows[1][1].text, QStringLiteral("x11"));
}

// A file that cannot be written gives the reason, and what stood at the path
// before stays as it was.
TEST(XlsxExport, AFailedWriteGivesTheReasonAndLeavesThePathAlone) {
    QTemporaryDir dir;
    // A folder bearing the target's name cannot be replaced by a file, so this write has to fail.
    const QString folder = tempPath(dir, QStringLiteral("占位.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"a folder at the path", folder},
        {"a missing folder", tempPath(dir, QStringLiteral("没有/导出.xlsx"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(platform::xlsx::writeTextSheet(c.path, QStringLiteral("sheet1"), 1, 1,
                                                    [](int, int) { return QStringLiteral("a"); }, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden files are counted too, since a temporary file may have a name that starts with a dot.
    // The folder itself is not in the list, because QDir::Files leaves folders out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0); // no leftovers
}

TEST(XlsxExport, WritingAgainReplacesTheFile) {
    QTemporaryDir dir;
    const QString file = tempPath(dir, QStringLiteral("x.xlsx"));
    auto write = [&](const QString &t) {
        // The text is captured by value, so the cell function does not depend on the caller's
        // string.
        return platform::xlsx::writeTextSheet(file, QStringLiteral("sheet1"), 1, 1, [t](int, int) { return t; });
    };
    ASSERT_TRUE(write(QStringLiteral("第一次")));
    ASSERT_TRUE(write(QStringLiteral("第二次")));
    EXPECT_EQ(readXlsx(file).row(0), QStringList{QStringLiteral("第二次")});
    // One entry in the folder shows that the second write left neither a backup nor a temporary
    // file beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.xlsx")});
}

} // namespace
