/*
 * Checks the ini readers and writers of mod_ini through real files in a temporary program folder.
 * The read tests put GBK text in place and look at both the returned flag and the output variable.
 * The write tests compare the resulting file byte for byte, so key order, line ends and untouched
 * lines count too. Further tables cover the length limit that applies on reading and the
 * start-section switch behind read_SongHuoDanBan.
 */
#include "core/mod_ini.h"
#include "platform/codepage.h"
#include "tests/common/testenv.h"

#include <QFile>
#include <functional>

namespace {

QByteArray gbk(const QString &s) { return platform::gbk::encode(s); }

// What each reader sees, so one table covers the three of them.
struct ReadCase {
    const char *name;
    const char *file;          // file in the program folder
    QString content;           // written as GBK; null = the file does not exist
    // Calls one reader with its section and key already bound; the argument is the output
    // variable, the return value its success flag.
    std::function<bool(QString &)> read;
    QString value;
    bool result;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ValueReplacesVariableAndSucceedsExactlyWhenNotEmpty) {
    testenv::Home home(false);
    const ReadCase &c = GetParam();
    // Null and empty differ here: a null content leaves the file out, while
    // kWelcome.arg(QString()) is ordinary text with an empty value and is written.
    if (!c.content.isNull())
        testenv::writeFile(home.path(QString::fromLatin1(c.file)), gbk(c.content));
    // The variable starts with a recognisable text, so a failing reader that left it untouched
    // would be caught. Failure has to clear it.
    QString value = QStringLiteral("调用前的值");
    EXPECT_EQ(c.read(value), c.result);
    // QString compares null and empty as equal, so the failing cases accept either form.
    EXPECT_EQ(value, c.value);
}

// arg(1) turns the last line into 显示欢迎界面=1; an empty argument leaves the key with nothing after
// the equals sign.
const QString kWelcome = QStringLiteral("[启动参数]\r\n显示欢迎界面=%1\r\n");

bool readWelcome(QString &v) { return mod_ini::read_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("显示欢迎界面"), v); }

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"welcome_ticked", "KaiDanCS.ini", kWelcome.arg(1), readWelcome, QStringLiteral("1"), true},
        ReadCase{"welcome_not_ticked", "KaiDanCS.ini", kWelcome.arg(0), readWelcome, QStringLiteral("0"), true},
        ReadCase{"welcome_empty_reads_like_missing", "KaiDanCS.ini", kWelcome.arg(QString()), readWelcome, QString(),
                 false},
        ReadCase{"welcome_missing_file", "KaiDanCS.ini", QString(), readWelcome, QString(), false},
        ReadCase{"welcome_other_section_only", "KaiDanCS.ini", QStringLiteral("[开单参数]\r\n显示欢迎界面=1\r\n"),
                 readWelcome, QString(), false},
        ReadCase{"printerset_missing_file", "printerset.ini", QString(),
                 [](QString &v) { return mod_ini::read_printerset_ini(QStringLiteral("顺丰"), QStringLiteral("右偏移"), v); },
                 QString(), false},
        ReadCase{"printerset_section_per_template", "printerset.ini",
                 QStringLiteral("[圆通]\r\n右偏移=0.5\r\n[顺丰]\r\n右偏移=-1.25\r\n"),
                 [](QString &v) { return mod_ini::read_printerset_ini(QStringLiteral("顺丰"), QStringLiteral("右偏移"), v); },
                 QStringLiteral("-1.25"), true},
        ReadCase{"piliang_missing_file", "PiLiangDaYin.ini", QString(),
                 [](QString &v) { return mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v); }, QString(),
                 false},
        ReadCase{"piliang_value", "PiLiangDaYin.ini", QStringLiteral("[打印机缓存设置]\r\n缓存最大值=200\r\n"),
                 [](QString &v) { return mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v); },
                 QStringLiteral("200"), true},
        ReadCase{"piliang_key_missing", "PiLiangDaYin.ini", QStringLiteral("[打印机缓存设置]\r\n其他=1\r\n"),
                 [](QString &v) { return mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v); }, QString(),
                 false}),
    [](const auto &info) { return std::string(info.param.name); });

