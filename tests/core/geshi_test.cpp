// The print-format library without its windows, the print query and the
// print parameters.
#include "core/dbsetup.h"
#include "core/geshi.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "tests/common/testenv.h"

#include <QDir>

namespace {

using MainModule::db;
using platform::MsgResult;

class GeShiLib : public HomeTest {
protected:
    // One string per format in 编号 order: name, default mark, file length in bytes. A null mark is
    // spelled <null> so that it can be told from an empty one, a difference several tests rely on.
    QStringList rows() {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 格式名称, ifnull(默认, '<null>'), length(文件) from DT_打印格式 "
                                                       "order by 编号")).rows)
            out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    // A layout file of exactly size bytes (padded with blanks).
    QString layoutFile(const QString &name, int size, const char *title = "x") {
        // Blanks after the closing brace are legal JSON whitespace, so padding changes the length
        // without changing the layout. size must be no less than the length of the JSON text,
        // because a negative count adds no blanks and the file would come out longer than asked.
        QByteArray bytes = QByteArray(R"({"format": "molu-report", "version": 1, "title": ")") + title + "\"}";
        bytes += QByteArray(size - bytes.size(), ' ');
        const QString path = home->path(QStringLiteral("in/") + name);
        QDir().mkpath(home->path(QStringLiteral("in")));
        testenv::writeFile(path, bytes);
        return path;
    }
};

TEST_F(GeShiLib, NewDatabaseHasTheShippedFormatAsDefaultOnce) {
    const QByteArray shipped =
        testenv::fileBytes(QDir(core::dbsetup::dataDir()).filePath(QStringLiteral("files/template/常用格式.grf")));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("常用格式|1|%1").arg(shipped.size())});
    EXPECT_EQ(db().scalar(QStringLiteral("select 文件 from DT_打印格式")).toByteArray(), shipped);
    EXPECT_EQ(my_mod::get_DaYinCS(QStringLiteral("显示单价")), QStringLiteral("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_打印参数 where 参数名称 in ('制单人', '附注', '几联及颜色') "
                                         "and 参数值 = ''"))
                  .toInt(),
              3);

    // Unticked, then deleted: the step run again neither marks nor brings it back.
    ASSERT_TRUE(core::geshi::insert_MoRen({}));
    core::dbsetup::apply(db());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("常用格式||%1").arg(shipped.size())});
    ASSERT_TRUE(core::geshi::del_GeShi(db().scalar(QStringLiteral("select 编号 from DT_打印格式")).toLongLong()));
    core::dbsetup::apply(db());
    EXPECT_TRUE(rows().isEmpty());
}

// A database that got the first shipped format, still unchanged, gets the
// one whose customer name and address wrap; a format the user changed stays.
TEST_F(GeShiLib, TheFirstShippedFormatUnchangedIsReplacedAndAChangedOneStays) {
    const QDir data(core::dbsetup::dataDir());
    const QByteArray first = testenv::fileBytes(data.filePath(QStringLiteral("rows/08_delivery_print_first.grf")));
    const QByteArray now = testenv::fileBytes(data.filePath(QStringLiteral("files/template/常用格式.grf")));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_NE(first, now);
    // The second content differs from the first shipped file by a single newline, which is enough
    // to count as changed by the user and must survive the step.
    for (const QByteArray &stored : {first, first + "\n"}) {
        db().exec(QStringLiteral("update DT_打印格式 set 文件 = ?"), {stored});
        // Forgets that the replacement was already done, so that in each round the step has to
        // decide again from the stored bytes.
        db().exec(QStringLiteral("delete from sys_shipped_rows where row_key = 'DT_打印格式/常用格式/换行'"));
        core::dbsetup::apply(db());
        EXPECT_EQ(db().scalar(QStringLiteral("select 文件 from DT_打印格式")).toByteArray(), stored == first ? now : stored);
    }
}

TEST_F(GeShiLib, ShippedFormatIsNoDefaultBesideAnExistingOne) {
    db().exec(QStringLiteral("delete from DT_打印格式"));
    // With its record gone, the shipped format counts as not yet delivered and is added again. The
    // user's own format already holds the mark, so the new row gets an empty one.
    db().exec(QStringLiteral("delete from sys_shipped_rows where row_key = 'DT_打印格式/常用格式'"));
    db().exec(QStringLiteral("insert into DT_打印格式 (格式名称, 默认) values ('自己的', '1')"));
    core::dbsetup::apply(db());
    QStringList marks;
    for (const auto &r : db().query(QStringLiteral("select 格式名称 || '|' || 默认 from DT_打印格式 order by 编号")).rows)
        marks << r[0].toString();
    EXPECT_EQ(marks, (QStringList{"自己的|1", "常用格式|"}));
}

