// The database step: an encrypted db.mdb with every table and shipped row,
// and re-runs that add what is missing without touching the user's rows.
#include "core/dbsetup.h"
#include "core/password.h"
#include "core/settings.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using platform::Database;

// An unset or empty MOLU_PROGRAM_DIR gives an empty path instead of a db.mdb relative to the
// current folder; SetUp takes that as the signal to skip.
QString programDbPath() {
    const QByteArray dir = qgetenv("MOLU_PROGRAM_DIR");
    return dir.isEmpty() ? QString() : QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("db.mdb"));
}

// Rows come back in the order the SQL gives them, so a caller that expects more than one value
// needs an order by in its query.
QStringList columnValues(Database &db, const QString &sql) {
    QStringList out;
    // NULL gets a visible mark, so it cannot pass for an empty text. In the queries that join
    // columns with ||, one NULL part makes the whole entry <null>.
    for (const auto &r : db.query(sql).rows)
        out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
    return out;
}

// First column of every data line of a shipped CSV, in file order.
QStringList csvKeys(const QString &table) {
    QFile f(QDir(core::dbsetup::dataDir()).filePath(QStringLiteral("rows/%1.csv").arg(table)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // Skipping empty parts drops the piece after a final newline, which would otherwise count as
    // one more key.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();
    QStringList keys;
    // The cut is at the first comma and ignores quotes, so keys must not contain commas.
    for (const QString &l : lines)
        keys << l.section(QLatin1Char(','), 0, 0).trimmed();
    return keys;
}

// Both ends are included: seq("勾选", 1, 14) gives 勾选1 to 勾选14.
QStringList seq(const QString &prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Shared by the history, waybill and batch column lists. The order matters, because the column
// test compares whole lists.
const QStringList kSender = {"寄件人编码", "寄件人公司名称", "寄件人姓名", "寄件人手机", "寄件人电话", "寄件人邮编",
                             "寄件人省份", "寄件人城市", "寄件人区县", "寄件人地址", "寄件人备注"};

// The parts add up to 6 + 11 + 13 + 16 + 14 + 11 = 71 columns. History rows are inserted by
// position, so moving a name here means that the values land in other columns.
QStringList historyColumns() {
    return QStringList{"序号", "模板名称", "开单日期", "开单时间", "最后修改日期", "最后修改时间"} + kSender +
           QStringList{"收件人编码", "收件人公司名称", "收件人姓名", "收件人手机", "收件人电话", "收件人邮编",
                       "收件人地址", "收件人省份", "收件人城市", "收件人区县", "收件人备注", "收件人类型", "内容"} +
           seq("自定义", 1, 16) + seq("勾选", 1, 14) +
           QStringList{"备用字段1", "备用字段2", "单据状态", "编辑中", "快递单号", "代收金额", "代收金额大写1",
                       "代收金额大写2", "数量", "卡号", "大头笔"};
}

// The waybill window's 47 box tags, in box order.
QStringList fieldTags() {
    // 收件人地址 stands after 收件人区县 here but before 收件人省份 in the history table, so the receiver part
    // cannot be shared between the two lists.
    return kSender +
           QStringList{"收件人编码", "收件人公司名称", "收件人姓名", "收件人手机", "收件人电话", "收件人邮编",
                       "收件人省份", "收件人城市", "收件人区县", "收件人地址", "收件人备注", "收件人类型", "内容"} +
           seq("自定义", 1, 16) +
           QStringList{"代收金额", "代收金额大写1", "代收金额大写2", "数量", "卡号", "大头笔", "快递单号"};
}

// The receiver and the sender address books have the same columns, so both table cases use this
// list.
const QStringList kAddress = {"编号", "姓名", "拼音码", "手机", "电话", "邮编", "公司名称",
                              "省份", "城市", "区县", "详细地址", "备注", "自定义1"};

// A delivery-note line: its key, then the values.
const QStringList kLine = QStringList{"序号", "产品编号", "产品名称", "规格", "单位", "数量", "单价", "金额", "备注",
                                      "成本价", "产品类别", "折扣", "颜色"} +
                          seq("备用字段", 1, 7);

struct TableCase {
    const char *table;
    QStringList columns;
};

// The expected layout of the database, used both to compare columns and to check that an upgrade
// adds the tables. The two detail tables are built from kLine by cutting it after its first entry:
// 送货单号 goes in between, preceded by 行号 in the temp table.
std::vector<TableCase> tableCases() {
    // Opens the current waybill table and the batch table. The history table has these names in
    // another order and with modification dates among them, so it spells out its own.
    const QStringList head = {"序号", "模板名称", "编辑中", "单据状态", "开单日期", "开单时间"};
    return {
        {"KD_快递单模板", {"序号", "模板名称", "备用字段1", "尺寸参数", "常用", "默认", "图片", "格式文件", "图片宽度", "图片高度"}},
        {"KD_界面设置", {"编号", "模板名称", "窗体名称", "控件名称", "附加数据", "宽度", "高度", "左部", "顶部", "显示"}},
        {"KD_业务_快递_开单", head + fieldTags() + seq("勾选", 1, 14) + QStringList{"备用字段1", "备用字段2"}},
        {"KD_业务_快递_开单_OK", historyColumns()},
        {"KD_批量_共通", head + kSender + seq("自定义", 1, 16) + QStringList{"卡号"} + seq("勾选", 1, 14)},
        {"KD_批量_收件人", {"序号", "状态", "录入日期", "录入时间", "收件人编码", "收件人公司名称", "收件人姓名", "收件人手机",
                            "收件人电话", "收件人邮编", "收件人地址", "收件人省份", "收件人城市", "收件人区县", "收件人备注",
                            "内容", "数量", "代收金额", "备用字段1", "备用字段2", "快递单号", "大头笔"}},
        {"DT_收件人", kAddress},
        {"DT_发件人", kAddress},
        {"KD_表格列设置", {"序号", "顺序号", "窗体名", "控件名", "字段名", "显示名", "显示", "宽度", "表名"}},
        {"DT_单据参数", {"编号", "参数名称", "参数值", "参数说明"}},
        {"用户表", {"YongHuID", "YongHuMing", "MiMa"}},
        {"软件功能表", {"模块编号", "功能模块", "权限名称"}},
        {"权限表", {"YongHuID", "模块编号", "允许"}},
        {"DT_公司资料", {"序号", "公司全称", "公司简称", "英文名", "地址", "主页", "电话", "传真", "邮箱", "开户银行",
                         "银行账户", "税务号", "公司标志"}},
        {"版本号", {"BanBenHao"}},
        {"base_省份", {"provinceID", "简称", "名称"}},
        {"base_城市", {"cityID", "简称", "名称", "father"}},
        {"base_区县", {"districtID", "简称", "名称", "father"}},
        {"DT_表字段", {"序号", "表名", "字段名", "显示名", "显示", "列宽"}},
        {"DT_客户档案", {"编号", "客户编码", "客户名称", "简称", "地址", "联系人", "联系电话", "送货车号", "业务员",
                         "付款方式", "传真", "email", "手机", "备注", "拼音码", "客户类型"}},
        {"DT_产品档案", QStringList{"序号", "产品编号", "拼音码", "产品名称", "规格", "单位", "单价", "成本价", "产品类别",
                                    "备注", "状态", "折扣", "颜色"} + seq("备用字段", 1, 7)},
        {"DT_客户单价", {"产品编号", "客户编码", "单价", "备注", "预备字段1", "预备字段2", "预备字段3"}},
        {"DT_基础资料", {"序号", "名称", "类别"}},
        {"DT_业务员", {"编号", "姓名", "电话"}},
        {"T_开单_主信息", QStringList{"序号", "送货单号", "数量", "金额", "金额大写", "制单时间", "制单人", "客户编号",
                                      "客户名称", "客户地址", "联系人", "联系电话", "送货车号", "送货日期", "业务员",
                                      "付款方式", "合同号码", "备注", "单据状态"} +
                              seq("预备字段", 1, 7) +
                              QStringList{"送货方式", "签回人", "签回时间", "收款人", "收款时间", "作废人", "作废时间"}},
        {"T_开单_明细", kLine.mid(0, 1) + QStringList{"送货单号"} + kLine.mid(1)},
        {"T_开单_明细_temp", kLine.mid(0, 1) + QStringList{"行号", "送货单号"} + kLine.mid(1)},
    };
}

// The built database, either the one in the build's program folder or one
// prepared here; both must look the same.
class BuiltDatabase : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the file: true takes the build's own database, false prepares one in a
    // temporary folder. As the first is not a throwaway copy, the tests of this class must only
    // read. A skip here leaves db null, which is harmless because the test body then does not run.
    void SetUp() override {
        if (GetParam()) {
            file = programDbPath();
            if (file.isEmpty() || !QFileInfo::exists(file))
                GTEST_SKIP() << "MOLU_PROGRAM_DIR has no db.mdb (run through ctest)";
        } else {
            file = QDir(dir.path()).filePath(QStringLiteral("db.mdb"));
            core::dbsetup::prepare(file, core::settings::databasePassword());
        }
        db = testenv::openDb(file);
    }
    // Members are destroyed in reverse order, so db closes its file before dir deletes the folder.
    // Keep dir declared ahead of db.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<Database> db;
};

// Checks the encryption from two sides: a plain sqlite3 cannot read the file, and the program's
// own database class refuses it with a wrong password.
TEST_P(BuiltDatabase, IsUnreadableWithoutPasswordForPlainSqlite) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(tool.isEmpty()) << "sqlite3 command-line tool not installed";
    QProcess p;
    // The tool does not read the file until a statement needs it, so the select is what brings out
    // the error.
    p.start(tool, {file, QStringLiteral("select count(*) from sqlite_master;")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("not a database")));
    // The header is not the plain SQLite one.
    EXPECT_FALSE(testenv::fileBytes(file).startsWith("SQLite format 3"));

    // The refusal has to come from open itself, not from the first query after it.
    Database wrong;
    EXPECT_THROW(wrong.open(file, QStringLiteral("not-the-password")), platform::DbError);
}

TEST_P(BuiltDatabase, HoldsEveryTableWithItsColumnsInOrder) {
    for (const TableCase &c : tableCases()) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(db->columns(QString::fromUtf8(c.table)), c.columns);
    }
    // Pins the number as well as the names, because TablesBehaveAsTheWindowsExpect inserts 71
    // values without naming columns.
    EXPECT_EQ(db->columns(QStringLiteral("KD_业务_快递_开单_OK")).size(), 71);
}

