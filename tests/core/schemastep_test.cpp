// The schema step of every start (and of a restore, tests/app): a database
// made with the data of any earlier state of this project is brought up,
// from the files built into the program, to what a fresh database holds; a
// step that fails anyway is told once and the program works on; a start
// with nothing missing never waits for another program's write.
#include "core/dbsetup.h"
#include "core/jindutiao.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/folderlock.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using platform::Database;
using platform::MsgIcon;

// The data files as the project's history added them, oldest first; a file
// not named here came after all of them. A database made at a step knew the
// files of that step and of the steps before it. The history index and the
// address books' change log came after every step named here.
struct Step {
    const char *name;
    std::vector<const char *> files;
};

const std::vector<Step> &history() {
    static const std::vector<Step> steps = {
        {"regions", {"schema/01_core.sql", "rows/01_core.sql", "rows/base_区县.csv", "rows/base_城市.csv", "rows/base_省份.csv"}},
        {"waybill_tables",
         {"schema/02_app.sql", "schema/03_waybill.sql", "schema/04_templates.sql", "schema/05_addressbook.sql",
          "schema/06_sales.sql", "rows/02_app.sql", "rows/DT_单据参数.csv", "rows/软件功能表.csv"}},
        {"sample_template", {"rows/03_waybill_sample.sql"}},
        {"sample_layout", {"rows/03_waybill_sample_layout.sql"}},
        {"history_dates", {"schema/07_history_index.sql"}},
        {"delivery_tables", {"schema/08_delivery.sql", "rows/DT_表字段.csv"}},
        {"members", {"schema/06_members.sql", "rows/自动编号.csv"}},
        {"print_formats",
         {"schema/08_delivery_print.sql", "rows/08_delivery_print.sql", "rows/08_delivery_print_first.grf",
          "rows/DT_打印参数.csv"}},
        {"paper_shape",
         {"rows/03_waybill_sample_old.png", "rows/03_waybill_sample_old_layout.json",
          "rows/04_waybill_sample_paper_shape.sql"}},
        {"label_room",
         {"rows/05_waybill_sample_label_room.sql", "rows/05_waybill_sample_label_room_prev.png",
          "rows/05_waybill_sample_label_room_prev_layout.json"}},
        {"mark_fit", {"rows/06_waybill_sample_mark_fit.sql", "rows/06_waybill_sample_mark_fit_prev_layout.json"}},
    };
    return steps;
}

// A data folder as it stood at step `last`: the schema and rows files of
// that step and the ones before, and the shipped files.
void writeDataFolderAt(int last, const QString &target) {
    const QDir data(core::dbsetup::dataDir());
    QStringList keep;
    for (int i = 0; i <= last; ++i)
        for (const char *f : history()[i].files)
            keep << QString::fromUtf8(f);
    QDirIterator it(data.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = data.relativeFilePath(it.next());
        if (rel.startsWith(QLatin1String("files/")) || keep.contains(rel)) {
            ASSERT_TRUE(QDir(target).mkpath(QFileInfo(rel).path())) << rel.toStdString();
            ASSERT_TRUE(QFile::copy(it.filePath(), QDir(target).filePath(rel))) << rel.toStdString();
        }
    }
    for (const QString &f : keep)
        ASSERT_TRUE(QFileInfo::exists(QDir(target).filePath(f))) << "no longer in data/: " << f.toStdString();
}

// Every table, index, trigger and view, each table with its columns in order.
QStringList shapeOf(Database &db) {
    QStringList out;
    for (const auto &r : db.query(QStringLiteral("select type, name from sqlite_master where name not like 'sqlite_%'")).rows) {
        QString line = r[0].toString() + QLatin1Char(' ') + r[1].toString();
        if (r[0].toString() == QLatin1String("table"))
            line += QLatin1Char('(') + db.columns(r[1].toString()).join(QLatin1Char(',')) + QLatin1Char(')');
        out << line;
    }
    out.sort();
    return out;
}

QStringList ledgerOf(Database &db) {
    QStringList out;
    db.eachText(QStringLiteral("select row_key from sys_shipped_rows"), {}, [&](const QString &k) { out << k; });
    out.sort();
    return out;
}

