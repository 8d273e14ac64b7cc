#include "platform/db.h"
#include "platform/codepage.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iconv.h>

#include <thread>

using platform::Database;
using platform::DbError;

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = QDir(dir.path()).filePath(QStringLiteral("t.mdb"));
        db.create(file, QStringLiteral("secret"));
        db.exec(QStringLiteral("create table t (id INTEGER, name TEXT, data BLOB)"));
    }
    QTemporaryDir dir;
    QString file;
    Database db;
};

TEST_F(DbTest, BoundValuesRoundTripWithNullApartFromEmpty) {
    db.exec(QStringLiteral("insert into t values (?,?,?)"), {1, QStringLiteral("O'Brien"), QByteArray("\0\1x", 3)});
    db.exec(QStringLiteral("insert into t values (?,?,?)"), {2, QString(""), QVariant()});
    db.exec(QStringLiteral("insert into t (id) values (?)"), {3});
    auto rs = db.query(QStringLiteral("select * from t order by id"));
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.text(0, QStringLiteral("NAME")), QStringLiteral("O'Brien"));
    EXPECT_EQ(rs.value(0, QStringLiteral("data")).toByteArray(), QByteArray("\0\1x", 3));
    EXPECT_FALSE(rs.isNull(1, QStringLiteral("name")));
    EXPECT_EQ(rs.text(1, QStringLiteral("name")), QString(""));
    EXPECT_TRUE(rs.isNull(2, QStringLiteral("name")));
    EXPECT_EQ(rs.text(2, QStringLiteral("name")), QString());
    EXPECT_THROW(rs.value(0, QStringLiteral("nosuch")), DbError);
}

TEST_F(DbTest, RepeatedTextsComeBackAsStoredAmongOtherValues) {
    // Texts equal to the row above share it; whatever lies between must not leak through.
    const QVariant values[] = {QStringLiteral("甲"), QStringLiteral("甲"), QVariant(), QStringLiteral("甲"), 7,
                               QStringLiteral("甲"), QString(""), QString(""), QStringLiteral("甲乙"),
                               QStringLiteral("甲"), QByteArray("甲"), QStringLiteral("甲")};
    int id = 0;
    for (const QVariant &v : values)
        db.exec(QStringLiteral("insert into t (id, data) values (?, ?)"), {++id, v});
    const auto rs = db.query(QStringLiteral("select data from t order by id"));
    ASSERT_EQ(rs.size(), int(std::size(values)));
    for (int r = 0; r < rs.size(); ++r) {
        SCOPED_TRACE(r);
        const QVariant &got = rs.rows[size_t(r)][0];
        EXPECT_EQ(got.isNull(), values[r].isNull());
        EXPECT_EQ(got.typeId(), values[r].isNull() ? got.typeId() : values[r].typeId() == QMetaType::Int
                                                                      ? QMetaType::LongLong
                                                                      : values[r].typeId());
        EXPECT_EQ(got.toString(), values[r].toString());
        EXPECT_EQ(got.toByteArray(), values[r].toByteArray());
    }
}