// Only the last extension is cut, so 送货单.第二版.grf keeps its inner dot. A backslash separates
// folders too, a dot in a folder name is no extension, and leading blanks stay. "..grf" gives ".",
// a name the import refuses further down.
TEST_F(GeShiLib, FormatNameIsTheLastComponentWithoutItsExtension) {
    const struct {
        const char *path, *name;
    } cases[] = {
        {"/f/送货单.第二版.grf", "送货单.第二版"}, {"C:\\formats\\送货单A.grf", "送货单A"}, {"/f/a.b/无扩展名", "无扩展名"},
        {"http://h/shd/送货单.grf", "送货单"},     {"/f/ 带空格.grf", " 带空格"},            {"/f/..grf", "."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::geshi::formatName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST_F(GeShiLib, ImportedFilesComeBackByteForByte) {
    db().exec(QStringLiteral("delete from DT_打印格式"));
    for (int size : {999, 1000, 1001}) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("格式%1").arg(size);
        const QString path = layoutFile(name + QStringLiteral(".grf"), size);
        ASSERT_TRUE(core::geshi::load_new_gs(path));
        // Read straight after the import, while the format's row is still the last one inserted on
        // this connection.
        const qint64 id = db().lastInsertId();
        QString written;
        ASSERT_TRUE(core::geshi::tiquFile(id, &written));
        EXPECT_EQ(written, name);
        // The file is written to the template folder under the bare format name, without the .grf
        // extension.
        EXPECT_EQ(testenv::fileBytes(MainModule::templateFolder() + name), testenv::fileBytes(path));
    }
    // A shorter file replacing a longer one leaves only the new bytes.
    const QString shorter = layoutFile(QStringLiteral("格式1001.grf"), 990);
    boxes->answer = MsgResult::Yes;
    ASSERT_TRUE(core::geshi::load_new_gs(shorter));
    ASSERT_TRUE(core::geshi::tiquFile(db().scalar(QStringLiteral("select 编号 from DT_打印格式 where 格式名称 = '格式1001'"))
                                          .toLongLong()));
    EXPECT_EQ(testenv::fileBytes(MainModule::templateFolder() + QStringLiteral("格式1001")), testenv::fileBytes(shorter));
    // One question for the whole test: the three imports under new names asked nothing, only the
    // replacement did.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该格式名称已经存在，是否替换掉？")});
    EXPECT_TRUE(boxes->calls.size() == 1 && boxes->calls[0].title == QStringLiteral("询问"));
}

// Names are not unique in the table: answering No keeps the old row and stores the new file beside
// it. A format therefore has to be addressed by its 编号. Imported rows start with a null mark.
TEST_F(GeShiLib, ExistingNameAnsweredNoAddsASecondRow) {
    db().exec(QStringLiteral("delete from DT_打印格式"));
    ASSERT_TRUE(core::geshi::load_new_gs(layoutFile(QStringLiteral("甲.grf"), 200)));
    boxes->answer = MsgResult::No;
    ASSERT_TRUE(core::geshi::load_new_gs(layoutFile(QStringLiteral("甲.grf"), 300)));
    EXPECT_EQ(rows(), (QStringList{"甲|<null>|200", "甲|<null>|300"}));
}

TEST_F(GeShiLib, RefusesWhatCannotBecomeAFormat) {
    db().exec(QStringLiteral("delete from DT_打印格式"));
    // Not our layout: another engine's binary file, or broken text.
    testenv::writeFile(home->path(QStringLiteral("旧格式.grf")), QByteArray("\x01\x02GRID\x00\x00report", 14));
    // The format value is right but the closing brace is missing, so the text must fail as JSON
    // and not on its format name.
    testenv::writeFile(home->path(QStringLiteral("坏.grf")), QByteArray("{\"format\": \"molu-report\""));
    for (const char *f : {"旧格式.grf", "坏.grf"}) {
        // Each round has to start from an empty record, since the checks below count the boxes and
        // read the first one.
        boxes->calls.clear();
        EXPECT_FALSE(core::geshi::load_new_gs(home->path(QString::fromUtf8(f))));
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("“%1”不是本软件能使用的打印格式文件").arg(QString::fromUtf8(f))))
            << boxes->calls[0].text.toStdString();
    }
    // A name that is no file name of its own.
    boxes->calls.clear();
    EXPECT_FALSE(core::geshi::load_new_gs(layoutFile(QStringLiteral("..grf"), 100)));
    EXPECT_TRUE(boxes->texts().value(0).startsWith(QStringLiteral("格式名称“.”不能用作文件名")));
    // Empty path; missing or empty file: false, only the first says so.
    boxes->calls.clear();
    EXPECT_FALSE(core::geshi::load_new_gs(QStringLiteral("  ")));
    EXPECT_FALSE(core::geshi::load_new_gs(home->path(QStringLiteral("没有.grf"))));
    testenv::writeFile(home->path(QStringLiteral("空.grf")), QByteArray());
    EXPECT_FALSE(core::geshi::load_new_gs(home->path(QStringLiteral("空.grf"))));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("未选择文件.!!")});
    EXPECT_TRUE(rows().isEmpty());

    // Stored names that would leave the template folder are not written out.
    for (const char *n : {"..", "a/b", "../逃出"}) {
        SCOPED_TRACE(n);
        // Inserting directly goes round the name check of load_new_gs, so this shows that tiquFile
        // checks the stored name itself before it builds a path from it.
        db().exec(QStringLiteral("insert into DT_打印格式 (格式名称, 文件) values (?, x'7b7d')"), {QString::fromUtf8(n)});
        boxes->calls.clear();
        EXPECT_FALSE(core::geshi::tiquFile(db().lastInsertId()));
        EXPECT_TRUE(boxes->texts().value(0).contains(QStringLiteral("不能用作文件名")));
    }
    EXPECT_FALSE(QFileInfo::exists(MainModule::templateFolder() + QStringLiteral("../逃出")));
    boxes->calls.clear();
    EXPECT_FALSE(core::geshi::tiquFile(9999));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("没有找到格式")});
}