// A digest of each table's rows, in no particular order: the same rows give
// the same digest whatever order the steps inserted them in. Left out: the
// operators (a salted password hash), the change log (random marks) and
// the history index (built by the start-up window).
QStringList contentOf(Database &db) {
    QStringList out;
    for (const QString &t : db.tables()) {
        if (t == QStringLiteral("用户表") || t.startsWith(QStringLiteral("sys_地址簿变更")) ||
            t.startsWith(QStringLiteral("KD_历史检索")) || t == QLatin1String("sqlite_sequence"))
            continue;
        QStringList rows;
        for (const auto &r : db.query(QStringLiteral("select * from %1").arg(platform::quoteIdent(t))).rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QStringLiteral("<null>")
                                     : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                            : v.toString());
            rows << cells.join(QLatin1Char('\t'));
        }
        rows.sort();
        out << t + QLatin1Char(' ') +
                   QString::fromLatin1(
                       QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    out.sort();
    return out;
}

QByteArray shippedFile(const char *relative) {
    return testenv::fileBytes(QDir(core::dbsetup::dataDir()).filePath(QString::fromUtf8(relative)));
}

QStringList formats(Database &db) {
    QStringList out;
    const QByteArray current = shippedFile("files/template/常用格式.grf");
    const QByteArray first = shippedFile("rows/08_delivery_print_first.grf");
    for (const auto &r : db.query(QStringLiteral("select 格式名称, 默认, 文件 from DT_打印格式 order by 编号")).rows) {
        const QByteArray bytes = r[2].toByteArray();
        out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(),
                                              bytes == current ? QStringLiteral("current")
                                              : bytes == first ? QStringLiteral("first")
                                                               : QString::fromUtf8(bytes));
    }
    return out;
}

// Runs a start to its main window and closes it again.
void startAndClose() {
    ASSERT_TRUE(MainModule::Main());
    QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 20000);
    delete JinDuTiao::mainWindow();
    platform::releaseProgramFolder();
}

class OlderData : public ::testing::TestWithParam<int> {};

TEST_P(OlderData, IsBroughtUpToWhatAFreshDatabaseHolds) {
    testenv::Home home(false);
    QTemporaryDir older;
    writeDataFolderAt(GetParam(), older.path());
    core::dbsetup::prepare(home.dbPath(), core::settings::databasePassword(), older.path());
    {
        auto d = testenv::openDb(home.dbPath());
        testenv::dropHistoryIndexAndBookLog(*d);
        ASSERT_NE(shapeOf(*d), shapeOf(*testenv::openDb(testenv::masterDatabase())));
    }

    ASSERT_TRUE(MainModule::conn_access());
    EXPECT_TRUE(MainModule::bringUpToSchema());
    MainModule::conn->close();

    EXPECT_EQ(testenv::logLines(home.path()), QStringList());
    auto brought = testenv::openDb(home.dbPath());
    auto fresh = testenv::openDb(testenv::masterDatabase());
    EXPECT_EQ(shapeOf(*brought), shapeOf(*fresh));
    EXPECT_EQ(ledgerOf(*brought), ledgerOf(*fresh));
    EXPECT_EQ(contentOf(*brought), contentOf(*fresh));
    EXPECT_EQ(formats(*brought), QStringList{"常用格式|1|current"});
    EXPECT_TRUE(core::historysearch::isSetUp(*brought));
}

INSTANTIATE_TEST_SUITE_P(Steps, OlderData, ::testing::Range(0, int(history().size())),
                         [](const auto &info) { return std::string(history()[info.param].name); });

// Databases whose ledger lacks the delivery-note format rows, brought up by
// a start: the format bound to a file below data/files/ is built in.
struct FormatCase {
    const char *name;
    std::function<void(Database &)> prepare;
    QStringList formats; // name|default|bytes after the start
};
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

void forgetFormatRows(Database &d, const QString &keys) {
    d.exec(QStringLiteral("delete from sys_shipped_rows where row_key like ?"), {keys});
}

