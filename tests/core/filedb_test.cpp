/*
 * Checks how files are stored in a database field and written back to disk, and how folders are
 * created. The field tests share a fixture that inserts one template row with a known old value
 * and records each chunk reported by the chunk observer. They compare the bytes, the chunk order,
 * the message boxes and the state of the transaction. The folder tests need no database row and
 * work in a temporary home.
 */
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

using platform::MsgIcon;

namespace {

using Chunks = std::vector<std::pair<qint64, int>>;

// Makes n bytes from a xorshift generator with a fixed seed. The same n gives the same bytes each
// time, so a test can call it again for the expected value instead of keeping a copy.
QByteArray patternBytes(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    // Has to be unsigned and 32 bits wide, so that the left shifts drop their upper bits, and must
    // not start at 0, where the generator would stay.
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF); // NUL bytes included
    }
    return b;
}

// The store and read functions take a select that finds the row, the name of the field and the
// values for the markers.
const QString kSelect = QStringLiteral("select * from KD_快递单模板 where 模板名称 = ?");
const QString kName = QStringLiteral("测试模板");
const QByteArray kOld = "OLD LAYOUT";

// Gives each test a home with an open database, one template row whose 格式文件 holds kOld, and an
// empty chunk list. Tests of failures check that kOld is still there.
class FileField : public HomeTest {
protected:
    // The base class comes first, since the insert needs the database it sets up.
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::db().exec(QStringLiteral("insert into KD_快递单模板 (模板名称, 格式文件) values (?, ?)"),
                              {kName, kOld});
        File_inout_DB::setChunkObserver([this](qint64 offset, int size) { chunks.emplace_back(offset, size); });
    }
    void TearDown() override {
        // The observer is not part of the fixture and would outlive it. It holds this, so it has
        // to go before the fixture is destroyed; this also clears the throwing observers set by
        // some tests.
        File_inout_DB::setChunkObserver({});
        HomeTest::TearDown();
    }
    // Reads the field from the database each time, so it shows what was really stored.
    QByteArray stored() {
        return MainModule::db()
            .scalar(QStringLiteral("select 格式文件 from KD_快递单模板 where 模板名称 = ?"), {kName})
            .toByteArray();
    }
    bool store(const QString &path) { return File_inout_DB::upGeShiFile(path, kSelect, QStringLiteral("格式文件"), {kName}); }
    Chunks chunks;
};

struct RoundTrip {
    qint64 size;
    std::vector<int> chunkSizes;
};

void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.size << " bytes"; }

// Takes the parameter from WithParamInterface, because TestWithParam would bring in a second Test
// base beside the one of FileField.
class FileFieldRoundTrip : public FileField, public ::testing::WithParamInterface<RoundTrip> {};

// Turns chunk sizes into offset and size pairs by adding up: 500, 1000, 1000 gives (0, 500), (500,
// 1000), (1500, 1000).
Chunks expectedChunks(const std::vector<int> &sizes) {
    Chunks out;
    qint64 offset = 0;
    for (int s : sizes) {
        out.emplace_back(offset, s);
        offset += s;
    }
    return out;
}

// Sends the same bytes through three steps: file to field, field to file through a select, and
// field value to file. All three must report the same chunks.
TEST_P(FileFieldRoundTrip, StoredInChunkOrderAndReadBackByteIdentical) {
    const RoundTrip &c = GetParam();
    const QByteArray bytes = patternBytes(c.size);
    const QString in = home->path(QStringLiteral("in.bin"));
    testenv::writeFile(in, bytes);

    ASSERT_TRUE(store(in)) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(chunks, expectedChunks(c.chunkSizes));
    EXPECT_EQ(stored(), bytes);
    // The store must have ended the transaction it works in.
    EXPECT_FALSE(MainModule::db().inTransaction());

    // Reading reports to the same observer, so the chunks of the store have to be cleared first.
    chunks.clear();
    const QString out = home->path(QStringLiteral("out.bin"));
    testenv::writeFile(out, QByteArray(5000, 'z')); // a longer old file is replaced, not overlaid
    ASSERT_TRUE(File_inout_DB::readFieldToFile(kSelect, QStringLiteral("格式文件"), out, {kName}));
    EXPECT_EQ(chunks, expectedChunks(c.chunkSizes));
    EXPECT_EQ(testenv::fileBytes(out), bytes);

    chunks.clear();
    const QString out2 = home->path(QStringLiteral("out2.bin"));
    // This variant takes the bytes themselves instead of a select.
    ASSERT_TRUE(File_inout_DB::writeFieldToFile(stored(), out2));
    EXPECT_EQ(chunks, expectedChunks(c.chunkSizes));
    EXPECT_EQ(testenv::fileBytes(out2), bytes);
    EXPECT_TRUE(boxes->calls.empty());
}