TEST_P(BuiltDatabase, RegionsAreShippedInFileOrder) {
    // The counts are fixed apart from the CSV files. Comparing with the files alone would still
    // pass if a file lost lines before the database was built from it.
    const struct {
        const char *table, *id;
        int count;
    } cases[] = {{"base_省份", "provinceID", 34}, {"base_城市", "cityID", 366}, {"base_区县", "districtID", 3361}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // rowid follows the order of insertion here, so it shows whether the rows went in as the
        // file lists them.
        const QStringList ids = columnValues(*db, QStringLiteral("select %1 from %2 order by rowid").arg(c.id, c.table));
        EXPECT_EQ(ids.size(), c.count);
        EXPECT_EQ(ids, csvKeys(QString::fromUtf8(c.table)));
        // Ids stay text: compared as text they still match.
        EXPECT_EQ(db->scalar(QStringLiteral("select typeof(%1) from %2 limit 1").arg(c.id, c.table)).toString(),
                  QStringLiteral("text"));
    }
}

TEST_P(BuiltDatabase, ShipsCatalogueParametersCompanyAndVersion) {
    // Ordering by 模块编号 ties each entry to its number: 客户档案/增加 comes first and 汇总统计/导出EXCEL is the
    // fifteenth.
    const QStringList pairs = columnValues(*db, QStringLiteral("select 功能模块 || '/' || 权限名称 from 软件功能表 order by 模块编号"));
    EXPECT_EQ(pairs, (QStringList{"客户档案/增加", "客户档案/修改", "客户档案/删除", "产品档案/增加", "产品档案/修改",
                                  "产品档案/删除", "送货单列表/修改单据", "送货单列表/删除单据", "送货单列表/导出EXCEL",
                                  "送货开单/填制单据", "对账单/浏览", "对账单/打印", "对账单/导出EXCEL", "汇总统计/浏览",
                                  "汇总统计/导出EXCEL"}));

    // Twenty parameters in id order. The re-run test counts on this number: it deletes one and
    // expects 19.
    const QStringList params = columnValues(*db, QStringLiteral("select 参数名称 || '=' || 参数值 from DT_单据参数 order by 编号"));
    EXPECT_EQ(params, (QStringList{"前缀=KD", "后缀=SS", "起始编号=001", "连接符=-", "组合规则=[YYYY][MM][LINK][NUM]",
                                   "可修改单号=-1", "数量格式=#0", "单价格式=#0.00", "金额格式=#0.00", "单重格式=#0.00",
                                   "重量格式=#0.00", "负数颜色=255", "金额四舍五入=-1", "重量四舍五入=-1",
                                   "备注显示方式=设为空白", "产品选择范围=所有产品", "产品单价=1", "打印单价=-1",
                                   "打印金额=-1", "打印总金额=-1"}));

    // Field display settings: every line column, then the spare header fields,
    // each captioned by its own name, hidden, at the built-in width.
    QStringList fields;
    // For the column 规格 this gives T_开单_明细/规格/规格//0. The two slashes in a row enclose an empty 显示,
    // and the 0 is the width. kLine gives 20 entries and the header fields 7 more.
    for (const QString &f : kLine)
        fields << QStringLiteral("T_开单_明细/%1/%1//0").arg(f);
    for (const QString &f : seq("预备字段", 1, 7))
        fields << QStringLiteral("T_开单_主信息/%1/%1//0").arg(f);
    // An empty 显示 has to be stored as empty text. If it were NULL, the joined value would be NULL
    // too and show up as <null>.
    EXPECT_EQ(columnValues(*db, QStringLiteral("select 表名 || '/' || 字段名 || '/' || 显示名 || '/' || 显示 || '/' || "
                                               "列宽 from DT_表字段 order by 序号")),
              fields);

    // One row with key 1 has to be there from the start; the re-run test updates it by that key.
    EXPECT_EQ(columnValues(*db, QStringLiteral("select 序号 from DT_公司资料")), QStringList{"1"});
    EXPECT_EQ(columnValues(*db, QStringLiteral("select BanBenHao from 版本号")), QStringList{"2.7"});
}