TEST_F(DbTest, EachTextStreamsTheFirstColumn) {
    db.exec(QStringLiteral("insert into t (id, name) values (1, '甲'), (2, NULL), (3, 'c')"));
    QStringList seen;
    db.eachText(QStringLiteral("select name, id from t where id >= ? order by id"), {2},
                [&seen](const QString &n) { seen << n; });
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("c")}));
    EXPECT_THROW(db.eachText(QStringLiteral("select nosuch from t"), {}, [](const QString &) {}), DbError);
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted) {
    {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("insert into t (id) values (1)"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
    {
        platform::Transaction tx(db);
        db.exec(QStringLiteral("insert into t (id) values (1)"));
        tx.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
}

TEST_F(DbTest, OpenRefusesWrongKeyMissingFileAndGarbage) {
    db.close();
    Database other;
    EXPECT_THROW(other.open(file, QStringLiteral("wrong")), DbError);
    try {
        other.open(file, QStringLiteral("wrong"));
    } catch (const DbError &e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("none.mdb"));
    EXPECT_THROW(other.open(missing, QStringLiteral("secret")), DbError);
    EXPECT_FALSE(QFile::exists(missing));
    other.open(file, QStringLiteral("secret"));
    EXPECT_TRUE(other.hasTable(QStringLiteral("T")));
    EXPECT_EQ(other.columns(QStringLiteral("t")), QStringList({"id", "name", "data"}));
}

TEST_F(DbTest, SqlErrorCarriesProviderText) {
    try {
        db.exec(QStringLiteral("insert into nosuch values (1)"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("no such table")));
    }
}

// exec() keeps its statements prepared for the next use of the same text.
TEST_F(DbTest, AStatementKeptForItsNextUseHoldsNothingBetweenUses) {
    db.exec(QStringLiteral("create table log (id INTEGER)"));
    db.exec(QStringLiteral("create unique index t_id on t (id)"));
    db.exec(QStringLiteral("create trigger tl after insert on t begin insert into log values (new.id); end"));
    const QString insert = QStringLiteral("insert into t (id, name) values (?, ?)");
    db.exec(insert, {1, QStringLiteral("a")});
    // A failed use reports its own reason and leaves the statement usable.
    try {
        db.exec(insert, {1, QStringLiteral("again")});
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("UNIQUE constraint failed"))) << e.description().toStdString();
    }
    EXPECT_THROW(db.exec(insert, {2}), DbError);
    // Another connection writes between two uses: no lock is left behind.
    Database other;
    other.open(file, QStringLiteral("secret"));
    {
        platform::Transaction tx(other);
        other.exec(QStringLiteral("insert into t (id) values (10)"));
        tx.commit();
    }
    // The trigger is replaced: the kept statement fires the new one.
    db.exec(QStringLiteral("drop trigger tl"));
    db.exec(QStringLiteral("create trigger tl after insert on t begin insert into log values (new.id * 100); end"));
    db.exec(insert, {3, QStringLiteral("c")});
    // More texts than are kept, then the first again; then a new connection.
    for (int i = 0; i < 40; ++i)
        db.exec(QStringLiteral("insert into log values (%1)").arg(1000 + i));
    db.exec(insert, {4, QStringLiteral("d")});
    db.close();
    db.open(file, QStringLiteral("secret"));
    db.exec(insert, {5, QStringLiteral("e")});
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(id) from (select id from t order by rowid)")).toString(),
              QStringLiteral("1,10,3,4,5"));
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(id) from (select id from log where id < 1000 order by rowid)"))
                  .toString(),
              QStringLiteral("1,10,300,400,500"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from log where id >= 1000")).toInt(), 40);
}

TEST(LikeEscape, WildcardsBecomeTextInAnyColumn) {
    QTemporaryDir dir;
    Database db;
    db.create(QDir(dir.path()).filePath(QStringLiteral("l.mdb")), QStringLiteral("k"));
    db.exec(QStringLiteral("create table a (s TEXT, t TEXT)"));
    for (auto [s, t] : {std::pair{"100%", ""}, {"1000", "xzzy"}, {"a_b", ""}, {"axb", ""}})
        db.exec(QStringLiteral("insert into a values (?, ?)"), {QString::fromUtf8(s), QString::fromUtf8(t)});
    auto count = [&](const QString &needle) {
        QVariantList params;
        const QString where = platform::likeAnyColumn({QStringLiteral("s"), QStringLiteral("t")}, needle, params);
        return db.scalar(QStringLiteral("select count(*) from a where ") + where, params).toInt();
    };
    EXPECT_EQ(count(QStringLiteral("0%")), 1);
    EXPECT_EQ(count(QStringLiteral("_")), 1);
    EXPECT_EQ(count(QStringLiteral("")), 4);
    EXPECT_EQ(count(QStringLiteral("zz")), 1); // found in the second column only
}

// Two programs on one file: while one holds a write transaction, the other's
// read-then-write waits for it under the busy timeout instead of failing with
// "database is locked" at its first write, and reads the committed row.
TEST_F(DbTest, ReadThenWriteTransactionWaitsForTheOtherConnection) {
    Database other;
    other.open(file, QStringLiteral("secret"));
    db.begin();
    db.exec(QStringLiteral("insert into t (id) values (1)"));

    QString failure;
    qlonglong seen = -1;
    std::thread second([&] {
        try {
            platform::Transaction tx(other);
            seen = other.scalar(QStringLiteral("select count(*) from t")).toLongLong();
            other.exec(QStringLiteral("insert into t (id) values (?)"), {seen + 1});
            tx.commit();
        } catch (const DbError &e) {
            failure = e.description();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db.commit();
    second.join();

    EXPECT_EQ(failure, QString());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(id) from (select id from t order by id)")).toString(),
              QStringLiteral("1,2"));
}

// A program started while another commits waits for the file (up to the
// busy timeout) and opens; a wrong key still fails, for its own reason.
TEST_F(DbTest, OpenWaitsForAnotherConnectionsCommit) {
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer held;
    held.start();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        db.commit();
    });
    QString wrongKey;
    std::thread wrong([&] {
        Database w;
        try {
            w.open(file, QStringLiteral("wrong"));
            wrongKey = QStringLiteral("opened");
        } catch (const DbError &e) {
            wrongKey = e.description();
        }
    });
    Database other;
    QString failure;
    try {
        other.open(file, QStringLiteral("secret"));
    } catch (const DbError &e) {
        failure = e.description();
    }
    const qint64 waited = held.elapsed();
    release.join();
    wrong.join();

    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(other.isOpen());
    EXPECT_GE(waited, 1500);
    EXPECT_TRUE(other.hasTable(QStringLiteral("t")));
    EXPECT_FALSE(wrongKey.isEmpty());
    EXPECT_NE(wrongKey, QStringLiteral("opened"));
    EXPECT_FALSE(wrongKey.contains(QStringLiteral("locked"))) << wrongKey.toStdString();
}

TEST_F(DbTest, DataVersionMovesOnlyForAnotherConnectionsCommit) {
    Database other;
    other.open(file, QStringLiteral("secret"));
    const qint64 before = db.dataVersion();
    db.exec(QStringLiteral("insert into t (id) values (1)"));
    EXPECT_EQ(db.dataVersion(), before);
    other.exec(QStringLiteral("insert into t (id) values (2)"));
    EXPECT_NE(db.dataVersion(), before);
}

// Asked again and again (every keystroke), the version follows every commit
// of the other connection, also when the file keeps its journal in a WAL.
TEST_F(DbTest, DataVersionFollowsEveryCommitOfAnotherConnection) {
    for (const char *mode : {"delete", "wal"}) {
        db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(mode)));
        Database other;
        other.open(file, QStringLiteral("secret"));
        qint64 seen = db.dataVersion();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(db.dataVersion(), seen) << mode;
            other.exec(QStringLiteral("insert into t (id) values (?)"), {i});
            const qint64 now = db.dataVersion();
            EXPECT_NE(now, seen) << mode << " commit " << i;
            seen = now;
            db.exec(QStringLiteral("insert into t (id) values (?)"), {100 + i});
            EXPECT_EQ(db.dataVersion(), seen) << mode;
        }
        other.close();
        db.close();
        db.open(file, QStringLiteral("secret"));
    }
}