class FormatKeys : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatKeys, AStartAddsThemAsAFreshDatabaseHasThem) {
    testenv::Home home;
    GetParam().prepare(*testenv::openDb(home.dbPath()));
    platform::MsgBoxRecorder boxes;
    startAndClose();
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(testenv::logLines(home.path()), QStringList());
    auto d = testenv::openDb(home.dbPath());
    EXPECT_EQ(formats(*d), GetParam().formats);
    EXPECT_EQ(ledgerOf(*d), ledgerOf(*testenv::openDb(testenv::masterDatabase())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatKeys,
    ::testing::Values(
        FormatCase{"no_table_no_keys",
                   [](Database &d) {
                       d.exec(QStringLiteral("drop table DT_打印格式"));
                       forgetFormatRows(d, QStringLiteral("DT_打印格式/%"));
                   },
                   {"常用格式|1|current"}},
        FormatCase{"first_format_stored",
                   [](Database &d) {
                       d.exec(QStringLiteral("update DT_打印格式 set 文件 = ?"), {shippedFile("rows/08_delivery_print_first.grf")});
                       forgetFormatRows(d, QStringLiteral("DT_打印格式/常用格式/换行"));
                   },
                   {"常用格式|1|current"}},
        FormatCase{"users_default_kept",
                   [](Database &d) {
                       d.exec(QStringLiteral("delete from DT_打印格式"));
                       d.exec(QStringLiteral("insert into DT_打印格式 (格式名称, 默认, 文件) values ('自己的', '1', 'mine')"));
                       forgetFormatRows(d, QStringLiteral("DT_打印格式/%"));
                   },
                   {"自己的|1|mine", "常用格式||current"}},
        FormatCase{"users_change_kept",
                   [](Database &d) {
                       d.exec(QStringLiteral("update DT_打印格式 set 文件 = 'changed'"));
                       forgetFormatRows(d, QStringLiteral("DT_打印格式/常用格式/换行"));
                   },
                   {"常用格式|1|changed"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A step that fails all the same: one box says what did not happen and that
// the program works on; nothing of the step is kept, the reason is logged,
// and the main window comes.
TEST(SchemaStep, AFailureIsToldOnceAndTheProgramStarts) {
    testenv::Home home;
    {
        auto d = testenv::openDb(home.dbPath());
        // From before the address books' change log and the format rows;
        // the format cannot be stored.
        for (const auto &r : d->query(QStringLiteral("select type, name from sqlite_master where name like "
                                                     "'sys_地址簿变更%' order by type = 'table'")).rows)
            d->exec(QStringLiteral("drop %1 %2").arg(r[0].toString(), platform::quoteIdent(r[1].toString())));
        d->exec(QStringLiteral("delete from DT_打印格式"));
        forgetFormatRows(*d, QStringLiteral("DT_打印格式/%"));
        d->exec(QStringLiteral("create trigger 满 before insert on DT_打印格式 begin select raise(abort, '磁盘已满'); end"));
    }
    platform::MsgBoxRecorder boxes;
    startAndClose();
    ASSERT_EQ(boxes.calls.size(), 1u) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(boxes.calls[0].text,
              QStringLiteral("数据库没有升级到本版本：本版本新增的数据表、检索索引和内置数据都没有加入，原有的数据没有改动。\n"
                             "本软件仍可继续使用，只是用不到这些新增的内容，历史单据的查询也会较慢。原因已记入错误日志。"));
    EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("提示"));
    const QStringList log = testenv::logLines(home.path());
    ASSERT_EQ(log.size(), 1) << log.join('|').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Log:MainModule, bringUpToSchema [磁盘已满]"))) << log[0].toStdString();
    auto d = testenv::openDb(home.dbPath());
    EXPECT_FALSE(d->hasTable(QStringLiteral("sys_地址簿变更")));
    EXPECT_EQ(d->scalar(QStringLiteral("select count(*) from sys_shipped_rows where row_key like 'DT_打印格式/%'")).toInt(), 0);
}

// Another program's long write holds the write lock: a start that finds
// nothing missing reads, never asks for the lock, and starts at once.
TEST(SchemaStep, AStartWithNothingMissingTakesNoWriteLock) {
    testenv::Home home;
    auto other = testenv::openDb(home.dbPath());
    other->begin();
    other->exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (1, '张三')"));
    platform::MsgBoxRecorder boxes;
    const bool started = MainModule::Main();
    other->rollback();
    ASSERT_TRUE(started);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(testenv::logLines(home.path()), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 20000);
    delete JinDuTiao::mainWindow();
    platform::releaseProgramFolder();
}

} // namespace