// Requires exactly one user row, with id 1, whose password column does not show the password and
// yet passes the check against it.
TEST_P(BuiltDatabase, AdministratorPasswordIsStoredAsHash) {
    auto rs = db->query(QStringLiteral("select YongHuID, YongHuMing, MiMa from 用户表"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.value(0, "YongHuID").toInt(), 1);
    EXPECT_EQ(rs.text(0, "YongHuMing"), QStringLiteral("系统管理员"));
    const QString stored = rs.text(0, "MiMa");
    EXPECT_NE(stored, QStringLiteral("416"));
    EXPECT_FALSE(stored.contains(QLatin1String("416")));
    EXPECT_TRUE(core::password::check(QStringLiteral("416"), stored));
    // A near miss must fail, which shows that the check does not simply accept whatever it is
    // given.
    EXPECT_FALSE(core::password::check(QStringLiteral("417"), stored));
}

// Runs each BuiltDatabase test twice; the names tell the two databases apart in the test report.
INSTANTIATE_TEST_SUITE_P(Db, BuiltDatabase, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "ProgramFolder" : "PreparedHere"; });

// Runs the database step several times on one file in a folder of its own. The database is always
// reached through file(), so tests open and close connections between the runs.
class DbSetupRerun : public ::testing::Test {
protected:
    QString file() const { return QDir(dir.path()).filePath(QStringLiteral("db.mdb")); }
    // Another data folder can be passed to build a database from a smaller set of schema and row
    // files; without one the shipped folder is used.
    void prepare(const QString &data = core::dbsetup::dataDir()) {
        core::dbsetup::prepare(file(), core::settings::databasePassword(), data);
    }
    // Opens a connection of its own for the one query, so it sees what has been committed, not the
    // state of a connection held by the test.
    int count(const QString &sql) { return testenv::openDb(file())->scalar(sql).toInt(); }
    QTemporaryDir dir;
};

