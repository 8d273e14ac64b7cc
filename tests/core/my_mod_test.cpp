/*
 * Exercises my_mod against a database: reading document parameters and deciding operator rights.
 * The parameter tests replace the shipped rows with those of a case and compare three readers that
 * treat duplicates, NULL and missing rows differently. The rights tests add denial rows and follow
 * a decision from the module and right names, through the module number, to the answer and the
 * message box. MainModule holds the shared connection and the signed-in operator, and boxes
 * records each message shown. Closing the connection in the middle of a test shows what each
 * function returns when it cannot ask.
 */
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "tests/common/testenv.h"

#include <optional>

using platform::MsgIcon;

namespace {

// --- document parameters ---

struct ParamRow {
    const char *name;
    QVariant value; // invalid QVariant: NULL
};

struct ParamCase {
    const char *label;
    std::vector<ParamRow> rows;
    const char *name;
    // Expected results of get_GeShi and get_DanJuCS, which look the name up themselves instead of
    // receiving a record set.
    QString geShi, danJuCS;
    std::optional<QString> canShuRs; // none: throws for the caller's error handling
};

void PrintTo(const ParamCase &c, std::ostream *os) { *os << c.label; }

// HomeTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DocumentParameters : public HomeTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(DocumentParameters, ReadersTakeFirstOrLastRowAndTheirDefaults) {
    const ParamCase &c = GetParam();
    platform::Database &db = MainModule::db();
    // The shipped parameters must go first, otherwise a case such as no_row would find a stored
    // value.
    db.exec(QStringLiteral("delete from DT_单据参数"));
    // An invalid QVariant is replaced by a null of string type, so the column receives NULL and
    // not an empty text.
    for (const ParamRow &r : c.rows)
        db.exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"),
                {QString::fromUtf8(r.name), r.value.isValid() ? r.value : QVariant(QMetaType(QMetaType::QString))});
    // Another row, so that the record set is never empty.
    db.exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values ('其他', 'x')"));
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(my_mod::get_GeShi(name), c.geShi);
    EXPECT_EQ(my_mod::get_DanJuCS(name), c.danJuCS);
    // Row order decides which duplicate get_CanShu_rs returns, so the query fixes it to the order
    // of insertion.
    platform::RecordSet rs = db.query(QStringLiteral("select 参数名称, 参数值 from DT_单据参数 order by rowid"));
    if (c.canShuRs)
        EXPECT_EQ(my_mod::get_CanShu_rs(name, rs), *c.canShuRs);
    else
        EXPECT_THROW(my_mod::get_CanShu_rs(name, rs), platform::DbError);
    EXPECT_TRUE(boxes->calls.empty());
}