// Copying a backup over the file in place (cp empties it first): the emptied
// file gives errors, never a fault, and the copied-back contents are seen.
TEST_F(DbTest, AFileEmptiedAndCopiedBackInPlaceGivesErrorsNotAFault) {
    db.exec(QStringLiteral("insert into t (id) values (1)"));
    const QString backup = file + QStringLiteral(".bak");
    ASSERT_TRUE(QFile::copy(file, backup));
    db.exec(QStringLiteral("insert into t (id) values (2)"));
    const qint64 before = db.dataVersion();
    ASSERT_EQ(db.dataVersion(), before);

    ASSERT_TRUE(testenv::runProgram(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), file}));
    const qint64 emptied = db.dataVersion();
    EXPECT_NE(emptied, before);
    EXPECT_THROW(db.query(QStringLiteral("select count(*) from t")), DbError);

    ASSERT_TRUE(testenv::runProgram(QStringLiteral("cp"), {backup, file}));
    EXPECT_NE(db.dataVersion(), emptied);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
}

// Another program turns the file over to WAL and goes on committing: each
// of its commits is still seen here, with the rows it added.
TEST_F(DbTest, AnotherProgramsSwitchToWalKeepsItsCommitsSeen) {
    const QStringList args{QStringLiteral("-batch"), QStringLiteral("-bail"), file};
    const QString key = QStringLiteral("PRAGMA key='secret';\n");
    qint64 seen = db.dataVersion();
    ASSERT_TRUE(testenv::runProgram(QStringLiteral("sqlcipher"), args,
                         key + QStringLiteral("PRAGMA journal_mode=WAL;\ninsert into t (id) values (1);\n")));
    for (int i = 1; i <= 3; ++i) {
        const qint64 now = db.dataVersion();
        EXPECT_NE(now, seen) << "commit " << i;
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), i);
        EXPECT_EQ(db.dataVersion(), now);
        seen = now;
        ASSERT_TRUE(testenv::runProgram(QStringLiteral("sqlcipher"), args,
                             key + QStringLiteral("insert into t (id) values (%1);\n").arg(i + 1)));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(DbTest, QuotedIdentifiersStayNames) {
    const QString odd = QStringLiteral("a\"b; drop table t; --");
    db.exec(QStringLiteral("create table %1 (%2 TEXT)").arg(platform::quoteIdent(odd), platform::quoteIdent(QStringLiteral("列\""))));
    EXPECT_TRUE(db.hasTable(odd));
    EXPECT_TRUE(db.hasTable(QStringLiteral("t")));
    EXPECT_EQ(db.columns(odd), QStringList({QStringLiteral("列\"")}));
    EXPECT_EQ(platform::quoteIdent(QStringLiteral("x\"y")), QStringLiteral("\"x\"\"y\""));
}