// A deleted shipped row has to stay deleted, so the step cannot simply insert whatever it finds
// missing. The test changes, deletes and adds rows, runs the step twice more and looks at each of
// them again.
TEST_F(DbSetupRerun, KeepsUserRowsAndNeverRestoresDeletedOrChangedShippedRows) {
    prepare();
    // Taken before the re-runs and compared as text afterwards: a hash made anew from the same
    // password is not accepted as unchanged.
    const QString hashBefore = testenv::openDb(file())->scalar(QStringLiteral("select MiMa from 用户表 where YongHuID=1")).toString();
    {
        // The inner block closes this connection before the step runs again.
        auto db = testenv::openDb(file());
        db->exec(QStringLiteral("insert into 用户表 (YongHuMing, MiMa) values ('张三', 'x')"));
        // The length is given because the data starts with a NUL byte, at which a plain C string
        // would end. The five bytes are 00, 01 and the letters pic.
        db->exec(QStringLiteral("insert into KD_快递单模板 (模板名称, 图片) values ('顺丰', ?)"), {QByteArray("\x00\x01pic", 5)});
        db->exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (1, '李四')"));
        db->exec(QStringLiteral("update DT_单据参数 set 参数值='QQ' where 参数名称='前缀'"));
        db->exec(QStringLiteral("delete from DT_单据参数 where 参数名称='后缀'"));
        db->exec(QStringLiteral("delete from 软件功能表 where 模块编号=15"));
        db->exec(QStringLiteral("delete from base_区县 where districtID='110101'"));
        db->exec(QStringLiteral("update DT_公司资料 set 公司全称='墨鹭商贸' where 序号=1"));
    }
    prepare();
    // The second re-run catches a step that behaves once but repeats its inserts later.
    prepare();

    auto db = testenv::openDb(file());
    EXPECT_EQ(columnValues(*db, QStringLiteral("select YongHuMing from 用户表 order by YongHuID")),
              (QStringList{"系统管理员", "张三"}));
    EXPECT_EQ(db->scalar(QStringLiteral("select MiMa from 用户表 where YongHuID=1")).toString(), hashBefore);
    EXPECT_EQ(db->scalar(QStringLiteral("select 图片 from KD_快递单模板 where 模板名称='顺丰'")).toByteArray(),
              QByteArray("\x00\x01pic", 5));
    EXPECT_EQ(count(QStringLiteral("select count(*) from DT_收件人")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select 参数值 from DT_单据参数 where 参数名称='前缀'")).toString(), QStringLiteral("QQ"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from DT_单据参数 where 参数名称='后缀'")), 0);
    // 20 shipped parameters less the deleted 后缀. In the same way the catalogue falls from 15 to 14
    // and the districts from 3361 to 3360.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DT_单据参数")), 19);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 软件功能表")), 14);
    EXPECT_EQ(count(QStringLiteral("select count(*) from base_区县")), 3360);
    EXPECT_EQ(count(QStringLiteral("select count(*) from base_省份")), 34);
    // The version and company tables must keep a single row; a repeated insert would show up here
    // as 2 or 3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from 版本号")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DT_公司资料")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select 公司全称 from DT_公司资料")).toString(), QStringLiteral("墨鹭商贸"));
}