class IniWrite : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this member gives each test its own
    // folder object and no test builds on files of another.
    testenv::Home home{false};
    QString file(const char *name) const { return home.path(QString::fromLatin1(name)); }
};

TEST_F(IniWrite, UpdateIniHoldsBothVersionKeysInGbk) {
    mod_ini::write_update_ini(QStringLiteral("2.7.0"), QStringLiteral("2.7"));
    EXPECT_EQ(testenv::fileBytes(file("update.ini")), gbk(QStringLiteral("[Version]\r\n程序版本号=2.7.0\r\n数据库版本=2.7\r\n")));
    // The second call replaces both values in place. An empty database version keeps its key with
    // nothing after the equals sign; the line is not dropped and the old 2.7 does not survive.
    mod_ini::write_update_ini(QStringLiteral("2.8.1"), QString());
    EXPECT_EQ(testenv::fileBytes(file("update.ini")), gbk(QStringLiteral("[Version]\r\n程序版本号=2.8.1\r\n数据库版本=\r\n")));
}

TEST_F(IniWrite, KeepsOtherLinesAndSections) {
    // The sample holds what a careless rewrite would lose: a comment, a blank line between
    // sections, neighbouring keys and a section after the edited one.
    const QString before = QStringLiteral("; 注释行\r\n[启动参数]\r\n显示欢迎界面=0\r\n\r\n[开单参数]\r\n大头笔=省\r\n寄件人默认值=空白\r\n[其他]\r\nx=1\r\n");
    testenv::writeFile(file("KaiDanCS.ini"), gbk(before));

    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QStringLiteral("省市"));
    // The expectation is derived from the original text by a single replacement, so a change
    // anywhere else in the file fails the comparison.
    QString expected = before;
    expected.replace(QStringLiteral("大头笔=省\r\n"), QStringLiteral("大头笔=省市\r\n"));
    EXPECT_EQ(testenv::fileBytes(file("KaiDanCS.ini")), gbk(expected));

    mod_ini::write_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("新键"), QStringLiteral("值"));
    // A new key goes right after the last key of its section, ahead of the blank line before
    // [开单参数]. The expected text still carries the first edit, so the second write must keep that
    // as well.
    expected.replace(QStringLiteral("显示欢迎界面=0\r\n"), QStringLiteral("显示欢迎界面=0\r\n新键=值\r\n"));
    EXPECT_EQ(testenv::fileBytes(file("KaiDanCS.ini")), gbk(expected));

    QString v;
    EXPECT_TRUE(mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), v));
    EXPECT_EQ(v, QStringLiteral("省市"));
    // The last section must still be readable after both edits, including the one that lengthened
    // the file in front of it.
    EXPECT_TRUE(mod_ini::read_KaiDanCS_ini(QStringLiteral("其他"), QStringLiteral("x"), v));
    EXPECT_EQ(v, QStringLiteral("1"));
}

TEST_F(IniWrite, FirstWriteCreatesFileAndSection) {
    // Neither file has been written before in this test, so the writer has to create the file, the
    // section header and the key in one call. The second writer supplies its section name itself.
    mod_ini::write_printerset_ini(QStringLiteral("顺丰"), QStringLiteral("打印方向"), QStringLiteral("2"));
    mod_ini::write_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), QStringLiteral("200"));
    EXPECT_EQ(testenv::fileBytes(file("printerset.ini")), gbk(QStringLiteral("[顺丰]\r\n打印方向=2\r\n")));
    EXPECT_EQ(testenv::fileBytes(file("PiLiangDaYin.ini")), gbk(QStringLiteral("[打印机缓存设置]\r\n缓存最大值=200\r\n")));
}

struct LongCase {
    const char *name;
    QString written;
    // What the reader returns for the written text; it is shorter wherever the GBK form exceeds
    // 255 bytes.
    QString readBack;
};