TEST(Gbk, EncodeDecodeAndUnrepresentable) {
    EXPECT_EQ(platform::gbk::encode(QStringLiteral("张三a")), QByteArray("\xD5\xC5\xC8\xFD" "a"));
    EXPECT_EQ(platform::gbk::encode(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(platform::gbk::decode(QByteArray("\xD5\xC5\xC8\xFD" "a")), QStringLiteral("张三a"));
    // GB18030 four-byte sequences are read too.
    EXPECT_EQ(platform::gbk::decode(QByteArray("\x81\x30\x81\x30")), QString(QChar(0x80)));
    // Cutting never splits a double-byte character.
    EXPECT_EQ(platform::gbk::cutBytes(QByteArray("a\xD5\xC5\xC8\xFD"), 4), QByteArray("a\xD5\xC5"));
}

// Whatever the writer can encode reads back as itself; what it cannot becomes
// one "?", never nothing (language tags outside the BMP included).
TEST(Gbk, EveryEncodableCharacterRoundTrips) {
    int encodable = 0;
    QStringList broken;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString s = QString::fromUcs4(&c, 1);
        const QByteArray bytes = platform::gbk::encode(s);
        if (bytes == "?" && c != U'?')
            continue;
        ++encodable;
        if (platform::gbk::decode(bytes) != s && broken.size() < 10)
            broken << QString::number(uint(c), 16);
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(encodable, 21000); // the GBK repertoire, not a handful
    EXPECT_EQ(platform::gbk::encode(QStringLiteral("€")), QByteArray("\x80"));
    EXPECT_EQ(platform::gbk::decode(QByteArray("\x80")), QStringLiteral("€"));
    const char32_t tag[] = {U'a', 0xE0001, 0xE007F, U'b'};
    EXPECT_EQ(platform::gbk::encode(QString::fromUcs4(tag, 4)), QByteArray("a??b"));
}

// Four-byte GB18030 sequences read as the system's converter reads them:
// every first, second and fourth byte, third bytes at the ends and inside
// their range. One that is no character is a "?" and its other bytes read on
// their own (a digit, then a lead byte before a digit: "?").
TEST(Gbk, FourByteSequencesReadAsTheConverterReadsThem) {
    iconv_t cd = iconv_open("UTF-32LE", "GB18030");
    ASSERT_NE(cd, iconv_t(-1));
    int characters = 0;
    QStringList wrong;
    for (int b1 = 0x81; b1 <= 0xFE; ++b1)
        for (int b2 = 0x30; b2 <= 0x39; ++b2)
            for (const int b3 : {0x81, 0x82, 0x99, 0xD2, 0xFE})
                for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                    char in[4] = {char(b1), char(b2), char(b3), char(b4)};
                    char32_t out[2];
                    char *src = in, *dst = reinterpret_cast<char *>(out);
                    size_t srcLeft = 4, dstLeft = sizeof out;
                    iconv(cd, nullptr, nullptr, nullptr, nullptr);
                    const bool one = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0
                                     && dstLeft == sizeof out - 4;
                    const QString expected = one ? QString::fromUcs4(out, 1)
                                                 : QStringLiteral("?%1?%2").arg(QChar(b2)).arg(QChar(b4));
                    characters += one;
                    if (platform::gbk::decode(QByteArray(in, 4)) != expected && wrong.size() < 10)
                        wrong << QByteArray(in, 4).toHex();
                }
    iconv_close(cd);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(characters, 20000); // the basic plane's and the others', not a handful
}

} // namespace
