/*
 * Runs the clearing window against the test database and checks what each of its three buttons
 * deletes. The parameterised cases put two rows into each of six tables, answer the confirmation
 * box with No or Yes, and count the rows afterwards. Boxes are recorded in the order shown, so a
 * confirmed run leaves the question first and the result message second. A separate test makes one
 * table refuse its delete and checks that the tables cleared together keep their rows.
 */
#include "waybill/kuaididanclear.h"

#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QPushButton>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// The order matters: the failure test takes mid(2) as the tables of button 2, so the two address
// tables must stay in front.
const QStringList kTables{QStringLiteral("DT_发件人"),        QStringLiteral("DT_收件人"),
                          QStringLiteral("KD_业务_快递_开单"), QStringLiteral("KD_批量_共通"),
                          QStringLiteral("KD_批量_收件人"),    QStringLiteral("KD_业务_快递_开单_OK")};

// A table of kTables that is not in emptied must still hold its two rows after Yes.
struct ClearCase {
    int button;
    const char *caption;
    QStringList emptied;
    const char *message;
};

// GoogleTest finds this function through the argument's namespace and uses it to name the
// parameter in failure output.
void PrintTo(const ClearCase &c, std::ostream *os) { *os << "button " << c.button; }

class ClearTest : public HomeTest, public ::testing::WithParamInterface<ClearCase> {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        platform::Database &db = MainModule::db();
        // The tables differ in layout, so the insert fills just the first column, whose name is
        // read from the database. The values 1 and 2 stay distinct should that column be a key.
        for (const QString &t : kTables)
            db.exec(QStringLiteral("insert into \"%1\" (\"%2\") values (1),(2)").arg(t, firstColumn(t)));
    }
    static QString firstColumn(const QString &table) { return MainModule::db().columns(table).first(); }
    qint64 rows(const QString &table) {
        return MainModule::db().scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong();
    }
};

TEST_P(ClearTest, NoLeavesEveryTableAsItWas) {
    KuaiDiDanClear w;
    // Set before the click, because the box takes its answer during the call.
    boxes->answer = MsgResult::No;
    w.Command1_Click(GetParam().button);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确定要删除吗？删除后将不可恢复"));
    EXPECT_EQ(boxes->calls[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    for (const QString &t : kTables)
        EXPECT_EQ(rows(t), 2) << t.toStdString();
}

TEST_P(ClearTest, YesEmptiesOnlyTheButtonsTables) {
    KuaiDiDanClear w;
    EXPECT_EQ(w.Command1[GetParam().button]->text(), QString::fromUtf8(GetParam().caption));
    boxes->answer = MsgResult::Yes;
    w.Command1[GetParam().button]->click();
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[1].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    for (const QString &t : kTables)
        EXPECT_EQ(rows(t), GetParam().emptied.contains(t) ? 0 : 2) << t.toStdString();
    // Again on empty tables: still reported.
    w.Command1_Click(GetParam().button);
    // The boxes add up over both runs, so the message of the second run is the last one, not index
    // 1.
    EXPECT_EQ(boxes->calls.back().text, QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ClearTest,
    ::testing::Values(ClearCase{0, "1.清空所有寄件人资料", {QStringLiteral("DT_发件人")}, "寄件人列表已清空"},
                      ClearCase{1, "2.清空所有收件人资料", {QStringLiteral("DT_收件人")}, "收件人列表已清空"},
                      ClearCase{2,
                                "3.清空快递单历史打印记录",
                                {QStringLiteral("KD_业务_快递_开单"), QStringLiteral("KD_批量_共通"),
                                 QStringLiteral("KD_批量_收件人"), QStringLiteral("KD_业务_快递_开单_OK")},
                                "快递单历史记录已清空"}));

using ClearFailure = HomeTest;

TEST_F(ClearFailure, WaybillDataIsClearedAllOrNothing) {
    platform::Database &db = MainModule::db();
    // A delete trigger fires per row, so the last table needs a row of its own to refuse.
    for (const QString &t : kTables.mid(2))
        db.exec(QStringLiteral("insert into \"%1\" (序号) values (1)").arg(t));
    // The last of the four tables refuses: the first three keep their rows.
    db.exec(QStringLiteral("create trigger keep before delete on KD_业务_快递_开单_OK "
                           "begin select raise(abort, 'refused'); end"));
    KuaiDiDanClear w;
    boxes->answer = MsgResult::Yes;
    w.Command1_Click(2);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("出错了,操作失败"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    for (const QString &t : kTables.mid(2))
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(t)).toLongLong(), 1) << t.toStdString();
}

} // namespace