void PrintTo(const LongCase &c, std::ostream *os) { *os << c.name; }

class IniLongValue : public ::testing::TestWithParam<LongCase> {};

TEST_P(IniLongValue, StoredWholeReadBackCutAtAWholeCharacterWithin255Bytes) {
    testenv::Home home(false);
    const LongCase &c = GetParam();
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("备注"), c.written);
    // The file must contain the complete value, which shows that the cut happens on reading and
    // that storing loses nothing.
    EXPECT_TRUE(testenv::fileBytes(home.path(QStringLiteral("KaiDanCS.ini"))).contains(gbk(c.written)));
    QString v;
    EXPECT_TRUE(mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("备注"), v));
    EXPECT_EQ(v, c.readBack);
    // The limit counts GBK bytes, not characters, so the value is encoded again before it is
    // measured.
    EXPECT_LE(gbk(v).size(), 255);
}

// U+4E2D takes two bytes in GBK. 127 of them make 254 bytes and one more would make 256, so the
// odd last byte stays unused. With one ASCII letter in front, 1 + 127 * 2 fills 255 exactly. With
// two letters, 2 + 126 * 2 = 254 and the next character no longer fits, which leaves 126.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLongValue,
    ::testing::Values(LongCase{"chinese_300", QString(300, QChar(0x4E2D)), QString(127, QChar(0x4E2D))},
                      LongCase{"ascii_300", QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
                      LongCase{"odd_prefix", QLatin1Char('a') + QString(300, QChar(0x4E2D)),
                               QLatin1Char('a') + QString(127, QChar(0x4E2D))},
                      LongCase{"even_prefix", QStringLiteral("ab") + QString(300, QChar(0x4E2D)),
                               QStringLiteral("ab") + QString(126, QChar(0x4E2D))},
                      LongCase{"exactly_255", QString(255, QLatin1Char('b')), QString(255, QLatin1Char('b'))}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

struct EditionCase {
    const char *name;
    QString content; // KaiDanCS.ini as GBK; null = no file
    bool on;
};

void PrintTo(const EditionCase &c, std::ostream *os) { *os << c.name; }

class EditionSwitch : public ::testing::TestWithParam<EditionCase> {};

// The reader returns a plain flag, so a missing file, a missing key and an unusable value all have
// to come out as off.
TEST_P(EditionSwitch, OnlyOneInTheStartSectionTurnsTheDeliveryNoteEditionOn) {
    testenv::Home home(false);
    const EditionCase &c = GetParam();
    if (!c.content.isNull())
        testenv::writeFile(home.path(QStringLiteral("KaiDanCS.ini")), gbk(c.content));
    EXPECT_EQ(mod_ini::read_SongHuoDanBan(), c.on);
}

// The cases two and word show that being non-zero or non-empty is not enough. Blanks around the
// key and the value are ignored, and a 1 in [开单参数] has no effect because the section must be
// [启动参数].
INSTANTIATE_TEST_SUITE_P(
    Cases, EditionSwitch,
    ::testing::Values(EditionCase{"no_file", QString(), false},
                      EditionCase{"zero", QStringLiteral("[启动参数]\r\n送货单版=0\r\n"), false},
                      EditionCase{"two", QStringLiteral("[启动参数]\r\n送货单版=2\r\n"), false},
                      EditionCase{"empty", QStringLiteral("[启动参数]\r\n送货单版=\r\n"), false},
                      EditionCase{"word", QStringLiteral("[启动参数]\r\n送货单版=是\r\n"), false},
                      EditionCase{"other_section", QStringLiteral("[开单参数]\r\n送货单版=1\r\n"), false},
                      EditionCase{"one", QStringLiteral("[启动参数]\r\n显示欢迎界面=1\r\n送货单版=1\r\n"), true},
                      EditionCase{"one_with_blanks", QStringLiteral("[启动参数]\r\n送货单版 = 1 \r\n"), true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
