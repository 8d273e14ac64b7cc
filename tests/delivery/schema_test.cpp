// The delivery-note tables and the two views other windows read.
#include "core/mainmodule.h"
#include "tests/common/testenv.h"

namespace {

using MainModule::db;

// Both tests go straight to the database through db(), writing rows into the tables and reading
// the views or the new keys back, so the results rest on the schema alone and no window or note
// model takes part.
class DeliverySchema : public HomeTest {};

TEST_F(DeliverySchema, StatisticsViewJoinsLinesWithTheirNote) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 制单时间, 客户编号, 客户名称, 单据状态) "
                             "values ('A-1', '2027-03-05', '2027-03-05 09:10:11', '7', '甲', '已打印')"));
    // The view works out cost and profit per line: 3 × 1.5 gives 成本 4.5, and 7.50 − 4.5 gives 利润
    // 3.0. A cost price of 0 leaves the whole amount of 2.00 as profit.
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额, 成本价) "
                             "values ('A-1', '螺丝', 3, '2.50', '7.50', '1.5'), ('A-1', '垫片', 2, '1.00', '2.00', '0')"));
    auto rs = db().query(QStringLiteral("select 送货单号, 送货年月, 客户名称, 单据状态, 产品名称, 单价, 成本, 利润 "
                                        "from DV_统计基表 order by 序号"));
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.text(0, "送货年月"), QStringLiteral("2027-03"));
    EXPECT_EQ(rs.text(0, "单据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rs.text(0, "单价"), QStringLiteral("2.50"));
    EXPECT_DOUBLE_EQ(rs.value(0, "成本").toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(rs.value(0, "利润").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(rs.value(1, "成本").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(rs.value(1, "利润").toDouble(), 2.0);

    auto list = db().query(QStringLiteral("select * from DV_送货单列表"));
    // The query selects every column, so this fixes the order of the columns as well as their
    // names.
    EXPECT_EQ(list.columns, (QStringList{"序号", "送货单号", "送货日期", "客户名称", "数量", "金额", "制单日期", "单据状态"}));
    EXPECT_EQ(list.text(0, "制单日期"), QStringLiteral("2027-03-05 09:10:11"));
}

TEST_F(DeliverySchema, NumbersAreUniqueAndKeysNeverComeBack) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号) values ('KD-001')"));
    // Text compares without regard to case, so a number differing in case is the same note.
    EXPECT_THROW(db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号) values ('kd-001')")), platform::DbError);

    for (const char *table : {"T_开单_主信息", "T_开单_明细"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromUtf8(table);
        db().exec(QStringLiteral("insert into %1 (送货单号) values ('X')").arg(t));
        const qint64 first = db().lastInsertId();
        // The deleted row held the table's highest key, which SQLite would hand out again for an
        // ordinary rowid, so the next insert shows whether used keys are retired.
        db().exec(QStringLiteral("delete from %1 where 序号 = ?").arg(t), {first});
        db().exec(QStringLiteral("insert into %1 (送货单号) values ('X')").arg(t));
        EXPECT_GT(db().lastInsertId(), first);
    }
}

} // namespace