TEST_F(GeShiLib, DefaultMarksAreWrittenTogether) {
    db().exec(QStringLiteral("delete from DT_打印格式"));
    // The three rows start with the three states a mark can have: set, empty and null.
    db().exec(QStringLiteral("insert into DT_打印格式 (编号, 格式名称, 默认) values (1, 'A', '1'), (2, 'B', ''), (3, 'C', null)"));
    // The ids given become the complete set of defaults: B gains the mark, A loses it, and C's
    // null turns into an empty mark as well.
    ASSERT_TRUE(core::geshi::insert_MoRen({2}));
    EXPECT_EQ(rows(), (QStringList{"A||", "B|1|", "C||"}));
    EXPECT_EQ(core::geshi::getMoRen()->name, QStringLiteral("B"));
    // A failure on the way leaves the marks as they were.
    db().exec(QStringLiteral("create temp trigger no_mark before update of 默认 on DT_打印格式 when new.默认 = '1' "
                             "begin select raise(abort, '不许'); end"));
    EXPECT_FALSE(core::geshi::insert_MoRen({3}));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:GeShiGL，过程：insert_MoRen,不许")});
    EXPECT_EQ(rows(), (QStringList{"A||", "B|1|", "C||"}));
}

TEST_F(GeShiLib, PrintQueryColumns) {
    QStringList lineColumns;
    // The second column of table_info is the column name. Taking the line columns from the table
    // itself keeps the expectation in step with the schema.
    for (const auto &r : db().query(QStringLiteral("pragma table_info(T_开单_明细)")).rows)
        lineColumns << r[1].toString();
    const QStringList header = {"制单人", "送货日期", "送货车号", "联系人", "联系电话", "客户名称", "客户地址", "业务员",
                                "付款方式", "合同号码", "单据备注", "单据预备1", "单据预备2", "单据预备3", "单据预备4",
                                "单据预备5", "单据预备6", "单据预备7"};
    const auto columns = [](int flag) {
        // The condition matches no row, yet the result still carries its column names. It is
        // appended as text, so the SQL from getDaYinSQL must end where a where clause can follow.
        return db().query(my_mod::getDaYinSQL(flag) + QStringLiteral(" where 1 = 0")).columns;
    };
    EXPECT_EQ(columns(-1), header + QStringList{"送货方式"} + lineColumns);
    QStringList hidden = lineColumns;
    hidden.removeAll(QStringLiteral("单价"));
    hidden.removeAll(QStringLiteral("金额"));
    // Flags 0 and 1 leave out 送货方式 as well as 单价 and 金额; only -1 yields the full set. 成本价 is not
    // among the columns dropped.
    EXPECT_EQ(columns(0), header + hidden);
    EXPECT_TRUE(hidden.contains(QStringLiteral("成本价")));
    EXPECT_EQ(columns(1), columns(0));
}

} // namespace
