/*
 * Follows Mod_log::write_Log from the first line of a day to the case where nothing can be
 * written. Each test works in its own home folder and looks for the file under Log that carries
 * the current date. The tests fix the line format, the GBK encoding and the rule that existing
 * content stays in front of new lines. The return value tells whether the line was stored.
 */
#include "core/mod_log.h"
#include "platform/codepage.h"
#include "tests/common/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class LogFile : public ::testing::Test {
protected:
    testenv::Home home{false};
    QString dayFile() const {
        return home.path(QStringLiteral("Log/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral(".log"));
    }
};

TEST_F(LogFile, FirstCallCreatesFolderAndDayFileLaterCallsAppend) {
    ASSERT_FALSE(QFileInfo::exists(home.path(QStringLiteral("Log"))));
    // The logged time has whole seconds only, so it can lie up to a second before the real moment
    // of the call. The margin keeps the comparison from failing on the cut-off fraction.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(Mod_log::write_Log(QStringLiteral("KuaiDiDanDaoRu"), QStringLiteral("input_DB_set"),
                                   QStringLiteral("文件格式不对"), QStringLiteral("错误"), QStringLiteral("备注不写")));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(QFileInfo(dayFile()).isFile());

    const QString first = platform::gbk::decode(testenv::fileBytes(dayFile()));
    // The anchors make this the whole content of the file: one line ending in CR LF. The fourth
    // and fifth arguments, 错误 and 备注不写, have no place in it.
    static const QRegularExpression line(QStringLiteral(
        "^Log:KuaiDiDanDaoRu, input_DB_set \\[文件格式不对\\] \\[(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\]\r\n$"));
    const QRegularExpressionMatch m = line.match(first);
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_TRUE(testenv::fileBytes(dayFile()).contains(platform::gbk::encode(QStringLiteral("文件格式不对"))));

    // The text contains brackets of its own. They are written unchanged, so a closing bracket
    // alone does not mark the end of the message.
    EXPECT_TRUE(Mod_log::write_Log(QStringLiteral("KuaiDiDan_xls_DaoRu"), QStringLiteral("fun_read_csv"),
                                   QStringLiteral("第[3]行] 出错"), QStringLiteral("错误"), QString()));
    const QString both = platform::gbk::decode(testenv::fileBytes(dayFile()));
    ASSERT_TRUE(both.startsWith(first));
    EXPECT_TRUE(both.mid(first.size()).startsWith(QStringLiteral("Log:KuaiDiDan_xls_DaoRu, fun_read_csv [第[3]行] 出错] [")))
        << both.toStdString();
    EXPECT_TRUE(both.endsWith(QStringLiteral("]\r\n")));
    // Two line ends for two calls, and one file in the folder: the second call neither adds an
    // empty line nor opens another file.
    EXPECT_EQ(both.count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(QDir(home.path(QStringLiteral("Log"))).entryList(QDir::Files).size(), 1);
}

TEST_F(LogFile, AnExistingDayFileIsAppendedToNeverTruncated) {
    QDir().mkpath(home.path(QStringLiteral("Log")));
    testenv::writeFile(dayFile(), "earlier line\r\n");
    // Placeholder-like text must reach the file literally; passing the message through a later
    // arg() step would replace %1 and %2.
    EXPECT_TRUE(Mod_log::write_Log(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("%1 %2")));
    const QByteArray bytes = testenv::fileBytes(dayFile());
    EXPECT_TRUE(bytes.startsWith("earlier line\r\nLog:a, b [%1 %2] [")) << bytes.toStdString();
}

TEST_F(LogFile, ALogFolderThatCannotBeMadeLosesTheLineQuietly) {
    // A plain file named Log stands where the folder should be, so the folder cannot be created.
    // The call reports false, and the file in the way keeps its content.
    testenv::writeFile(home.path(QStringLiteral("Log")), "not a folder");
    EXPECT_FALSE(Mod_log::write_Log(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")));
    EXPECT_EQ(testenv::fileBytes(home.path(QStringLiteral("Log"))), QByteArray("not a folder"));
}

} // namespace