// The sizes lie around the chunk length of 1000. The odd remainder goes first: 1001 bytes are 1
// and then 1000, while 2000 has no remainder and gives two full chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, FileFieldRoundTrip,
                         ::testing::Values(RoundTrip{1, {1}}, RoundTrip{999, {999}}, RoundTrip{1000, {1000}},
                                           RoundTrip{1001, {1, 1000}}, RoundTrip{2000, {1000, 1000}},
                                           RoundTrip{2500, {500, 1000, 1000}}),
                         [](const auto &info) { return std::to_string(info.param.size); });

TEST_F(FileField, FilesBeyondTheOld16BitChunkCountAreStoredAndReadWhole) {
    // 32768 full chunks and 7 bytes over, one more full chunk than a signed 16-bit counter can
    // hold.
    const qint64 size = 32768000 + 7;
    const QByteArray bytes = patternBytes(size);
    const QString in = home->path(QStringLiteral("big.bin"));
    testenv::writeFile(in, bytes);
    ASSERT_TRUE(store(in)) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // 32768 full chunks plus the one with the remainder.
    ASSERT_EQ(chunks.size(), 32769u);
    EXPECT_EQ(chunks.front(), std::make_pair(qint64(0), 7));
    // With the 7 bytes in front, the last chunk is a full one that ends exactly at the end of the
    // file.
    EXPECT_EQ(chunks.back(), std::make_pair(size - 1000, 1000));

    const QString out = home->path(QStringLiteral("big.out"));
    ASSERT_TRUE(File_inout_DB::readFieldToFile(kSelect, QStringLiteral("格式文件"), out, {kName}));
    // Compared inside EXPECT_TRUE so that a failure does not print two values of 32 MB.
    EXPECT_TRUE(testenv::fileBytes(out) == bytes);
}

struct NotStored {
    const char *name;
    // A function and not a path, because the table is built before the home folder of the test
    // exists.
    std::function<QString(const testenv::Home &)> path;
    // Whether the user is told. A blank path brings a message; a missing or empty file or a folder
    // just gives false.
    bool message;
};

void PrintTo(const NotStored &c, std::ostream *os) { *os << c.name; }

class FileFieldNotStored : public FileField, public ::testing::WithParamInterface<NotStored> {};