TEST_F(DbSetupRerun, AddsMissingTablesAndTheirRowsToAnOlderDatabase) {
    // An older database knew only the core tables.
    QTemporaryDir older;
    // QFile::copy does not create folders, so both have to exist before the files are copied.
    QDir(older.path()).mkpath(QStringLiteral("schema"));
    QDir(older.path()).mkpath(QStringLiteral("rows"));
    const QDir data(core::dbsetup::dataDir());
    ASSERT_TRUE(QFile::copy(data.filePath(QStringLiteral("schema/01_core.sql")), older.filePath(QStringLiteral("schema/01_core.sql"))));
    ASSERT_TRUE(QFile::copy(data.filePath(QStringLiteral("rows/01_core.sql")), older.filePath(QStringLiteral("rows/01_core.sql"))));
    // Builds the database from the two core files alone, which leaves out the user table and the
    // others defined elsewhere.
    prepare(older.path());
    {
        auto db = testenv::openDb(file());
        // Guards the premise: if the core schema already had the user table, the rest would not
        // show that tables are added.
        ASSERT_FALSE(db->hasTable(QStringLiteral("用户表")));
        // 2.6 differs from the shipped 2.7, so a version row written again by the next run would
        // be noticed.
        db->exec(QStringLiteral("update 版本号 set BanBenHao='2.6'"));
    }

    // Now with the full data folder, on the same file.
    prepare();
    auto db = testenv::openDb(file());
    for (const TableCase &c : tableCases())
        EXPECT_TRUE(db->hasTable(QString::fromUtf8(c.table))) << c.table;
    // The added tables must also receive their rows, in full, although the database itself is not
    // new.
    EXPECT_EQ(count(QStringLiteral("select count(*) from 用户表")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 软件功能表")), 15);
    EXPECT_EQ(count(QStringLiteral("select count(*) from base_区县")), 3361);
    // The version row it had already received is left as the user's database has it.
    EXPECT_EQ(columnValues(*db, QStringLiteral("select BanBenHao from 版本号")), QStringList{"2.6"});
}

TEST_F(DbSetupRerun, InitialPasswordSettingDecidesAdministratorPassword) {
    // The environment belongs to the whole process. The destructor removes the variable even when
    // prepare throws, so later tests get the default password again.
    struct EnvGuard {
        EnvGuard() { qputenv("MOLU_INITIAL_PASSWORD", "早上好9"); }
        ~EnvGuard() { qunsetenv("MOLU_INITIAL_PASSWORD"); }
    };
    {
        // The variable is needed only while the database is being made; the checks below work on
        // the stored hash.
        EnvGuard guard;
        prepare();
    }
    const QString stored = testenv::openDb(file())->scalar(QStringLiteral("select MiMa from 用户表 where YongHuID=1")).toString();
    EXPECT_TRUE(core::password::check(QStringLiteral("早上好9"), stored));
    // The setting replaces the default password; it is not a second one beside it.
    EXPECT_FALSE(core::password::check(QStringLiteral("416"), stored));
}

// A password hash that cannot be made stores no administrator: the step
// fails, and the next run stores one that signs in.
TEST_F(DbSetupRerun, NoAdministratorWithoutAPasswordHash) {
    {
        // Hashing fails for as long as this object lives. The block ends before the second
        // prepare, which can hash again.
        core::password::FailingHash failing;
        EXPECT_THROW(prepare(), platform::DbError);
    }
    // The failed run must not leave the user row counted as delivered, or this run would pass it
    // over and nobody could sign in.
    prepare();
    const QString stored = testenv::openDb(file())->scalar(QStringLiteral("select MiMa from 用户表 where YongHuID=1")).toString();
    EXPECT_TRUE(core::password::check(QStringLiteral("416"), stored));
}

TEST_F(DbSetupRerun, TablesBehaveAsTheWindowsExpect) {
    prepare();
    auto db = testenv::openDb(file());
    // Name keys match regardless of letter case, as the windows look them up.
    db->exec(QStringLiteral("insert into KD_快递单模板 (模板名称) values ('EMS标准')"));
    // Read straight after the insert, since a later insert on this connection would change it.
    const qint64 key = db->lastInsertId();
    // Stored as EMS标准 and looked up as ems标准; both must lead to the same row.
    EXPECT_EQ(db->scalar(QStringLiteral("select 序号 from KD_快递单模板 where 模板名称=?"), {QStringLiteral("ems标准")}).toLongLong(), key);
    // Flags start as the empty text, not NULL.
    EXPECT_EQ(db->scalar(QStringLiteral("select 默认 || '|' || 常用 from KD_快递单模板 where 序号=?"), {key}).toString(),
              QStringLiteral("|"));
    // A layout row saved without 显示 starts shown.
    db->exec(QStringLiteral("insert into KD_界面设置 (模板名称, 控件名称) values ('EMS标准', 'Image1')"));
    EXPECT_EQ(db->scalar(QStringLiteral("select 显示 from KD_界面设置 where 模板名称='EMS标准'")).toString(), QStringLiteral("1"));
    // A history row is inserted without a column list: 71 values fit.
    QStringList marks(70, QStringLiteral("?"));
    // The first value is the number for 序号. From there on the text carries its position, so v24
    // belongs in column 24 and a shifted column shows at once.
    QVariantList values{1};
    for (int i = 2; i <= 71; ++i)
        values << QStringLiteral("v%1").arg(i);
    // One marker in the text and 70 from the list make 71. Without a column list SQLite refuses
    // any other number of values.
    db->exec(QStringLiteral("insert into KD_业务_快递_开单_OK values(?,%1)").arg(marks.join(QLatin1Char(','))), values);
    EXPECT_EQ(db->scalar(QStringLiteral("select 大头笔 from KD_业务_快递_开单_OK")).toString(), QStringLiteral("v71"));
    // 收件人地址 is column 24: 6 leading columns, 11 for the sender, then the seventh of the receiver.
    EXPECT_EQ(db->scalar(QStringLiteral("select 收件人地址 from KD_业务_快递_开单_OK")).toString(), QStringLiteral("v24"));
    // A parameter value longer than 50 characters is refused, the old one kept.
    EXPECT_THROW(db->exec(QStringLiteral("update DT_单据参数 set 参数值=? where 参数名称='组合规则'"), {QString(51, QLatin1Char('x'))}),
                 platform::DbError);
    // 51 characters is one too many. The update has to fail as a whole instead of storing a
    // shortened value.
    EXPECT_EQ(db->scalar(QStringLiteral("select 参数值 from DT_单据参数 where 参数名称='组合规则'")).toString(),
              QStringLiteral("[YYYY][MM][LINK][NUM]"));
    // A deleted operator's id is not given to the next one.
    db->exec(QStringLiteral("insert into 用户表 (YongHuMing) values ('a')"));
    // The administrator has id 1, so 'a' received 2.
    db->exec(QStringLiteral("delete from 用户表 where YongHuID=2"));
    db->exec(QStringLiteral("insert into 用户表 (YongHuMing) values ('b')"));
    // A plain integer key in SQLite takes the largest id in use plus one, which would be 2 again.
    // Getting 3 shows that used ids are remembered, so rights stored under an old id cannot pass
    // to a new operator.
    EXPECT_EQ(db->scalar(QStringLiteral("select YongHuID from 用户表 where YongHuMing='b'")).toInt(), 3);
}

// The build's database step as ./run.sh uses it: mkdb PROGRAM_FOLDER.
TEST(MkdbTool, CreatesDatabaseInNewFolderAndIsIdempotent) {
    const QString programDir = QString::fromLocal8Bit(qgetenv("MOLU_PROGRAM_DIR"));
    // The tool is looked up relative to the program folder, in the tools folder next to it.
    const QString tool = QDir(programDir).filePath(QStringLiteral("../tools/mkdb"));
    if (programDir.isEmpty() || !QFileInfo(tool).isExecutable())
        GTEST_SKIP() << "mkdb not found beside MOLU_PROGRAM_DIR (run through ctest)";
    QTemporaryDir dir;
    // Neither level exists yet, so the tool has to create both, and the second has a name outside
    // ASCII.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("a/程序"));
    const QString file = QDir(folder).filePath(QStringLiteral("db.mdb"));
    // Runs the tool to its end and gives its exit code. The environment passed in replaces the
    // inherited one completely, so a changed one has to start from a copy of the system's.
    auto run = [&](const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, {folder});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    // Stops the test on failure, as everything below needs the finished file.
    ASSERT_EQ(run(), 0);
    ASSERT_TRUE(QFileInfo::exists(file));
    // The connection is temporary and closes at the end of the statement, before the tool opens
    // the file again.
    testenv::openDb(file)->exec(QStringLiteral("insert into DT_发件人 (编号, 姓名) values (7, '王五')"));
    EXPECT_EQ(run(), 0);
    {
        auto db = testenv::openDb(file);
        EXPECT_EQ(db->scalar(QStringLiteral("select 姓名 from DT_发件人 where 编号=7")).toString(), QStringLiteral("王五"));
        // The second run must neither add another administrator nor load the regions twice.
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from 用户表")).toInt(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from base_城市")).toInt(), 366);
    }
    // With another database password it fails and leaves the file as it was.
    const QByteArray before = testenv::fileBytes(file);
    QProcessEnvironment other = QProcessEnvironment::systemEnvironment();
    other.insert(QStringLiteral("MOLU_DB_PASSWORD"), QStringLiteral("another"));
    // The file was made with the default database password, so this run cannot open it. It must
    // report that by its exit code and not start a new database over the old one.
    EXPECT_NE(run(other), 0);
    EXPECT_EQ(testenv::fileBytes(file), before);
}

} // namespace