// Without a row get_GeShi falls back to #0.00 for any name, even 组合规则, while the other two return
// an empty text. With duplicates #0 and #0.0, the two lookups take the first and get_CanShu_rs the
// last. A stored NULL reads as empty in the lookups but throws in get_CanShu_rs.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentParameters,
    ::testing::Values(
        ParamCase{"no_row", {}, "单价格式", QStringLiteral("#0.00"), QString(), QString()},
        ParamCase{"no_row_rule", {}, "组合规则", QStringLiteral("#0.00"), QString(), QString()},
        ParamCase{"stored_value", {{"金额格式", QStringLiteral("#0.000")}}, "金额格式", QStringLiteral("#0.000"),
                  QStringLiteral("#0.000"), QStringLiteral("#0.000")},
        ParamCase{"empty_value_is_no_default", {{"单价格式", QString(QLatin1String(""))}}, "单价格式", QString(),
                  QString(), QString()},
        ParamCase{"duplicates_first_and_last",
                  {{"数量格式", QStringLiteral("#0")}, {"数量格式", QStringLiteral("#0.0")}}, "数量格式",
                  QStringLiteral("#0"), QStringLiteral("#0"), QStringLiteral("#0.0")},
        ParamCase{"null_value_for_the_queries", {{"记忆客户", QVariant()}}, "记忆客户", QString(), QString(),
                  std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace

class MyMod : public HomeTest {};

TEST_F(MyMod, CanShuRsLeavesAnEmptySetToTheCallerAndSkipsOtherRowsNulls) {
    platform::Database &db = MainModule::db();
    db.exec(QStringLiteral("delete from DT_单据参数"));
    platform::RecordSet empty = db.query(QStringLiteral("select 参数名称, 参数值 from DT_单据参数"));
    // An empty record set is an error here, unlike a filled set without the wanted name, which
    // gives an empty text.
    EXPECT_THROW(my_mod::get_CanShu_rs(QStringLiteral("单价格式"), empty), platform::DbError);

    // The NULL row comes first, so the reader has to pass it on the way to 记忆产品. NULL is an error
    // only in the row that was asked for.
    db.exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values ('记忆客户', null), ('记忆产品', '-1')"));
    platform::RecordSet rs = db.query(QStringLiteral("select 参数名称, 参数值 from DT_单据参数 order by rowid"));
    EXPECT_EQ(my_mod::get_CanShu_rs(QStringLiteral("记忆产品"), rs), QStringLiteral("-1"));
}

TEST_F(MyMod, ParameterReadersOnShippedRowsAndWithoutConnection) {
    EXPECT_EQ(my_mod::get_GeShi(QStringLiteral("数量格式")), QStringLiteral("#0"));
    EXPECT_EQ(my_mod::get_DanJuCS(QStringLiteral("组合规则")), QStringLiteral("[YYYY][MM][LINK][NUM]"));
    // A quote in the name is a name, not SQL.
    EXPECT_EQ(my_mod::get_GeShi(QStringLiteral("x' or '1'='1")), QStringLiteral("#0.00"));
    MainModule::conn->close();
    // The default #0.00 stands for a missing row, not for a failed query: without a connection the
    // result is empty, and no message appears.
    EXPECT_EQ(my_mod::get_GeShi(QStringLiteral("数量格式")), QString());
    EXPECT_EQ(my_mod::get_DanJuCS(QStringLiteral("组合规则")), QString());
    EXPECT_TRUE(boxes->calls.empty());
}

// --- rights ---

namespace {

struct RightCase {
    const char *label;
    const char *op;
    const char *module;
    const char *right;
    bool allowed;
    bool box; // "没有找到此功能模块编号"
};

void PrintTo(const RightCase &c, std::ostream *os) { *os << c.label; }

class Rights : public HomeTest, public ::testing::WithParamInterface<RightCase> {
protected:
    void SetUp() override {
        // The base class has to run first, since the inserts below use the database and the later
        // checks use boxes.
        HomeTest::SetUp();
        // Operator 2 is denied deleting customers (模块编号 3 in the catalogue).
        MainModule::db().exec(QStringLiteral("insert into 用户表 (YongHuID, YongHuMing) values (2, '张三')"));
        MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 3, '0')"));
        // Operator 0 alike: only 1 is the administrator.
        MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (0, 3, '0')"));
    }
};

TEST_P(Rights, DecidesAndBoxesOnlyForMissingPairs) {
    const RightCase &c = GetParam();
    EXPECT_EQ(my_mod::PanDuanQX(QString::fromUtf8(c.op), QString::fromUtf8(c.module), QString::fromUtf8(c.right)),
              c.allowed);
    if (c.box) {
        // ASSERT stops the test when the count is wrong, because calls[0] would otherwise be read
        // from an empty list.
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("没有找到此功能模块编号"));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
    } else {
        EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    }
}

// An empty, non-numeric or administrator id is decided before the pair is looked up, so a missing
// pair shows no box for nobody and for 1. For other operators an unknown pair is refused with a
// box. A known pair is allowed unless a row denies it: operator 2 loses 删除 on 客户档案 but keeps 增加
// there and 删除 on 产品档案, and operator 3 has no rows and is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rights,
    ::testing::Values(RightCase{"nobody_signed_in", "", "客户档案", "增加", false, false},
                      RightCase{"nobody_missing_pair", "", "客户档案", "打印", false, false},
                      RightCase{"not_a_number", "abc", "客户档案", "增加", false, false},
                      RightCase{"admin", "1", "客户档案", "删除", true, false},
                      RightCase{"admin_missing_pair", "1", "客户档案", "打印", true, false},
                      RightCase{"denied_pair", "2", "客户档案", "删除", false, false},
                      RightCase{"denied_pair_blanks_around_id", " 2 ", "客户档案", "删除", false, false},
                      RightCase{"operator_zero_denied", "0", "客户档案", "删除", false, false},
                      RightCase{"other_pair_allowed", "2", "客户档案", "增加", true, false},
                      RightCase{"other_module_same_right", "2", "产品档案", "删除", true, false},
                      RightCase{"missing_pair", "2", "客户档案", "打印", false, true},
                      RightCase{"operator_without_rows", "3", "对账单", "导出EXCEL", true, false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace

TEST_F(MyMod, RightsOfEmptyAndAdministratorOverTheWholeCatalogue) {
    platform::RecordSet pairs =
        MainModule::db().query(QStringLiteral("select 功能模块, 权限名称, 模块编号 from 软件功能表 order by 模块编号"));
    // The loop checks nothing when the catalogue is empty, so the exact count is required first.
    ASSERT_EQ(pairs.size(), 15);
    for (int i = 0; i < pairs.size(); ++i) {
        const QString module = pairs.text(i, QStringLiteral("功能模块"));
        const QString right = pairs.text(i, QStringLiteral("权限名称"));
        EXPECT_FALSE(my_mod::PanDuanQX(QString(), module, right)) << module.toStdString();
        EXPECT_TRUE(my_mod::PanDuanQX(QStringLiteral("1"), module, right)) << module.toStdString();
        EXPECT_EQ(my_mod::get_MoKuaiBH(module, right), pairs.text(i, QStringLiteral("模块编号")));
    }
    EXPECT_TRUE(boxes->calls.empty());
    // An unknown pair yields an empty module number and shows no box; the message belongs to
    // PanDuanQX.
    EXPECT_EQ(my_mod::get_MoKuaiBH(QStringLiteral("客户档案"), QStringLiteral("打印")), QString());

    // The administrator needs no database at all.
    MainModule::conn->close();
    EXPECT_TRUE(my_mod::PanDuanQX(QStringLiteral("1"), QStringLiteral("送货开单"), QStringLiteral("填制单据")));
    // Anybody else is refused when the catalogue cannot be read.
    EXPECT_FALSE(my_mod::PanDuanQX(QStringLiteral("2"), QStringLiteral("送货开单"), QStringLiteral("填制单据")));
    // The single box comes from operator 2, whose module number could not be found. The
    // administrator's call just before adds none.
    EXPECT_EQ(boxes->calls.size(), 1u);
}

TEST_F(MyMod, CheckQXRefusesWhatCannotBeAsked) {
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 3, '0')"));
    // check_QX takes the module number directly. Number 3 has a denial row for operator 2; number
    // 4 has no row and therefore counts as allowed.
    EXPECT_FALSE(my_mod::check_QX(QStringLiteral("2"), QStringLiteral("3")));
    EXPECT_TRUE(my_mod::check_QX(QStringLiteral("2"), QStringLiteral("4")));
    // Values that are no numbers never reach the query.
    EXPECT_FALSE(my_mod::check_QX(QStringLiteral("2 or 1=1"), QStringLiteral("4")));
    // An empty number is what get_MoKuaiBH returns for an unknown pair, so it must lead to a
    // refusal.
    EXPECT_FALSE(my_mod::check_QX(QStringLiteral("2"), QString()));
    MainModule::conn->close();
    // The same question was allowed above while connected. A failed query must not be mistaken for
    // the absence of a denial row.
    EXPECT_FALSE(my_mod::check_QX(QStringLiteral("2"), QStringLiteral("4")));
}

TEST_F(MyMod, HasRightAsksForTheSignedInOperatorAndShowsTheRefusal) {
    // Module number 10 belongs to the pair asked for below, 送货开单 with 填制单据.
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 10, '0')"));
    const QString refusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");
    const struct {
        const char *op;
        bool allowed;
    } cases[] = {{"1", true}, {"3", true}, {"2", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.op);
        // Recorded boxes add up across the loop, so they are cleared before each operator to keep
        // the count at one.
        boxes->calls.clear();
        // hasRight receives no operator; it takes the one stored in this shared variable, which
        // must be set before the call.
        MainModule::CaoZuoYuan_ID = QString::fromUtf8(c.op);
        EXPECT_EQ(my_mod::hasRight(QStringLiteral("送货开单"), QStringLiteral("填制单据")), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(boxes->calls.empty());
        } else {
            // A refusal shows exactly one box, with the text about the account. The message about
            // a missing module number must not appear as well.
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_EQ(boxes->calls[0].text, refusal);
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        }
    }
}