TEST_P(FileFieldNotStored, GivesFalseAndTheFieldKeepsItsValue) {
    const NotStored &c = GetParam();
    EXPECT_FALSE(store(c.path(*home)));
    EXPECT_EQ(stored(), kOld);
    // The refusal has to come before the first chunk is handled.
    EXPECT_TRUE(chunks.empty());
    if (c.message) {
        // Stops here if there is no box, since the next lines index the first one.
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("未选择文件.!!"));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("保存出错"));
    } else {
        EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFieldNotStored,
    ::testing::Values(NotStored{"empty_file",
                                [](const testenv::Home &h) {
                                    testenv::writeFile(h.path(QStringLiteral("empty.bin")), QByteArray());
                                    return h.path(QStringLiteral("empty.bin"));
                                },
                                false},
                      NotStored{"missing_file", [](const testenv::Home &h) { return h.path(QStringLiteral("nope.bin")); },
                                false},
                      NotStored{"a_folder", [](const testenv::Home &h) { return h.path(); }, false},
                      NotStored{"empty_path", [](const testenv::Home &) { return QString(); }, true},
                      NotStored{"blank_path", [](const testenv::Home &) { return QStringLiteral("   "); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileField, TrimmedPathIsUsed) {
    const QString in = home->path(QStringLiteral("in.bin"));
    testenv::writeFile(in, "abc");
    EXPECT_TRUE(store(QStringLiteral("  ") + in + QStringLiteral(" ")));
    EXPECT_EQ(stored(), QByteArray("abc"));
}

struct StoreError {
    const char *name;
    QString sql;
    QString field;
};

void PrintTo(const StoreError &c, std::ostream *os) { *os << c.name; }

class FileFieldError : public FileField, public ::testing::WithParamInterface<StoreError> {};

// Each row breaks the store in a different way, through the select or the field name. All must end
// the same: false, one critical box, the old value and no open transaction.
TEST_P(FileFieldError, ReportsAndKeepsTheField) {
    const QString in = home->path(QStringLiteral("in.bin"));
    testenv::writeFile(in, patternBytes(1500));
    EXPECT_FALSE(File_inout_DB::upGeShiFile(in, GetParam().sql, GetParam().field, {kName}));
    ASSERT_EQ(boxes->calls.size(), 1u);
    const QString prefix = QStringLiteral("出错:File_inout_DB，过程：upGeShiFile,");
    EXPECT_TRUE(boxes->calls[0].text.startsWith(prefix)) << boxes->calls[0].text.toStdString();
    // The error text itself has to follow the fixed prefix.
    EXPECT_GT(boxes->calls[0].text.size(), prefix.size());
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(stored(), kOld);
    EXPECT_FALSE(MainModule::db().inTransaction());
    QFile f(in);
    EXPECT_TRUE(f.remove()) << "the file was left open";
}

// no_row keeps the marker so that the bound value still fits, and 1 = 0 makes it match nothing.
// not_a_select must be refused without being run, or the template row would be gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileFieldError,
    ::testing::Values(
        StoreError{"no_row", QStringLiteral("select * from KD_快递单模板 where 模板名称 = ? and 1 = 0"),
                   QStringLiteral("格式文件")},
        StoreError{"no_such_field", kSelect, QStringLiteral("没有这个字段")},
        StoreError{"no_such_table", QStringLiteral("select * from 没有这个表 where 模板名称 = ?"), QStringLiteral("格式文件")},
        StoreError{"not_a_select", QStringLiteral("delete from KD_快递单模板 where 模板名称 = ?"), QStringLiteral("格式文件")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileField, AFailureMidwayRollsBackToTheFormerValue) {
    const QString in = home->path(QStringLiteral("in.bin"));
    testenv::writeFile(in, patternBytes(2500));
    // Replaces the recording observer by one that fails on purpose. 2500 bytes start with a chunk
    // of 500 at offset 0, which passes; the next one at offset 500 throws, so part of the data has
    // already been handled.
    File_inout_DB::setChunkObserver([](qint64 offset, int) {
        if (offset > 0)
            throw platform::DbError(QStringLiteral("读取文件出错"));
    });
    EXPECT_FALSE(store(in));
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The exception does not reach the caller. Its text ends up behind the prefix in the box.
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:File_inout_DB，过程：upGeShiFile,读取文件出错"));
    EXPECT_EQ(stored(), kOld);
    EXPECT_FALSE(MainModule::db().inTransaction());
}

// A store may run inside a transaction that the caller has opened. Its failure must undo its own
// work and leave the caller's earlier changes and the transaction itself alone.
TEST_F(FileField, InsideTheCallersTransactionOnlyTheStoreIsUndone) {
    auto &db = MainModule::db();
    const QString in = home->path(QStringLiteral("in.bin"));
    testenv::writeFile(in, patternBytes(2500));
    File_inout_DB::setChunkObserver([](qint64 offset, int) {
        if (offset > 0)
            throw platform::DbError(QStringLiteral("读取文件出错"));
    });
    {
        platform::Transaction t(db);
        db.exec(QStringLiteral("update KD_快递单模板 set 尺寸参数 = '10x20' where 模板名称 = '测试模板'"));
        EXPECT_FALSE(store(in));
        // The outer transaction must still be open, or the commit below would have nothing to
        // commit.
        EXPECT_TRUE(db.inTransaction());
        t.commit();
    }
    EXPECT_EQ(stored(), kOld);
    // The size was written before the failed store. Rolling back the whole transaction would have
    // lost it.
    EXPECT_EQ(db.scalar(QStringLiteral("select 尺寸参数 from KD_快递单模板 where 模板名称 = '测试模板'")).toString(),
              QStringLiteral("10x20"));

    File_inout_DB::setChunkObserver({});
    {
        platform::Transaction t(db);
        // A successful store must likewise leave the commit to the caller.
        EXPECT_TRUE(store(in));
        t.commit();
    }
    EXPECT_EQ(stored(), patternBytes(2500));
}

TEST_F(FileField, ReadingAnEmptyFieldOrNoRowGivesFalse) {
    MainModule::db().exec(QStringLiteral("update KD_快递单模板 set 格式文件 = null where 模板名称 = '测试模板'"));
    const QString out = home->path(QStringLiteral("out.bin"));
    QString error;
    // Unlike the store, reading shows no box; the reason is handed back through the optional last
    // argument.
    EXPECT_FALSE(File_inout_DB::readFieldToFile(kSelect, QStringLiteral("格式文件"), out, {kName}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(File_inout_DB::readFieldToFile(kSelect, QStringLiteral("格式文件"), out, {QStringLiteral("无")}));
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(FileField, InsertFileNameEasyRunsOrReports) {
    // The quote in the value shows that it is bound and not pasted into the SQL.
    EXPECT_TRUE(File_inout_DB::Insert_File_Name_Easy(
        QStringLiteral("update KD_快递单模板 set 备用字段1 = ? where 模板名称 = '测试模板'"), {QStringLiteral("x'y")}));
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select 备用字段1 from KD_快递单模板 where 模板名称 = '测试模板'")).toString(),
              QStringLiteral("x'y"));
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_FALSE(File_inout_DB::Insert_File_Name_Easy(QStringLiteral("update 没有这个表 set a = 1")));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:File_inout_DB，过程：Insert_File_Name_Easy,")));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

class Folders : public ::testing::Test {
protected:
    testenv::Home home{false};
    QString base() const { return home.path(); }
};

TEST_F(Folders, PathTypes) {
    testenv::writeFile(home.path(QStringLiteral("f.txt")), "x");
    QDir().mkdir(home.path(QStringLiteral("d")));
    const struct {
        QString path;
        // 0 means nothing there, 1 a file and 2 a folder. A trailing separator asks for a folder,
        // so f.txt/ gives 0 although the file exists, and a backslash counts as a separator too.
        int type;
    } cases[] = {
        {home.path(QStringLiteral("none")), 0},   {home.path(QStringLiteral("f.txt")), 1},
        {home.path(QStringLiteral("f.txt/")), 0}, {home.path(QStringLiteral("d")), 2},
        {home.path(QStringLiteral("d/")), 2},     {home.path(QStringLiteral("d")) + QStringLiteral("\\"), 2},
        {QStringLiteral("/"), 2},                 {QString(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mdlFileSys::get_LuJingLeiXing(c.path), c.type) << c.path.toStdString();
}

TEST_F(Folders, CreatesEveryLevelOfAnAbsolutePathAndIsIdempotent) {
    const QString target = base() + QStringLiteral("/x/y/");
    ASSERT_TRUE(MainModule::create_Folder(target));
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/x")).isDir());
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/x/y")).isDir());

    testenv::writeFile(base() + QStringLiteral("/x/y/keep.txt"), "keep");
    // The listing and the content are compared after the second call, which must neither clear the
    // folder nor add to it.
    const QStringList before = QDir(base() + QStringLiteral("/x/y")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    EXPECT_TRUE(MainModule::create_Folder(target));
    EXPECT_EQ(QDir(base() + QStringLiteral("/x/y")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    EXPECT_EQ(testenv::fileBytes(base() + QStringLiteral("/x/y/keep.txt")), QByteArray("keep"));
}

TEST_F(Folders, Cases) {
    testenv::writeFile(base() + QStringLiteral("/afile"), "x");
    const struct {
        const char *name;
        QString path;
        bool result;
        // Empty for rows where no folder is to be looked for afterwards.
        QString mustExist;
    } cases[] = {
        {"backslashes", base() + QStringLiteral("\\b1\\b2\\"), true, base() + QStringLiteral("/b1/b2")},
        {"no_trailing_separator", base() + QStringLiteral("/c1/c2"), true, base() + QStringLiteral("/c1/c2")},
        {"doubled_separator", base() + QStringLiteral("/d1//d2/"), true, base() + QStringLiteral("/d1/d2")},
        {"level_is_a_file", base() + QStringLiteral("/afile/sub/"), false, QString()},
        {"empty_path", QString(), true, QString()},
        {"existing_root", QStringLiteral("/"), true, QStringLiteral("/")},
    };
    for (const auto &c : cases) {
        // An empty path has no level to create and counts as success; a file in the place of a
        // level counts as failure.
        EXPECT_EQ(MainModule::create_Folder(c.path), c.result) << c.name;
        if (!c.mustExist.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.mustExist).isDir()) << c.name;
        }
    }
    // The refused case must not have replaced the file by a folder.
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/afile")).isFile());
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("/afile/sub")));
}

TEST_F(Folders, LevelsMadeBeforeARefusalStay) {
    QDir().mkpath(base() + QStringLiteral("/p"));
    testenv::writeFile(base() + QStringLiteral("/p/file"), "x");
    // The levels are taken one by one as written: q and q/r are made, the two .. lead back to the
    // base, and p/file stops the walk because it is a file. Simplifying the path first would never
    // make q/r.
    EXPECT_FALSE(MainModule::create_Folder(base() + QStringLiteral("/q/r/../../p/file/s/")));
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/q/r")).isDir());
}

} // namespace
