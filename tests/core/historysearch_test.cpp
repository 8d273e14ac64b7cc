#include "core/historysearch.h"

#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"

#include <QMap>

namespace hs = core::historysearch;

namespace {

platform::Database &db() { return MainModule::db(); }

void addRow(platform::Database &d, qint64 key, const QMap<QString, QString> &fields) {
    QStringList cols{QStringLiteral("序号")};
    QVariantList vals{key};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    d.exec(QStringLiteral("insert into KD_业务_快递_开单_OK (%1) values (%2)")
               .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
           vals);
}

// Keys of the history rows holding keyword, found with the index or by LIKE alone.
QStringList found(platform::Database &d, const QString &keyword, bool indexed) {
    QVariantList params;
    QString where = indexed ? hs::candidates(d, keyword, params) : QString();
    if (!where.isEmpty())
        where += QStringLiteral(" and ");
    where += platform::likeAnyColumn(hs::columns(), keyword, params);
    QStringList keys;
    for (const auto &r :
         d.query(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where %1 order by 序号").arg(where), params).rows)
        keys << r[0].toString();
    return keys;
}

const QString kLong = QString(5000, QChar(0x554A)) + QStringLiteral("针眼"); // 啊…啊针眼

// Texts of every kind the search meets; the sender's columns are not searched.
void addMixedRows(platform::Database &d) {
    addRow(d, 1, {{"收件人姓名", "张三"}, {"收件人手机", "13905710000"}});
    addRow(d, 2, {{"收件人公司名称", "ABC贸易"}, {"收件人备注", "50%折扣"}});
    addRow(d, 3, {{"收件人地址", "杭州市a_b路8号"}, {"快递单号", "SF0571X"}});
    addRow(d, 4, {{"收件人姓名", "abc"}, {"收件人城市", "😀城"}});
    addRow(d, 5, {{"寄件人姓名", "张三"}, {"寄件人地址", "a_b路"}, {"模板名称", "圆通"}});
    addRow(d, 6, {{"收件人备注", kLong}, {"收件人区县", ""}});
    addRow(d, 7, {{"收件人邮编", "Q"}, {"收件人电话", "0571-88"}});
    addRow(d, 8, {});
    addRow(d, 9, {{"收件人省份", "x%y"}, {"收件人区县", "_"}, {"收件人姓名", "O'Brien"}});
    // Each pair of "abc" is here, in two texts, but "abc" is not.
    addRow(d, 10, {{"收件人姓名", "xab"}, {"收件人城市", "bcx"}});
}

class HistorySearchTest : public HomeTest {};

TEST_F(HistorySearchTest, TheIndexFindsExactlyTheRowsOfTheLikeSearch) {
    addMixedRows(db());
    const struct {
        const char *keyword;
        QStringList keys;
    } cases[] = {
        {"0571", {"1", "3", "7"}},
        {"张", {"1"}},
        {"张三", {"1"}},
        {"abc", {"2", "4"}},
        {"AbC", {"2", "4"}},
        {"q", {"7"}},
        {"%", {"2", "9"}},
        {"_", {"3", "9"}},
        {"a_b", {"3"}},
        {"50%", {"2"}},
        {"x%y", {"9"}},
        {"'", {"9"}},
        {"😀", {"4"}},
        {"😀城", {"4"}},
        {"啊", {"6"}},
        {"针眼", {"6"}},
        {"圆通", {"5"}},
        {"b路", {"3"}},
        {"没有", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        const QString keyword = QString::fromUtf8(c.keyword);
        EXPECT_EQ(found(db(), keyword, false), c.keys);
        EXPECT_EQ(found(db(), keyword, true), c.keys);
    }
}

TEST_F(HistorySearchTest, EveryPieceOfTheKeywordNarrowsTheRowsNamed) {
    // Rows of one block and of the next, each holding some of the pieces of
    // the keywords below; a text too long to index is always named.
    addRow(db(), 1, {{"收件人电话", "0571-1234"}});
    addRow(db(), 2, {{"收件人电话", "0571-1334"}});
    addRow(db(), 3, {{"收件人电话", "0571-2234"}, {"收件人手机", "12"}});
    addRow(db(), 70, {{"收件人电话", "0571-1299"}});
    addRow(db(), 71, {{"收件人地址", "张伟路"}, {"收件人姓名", "李伟"}});
    addRow(db(), 72, {{"收件人备注", kLong}});
    const struct {
        const char *keyword;
        std::vector<qint64> keys;
    } cases[] = {
        {"0571-12", {1, 70, 72}},
        {"0571-1", {1, 2, 70, 72}},
        {"张伟", {71, 72}},
        {"李伟路", {72}},
        {"没有", {72}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(hs::candidateKeys(db(), QString::fromUtf8(c.keyword)), c.keys);
    }
    EXPECT_EQ(hs::candidateKeys(db(), QStringLiteral("张")), std::nullopt);
    EXPECT_EQ(hs::keyList({}), QStringLiteral("0 = 1"));
    EXPECT_EQ(hs::keyList({3, 70}), QStringLiteral("序号 in (3,70)"));
}

TEST_F(HistorySearchTest, TheTriggersKeepTheIndexAsABuildFromTheRowsWouldMakeIt) {
    addMixedRows(db());
    const QStringList afterInserts = testenv::historyIndexRows(db());
    EXPECT_GT(afterInserts.size(), 50);
    EXPECT_EQ(afterInserts, testenv::historyIndexRebuilt(db()));

    // Another program writes through its own connection: nothing of ours is
    // registered there, the index still follows.
    auto other = testenv::openDb(home->dbPath());
    const struct {
        const char *change;
        platform::Database *on;
        QString sql;
        const char *keyword;
        QStringList keys;
    } steps[] = {
        {"new tracking number", &db(), QStringLiteral("update KD_业务_快递_开单_OK set 快递单号='YT999' where 序号=3"),
         "SF0571X", {}},
        {"the same row found by it", &db(), QString(), "yt999", {"3"}},
        {"new key", &db(), QStringLiteral("update KD_业务_快递_开单_OK set 序号=1000 where 序号=4"), "😀", {"1000"}},
        {"a text not searched", &db(), QStringLiteral("update KD_业务_快递_开单_OK set 寄件人姓名='李四' where 序号=1"),
         "张三", {"1"}},
        {"row of another program", other.get(),
         QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 收件人姓名) values (64, '李四')"), "李四", {"64"}},
        {"row deleted by another program", other.get(), QStringLiteral("delete from KD_业务_快递_开单_OK where 序号=1"),
         "张三", {}},
        {"key given back", &db(), QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 收件人手机) values (1, '8888')"),
         "8888", {"1"}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.change);
        if (!s.sql.isEmpty())
            s.on->exec(s.sql);
        EXPECT_EQ(found(db(), QString::fromUtf8(s.keyword), true), s.keys);
        const QStringList kept = testenv::historyIndexRows(db());
        EXPECT_EQ(kept, testenv::historyIndexRebuilt(db()));
    }
    db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK"));
    EXPECT_EQ(testenv::historyIndexRows(db()), QStringList());
}

TEST_F(HistorySearchTest, TheDatabaseStepBuildsTheIndexForRowsWrittenWithoutIt) {
    const struct {
        const char *missing;
        QStringList dropped;
    } cases[] = {
        {"an older database", {"drop trigger KD_历史检索_新增", "drop trigger KD_历史检索_修改",
                               "drop trigger KD_历史检索_删除", "drop table KD_历史检索"}},
        {"one trigger", {"drop trigger KD_历史检索_新增"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK"));
        for (const QString &sql : c.dropped)
            db().exec(sql);
        addMixedRows(db());
        core::dbsetup::apply(db());
        const QStringList built = testenv::historyIndexRows(db());
        EXPECT_GT(built.size(), 50);
        EXPECT_EQ(built, testenv::historyIndexRebuilt(db()));
        EXPECT_EQ(found(db(), QStringLiteral("针眼"), true), QStringList{QStringLiteral("6")});
        // The triggers are back: a new row is found.
        addRow(db(), 11, {{"收件人姓名", "新人"}});
        EXPECT_EQ(found(db(), QStringLiteral("新人"), true), QStringList{QStringLiteral("11")});
    }
}

} // namespace
