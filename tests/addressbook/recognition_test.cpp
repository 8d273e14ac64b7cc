// Address recognition windows: one recipient into the waybill's boxes, and
// one stored batch row per pasted line.
#include "addressbook/kuaididandzsb.h"
#include "addressbook/kuaididanplsbdz.h"
#include "addressbook/dizhishibie.h"
#include "core/dates.h"
#include "core/mod_ini.h"
#include "tests/addressbook/batchrows.h"
#include "tests/addressbook/waybillfixture.h"
#include "tests/app/apptest.h"
#include "tests/common/regionaddresses.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// ---------------------------------------------------------------- single window

struct SingleCase {
    const char *label;
    const char *pasted;
    // 收货人, 地址, 邮编, 手机, 座机, 省, 市, 区县
    QStringList expected;
};

void PrintTo(const SingleCase &c, std::ostream *os) { *os << c.label; }

class SingleRecognition : public HomeTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleRecognition, FillsTheResultBoxes) {
    KuaiDiDanDZSB dzsb;
    dzsb.Text2[0]->setText(QStringLiteral("旧公司"));
    dzsb.Text1->setPlainText(QString::fromUtf8(GetParam().pasted));
    dzsb.PushButton_Click(2);
    QStringList got;
    for (int i = 1; i <= 8; ++i)
        got << dzsb.Text2[i]->text();
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_EQ(dzsb.Text2[0]->text(), QString()); // the company is never recognised
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleRecognition,
    ::testing::Values(
        // Region words stay in the street; the district is found among the city's districts.
        SingleCase{"two_mobiles", "张三，13800000000，13900000000，浙江省 杭州市 西湖区 文三路1号",
                   {"张三", "浙江省 杭州市 西湖区 文三路1号", "", "13800000000,13900000000", "", "浙江", "杭州", "西湖"}},
        // Found by the fallback without its blanks; the street keeps it as typed.
        SingleCase{"spaced_mobile", "张三，138 0000 0000，杭州市文三路1号",
                   {"张三", "138 0000 0000 杭州市文三路1号", "", "13800000000", "", "浙江", "杭州", ""}},
        // Lines of the box are separated like commas.
        SingleCase{"lines", "张三\n0571-88886666\n杭州市文三路1号\n310012",
                   {"张三", "杭州市文三路1号", "310012", "", "0571-88886666", "浙江", "杭州", ""}},
        SingleCase{"full_width_digits", "张三，１３８００００００００，杭州市文三路１号",
                   {"张三", "杭州市文三路1号", "", "13800000000", "", "浙江", "杭州", ""}},
        // The name before 收 leaves nothing of it in the street.
        SingleCase{"name_before_shou", "李四收，杭州市文三路1号，13800000000",
                   {"李四", "杭州市文三路1号", "", "13800000000", "", "浙江", "杭州", ""}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(HomeTest, SingleRecognitionShowsTheNormalisedText) {
    KuaiDiDanDZSB dzsb;
    dzsb.Text1->setPlainText(QStringLiteral("张三　１３８００００００００\n杭州市\t文三路"));
    dzsb.shibie();
    EXPECT_EQ(dzsb.Text1->toPlainText(), QStringLiteral("张三,13800000000,杭州市,文三路"));
}

// Another program's change of the region rows shows at the next recognition.
TEST_F(HomeTest, SingleRecognitionSeesRegionsChangedByAnotherProgram) {
    KuaiDiDanDZSB dzsb;
    const QString pasted = QStringLiteral("张三，13800000000，浙江省杭州市西湖区文三路1号");
    dzsb.Text1->setPlainText(pasted);
    dzsb.shibie();
    ASSERT_EQ(dzsb.Text2[8]->text(), QStringLiteral("西湖"));
    testenv::openDb(home->dbPath())
        ->exec(QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'"));
    dzsb.Text1->setPlainText(pasted);
    dzsb.shibie();
    EXPECT_EQ(dzsb.Text2[8]->text(), QString());
    EXPECT_EQ(dzsb.Text2[9]->text(), QStringLiteral("浙江 杭州 "));
}

// Writing the result into the waybill's boxes, from its button 淘宝地址识别.
class FillBack : public WaybillTest {
protected:
    // Opens the window from the waybill; act runs while it is shown.
    void open(const std::function<void(KuaiDiDanDZSB &)> &act) {
        modal.actions[KuaiDiDanDZSB::kName] = [&act](QWidget *window) { act(*qobject_cast<KuaiDiDanDZSB *>(window)); };
        ASSERT_TRUE(w->PushButton[4]->isEnabled());
        w->PushButton[4]->click();
        ASSERT_EQ(modal.names(), QStringList{KuaiDiDanDZSB::kName});
        EXPECT_EQ(modal.shown[0].owner, w);
    }
    apptest::ModalRecorder modal;
};

const QStringList kRecipientBoxes = {"收件人姓名", "收件人手机", "收件人电话", "收件人邮编", "收件人公司名称",
                                     "收件人省份", "收件人城市", "收件人区县", "收件人地址", "大头笔"};

TEST_F(FillBack, SampleFillsTheShownBoxes) {
    showOnly(kRecipientBoxes);
    open([](KuaiDiDanDZSB &d) {
        d.PushButton_Click(3);
        EXPECT_EQ(d.Text1->toPlainText(), QStringLiteral("林岚,13957112345,0571-8812345,浙江省 杭州市 瓶窑镇 凤都北路188号3幢 ,311115"));
        d.PushButton_Click(0);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(KuaiDiDanDZSB::kSample.size(), 58);
    const QStringList expected{"林岚", "13957112345", "0571-8812345", "311115", "", "浙江", "杭州", "",
                               "浙江省 杭州市 瓶窑镇 凤都北路188号3幢", "浙江 杭州"};
    for (int i = 0; i < kRecipientBoxes.size(); ++i)
        EXPECT_EQ(box(kRecipientBoxes[i])->text(), expected[i]) << kRecipientBoxes[i].toStdString();
    EXPECT_EQ(text("收件人备注"), kOld);
    EXPECT_EQ(text("寄件人姓名"), kOld);
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(FillBack, ConfirmWithoutRecognitionEmptiesTheShownBoxesOnly) {
    showOnly({"收件人姓名", "收件人地址", "收件人省份"});
    open([](KuaiDiDanDZSB &d) { d.PushButton_Click(0); });
    EXPECT_EQ(text("收件人姓名"), QString());
    EXPECT_EQ(text("收件人地址"), QString());
    EXPECT_EQ(text("收件人省份"), QString());
    for (const char *hidden : {"收件人手机", "收件人电话", "收件人邮编", "收件人城市", "大头笔"})
        EXPECT_EQ(text(hidden), kOld) << hidden;
}

struct LandlineCase {
    QStringList shown;
    const char *mobile; // 收件人手机 afterwards
    const char *landline;
};

class HiddenLandline : public FillBack, public ::testing::WithParamInterface<LandlineCase> {};

// Without a shown landline box the landline follows the mobile, shown or not.
TEST_P(HiddenLandline, GoesWithTheMobile) {
    showOnly(GetParam().shown);
    open([](KuaiDiDanDZSB &d) {
        d.Text1->setPlainText(QStringLiteral("张三，13800000000，0571-88886666，杭州市文三路1号"));
        d.PushButton_Click(2);
        d.PushButton_Click(0);
    });
    EXPECT_EQ(text("收件人手机"), QString::fromUtf8(GetParam().mobile));
    EXPECT_EQ(text("收件人电话"), QString::fromUtf8(GetParam().landline));
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenLandline,
                         ::testing::Values(LandlineCase{{"收件人手机"}, "13800000000,0571-88886666", "旧"},
                                           LandlineCase{{"收件人姓名"}, "旧,0571-88886666", "旧"},
                                           LandlineCase{{"收件人手机", "收件人电话"}, "13800000000", "0571-88886666"}));

TEST_F(FillBack, TheRecognisedRoutingMarkWins) {
    showOnly({"收件人地址", "大头笔"});
    open([](KuaiDiDanDZSB &d) {
        d.Text1->setPlainText(QStringLiteral("张三，13800000000，浙江省杭州市西湖区文三路1号"));
        d.PushButton_Click(2);
        d.Text2[9]->setText(QStringLiteral("杭州西湖"));
        d.PushButton_Click(0);
    });
    EXPECT_EQ(text("收件人地址"), QStringLiteral("浙江省杭州市西湖区文三路1号"));
    EXPECT_EQ(text("大头笔"), QStringLiteral("杭州西湖"));
}

// The window yields during a search: a click then is ignored, and a window
// closed meanwhile writes nothing.
TEST_F(FillBack, ClicksDuringARecognitionAreIgnored) {
    showOnly({"收件人姓名", "收件人地址"});
    open([](KuaiDiDanDZSB &d) {
        bool clicked = false;
        platform::setBeepAnswerer([&] {
            if (!std::exchange(clicked, true)) {
                d.PushButton_Click(0); // 确定: ignored
                d.PushButton_Click(1); // 取消: closes
            }
        });
        d.Text1->setPlainText(QStringLiteral("张三，13800000000，杭州市文三路1号"));
        d.PushButton_Click(2);
        platform::setBeepAnswerer({});
        EXPECT_TRUE(clicked);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(d.Text2[1]->text(), QString());
    });
    EXPECT_EQ(text("收件人姓名"), kOld);
    EXPECT_EQ(text("收件人地址"), kOld);
}

// ---------------------------------------------------------------- batch window

class BatchRecognition : public HomeTest {
protected:
    core::dates::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 2))};
    KuaiDiDanPLSBDZ window;

    QStringList names() {
        QStringList out;
        const platform::RecordSet rs =
            MainModule::db().query(QStringLiteral("select 收件人姓名 from KD_批量_收件人 order by 序号"));
        for (int r = 0; r < rs.size(); ++r)
            out << rs.text(r, QStringLiteral("收件人姓名"));
        return out;
    }
};

struct LinesCase {
    const char *label;
    const char *text;
    QStringList names; // of the stored rows, in order
};

void PrintTo(const LinesCase &c, std::ostream *os) { *os << c.label; }

class BatchLines : public BatchRecognition, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(BatchLines, StoresOneRowPerLine) {
    EXPECT_EQ(window.run(QString::fromUtf8(GetParam().text)), GetParam().names.size());
    EXPECT_EQ(names(), GetParam().names);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("操作成功！\r\n\r\n共导入%1条收件人信息").arg(GetParam().names.size()));
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("正确提示"));
    EXPECT_TRUE(window.Frame5->isHidden());
    EXPECT_TRUE(window.PushButton1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchLines,
    ::testing::Values(
        LinesCase{"empty_lines_between",
                  "张三,13800000000,文三路1号\r\n\r\n李四,13900000000,解放路2号\r\n\r\n\r\n王五,13700000000,人民路3号\r\n",
                  {"张三", "李四", "王五"}},
        LinesCase{"no_final_break", "张三,13800000000,文三路1号\r\n李四,13900000000,解放路2号", {"张三", "李四"}},
        // A lone line feed does not end a line.
        LinesCase{"lf_only", "张三,13800000000,文三路1号\n13900000000,解放路2号", {"张三"}},
        LinesCase{"at_at_splits", "张三,13800000000,文三路1号@@李四,13900000000,解放路2号", {"张三", "李四"}},
        LinesCase{"empty", "", {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(BatchRecognition, StoresTheRecognisedFields) {
    window.Text1->setPlainText(QStringLiteral("张三，13800000000，浙江省杭州市西湖区文三路1号，310012\n"
                                              "李四,138 0000 0000,O'Neil路\n"
                                              "310012,王五,解放路2号\n"
                                              "赵六,311100,人民路3号,310012"));
    window.PushButton1->click();
    EXPECT_EQ(batchtest::row(1), batchtest::expectedRow(1, "2024-03-05", "14:07:02",
                                                      {"张三", "13800000000", "", "310012", "浙江省杭州市西湖区文三路1号",
                                                       "浙江", "杭州", "西湖", "浙江 杭州 "}));
    // A spaced mobile is not a mobile here; a quote is stored once.
    EXPECT_EQ(batchtest::row(2), batchtest::expectedRow(2, "2024-03-05", "14:07:02",
                                                      {"李四", "", "", "", "138 0000 0000 O'Neil路", "", "", "", ""}));
    // Six digits at the start of a line are no postcode.
    EXPECT_EQ(batchtest::row(3), batchtest::expectedRow(3, "2024-03-05", "14:07:02",
                                                      {"王五", "", "", "", "310012 解放路2号", "", "", "", ""}));
    // Two postcodes are kept as one text that occurs nowhere: neither is removed.
    EXPECT_EQ(batchtest::row(4), batchtest::expectedRow(4, "2024-03-05", "14:07:02",
                                                      {"赵六", "", "", "311100,310012", "311100 人民路3号 310012",
                                                       "", "", "", ""}));
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功！\r\n\r\n共导入4条收件人信息"});
}

TEST_F(BatchRecognition, AFailingLineEndsTheRunAndLeavesNoRow) {
    // The fifth update of the second line is refused.
    MainModule::db().exec(QStringLiteral("create trigger fail2 before update of 收件人地址 on KD_批量_收件人 "
                                         "when new.序号=2 begin select raise(abort, '写入被拒绝'); end"));
    EXPECT_EQ(window.run(QStringLiteral("张三,文三路1号\r\n李四,解放路2号\r\n王五,人民路3号")), 1);
    EXPECT_EQ(names(), QStringList{"张三"});
    EXPECT_EQ(boxes->texts(),
              QStringList({"出错:KuaiDiDanPLSBDZ，过程：ShiBieDiZhi,写入被拒绝", "操作失败"}));
    EXPECT_EQ(boxes->calls[1].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("错误提示"));
    EXPECT_TRUE(window.Frame5->isHidden());
}

// The run ends at the first line that cannot be stored: no later line is
// recognised (each search of a recognition beeps once).
TEST_F(BatchRecognition, AFailingStoreEndsTheRecognition) {
    const QStringList lines{QStringLiteral("张三,13800000000,文三路1号"), QStringLiteral("李四,0571-88886666,解放路2号"),
                            QStringLiteral("王五收,人民路3号,310012")};
    int firstTwo = 0, all = 0;
    {
        testenv::BeepCounter beeps;
        for (int i = 0; i < 3; ++i) {
            recognition::recognise(recognition::normalise(lines[i]), recognition::Kind::Batch);
            if (i == 1)
                firstTwo = beeps.count;
        }
        all = beeps.count;
    }
    ASSERT_LT(firstTwo, all);
    MainModule::db().exec(QStringLiteral("create trigger fail2 before update of 收件人地址 on KD_批量_收件人 "
                                         "when new.序号=2 begin select raise(abort, '写入被拒绝'); end"));
    testenv::BeepCounter beeps;
    EXPECT_EQ(window.run(lines.join(QStringLiteral("\r\n"))), 1);
    EXPECT_EQ(beeps.count, firstTwo);
    EXPECT_EQ(window.ProgressBar2->value(), 1);
    EXPECT_EQ(names(), QStringList{"张三"});
    EXPECT_EQ(boxes->texts(), QStringList({"出错:KuaiDiDanPLSBDZ，过程：ShiBieDiZhi,写入被拒绝", "操作失败"}));
}

// The routing-mark setting and the region rows are read once for a run and
// again for the next: another program's change of the regions shows then.
TEST_F(BatchRecognition, EachRunReadsTheSettingAndTheRegions) {
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QStringLiteral("市区"));
    const QString line = QStringLiteral("张三,13800000000,浙江省杭州市西湖区文三路1号");
    ASSERT_EQ(window.run(line), 1);
    testenv::openDb(home->dbPath())
        ->exec(QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'"));
    ASSERT_EQ(window.run(line), 1);
    const platform::RecordSet rs =
        MainModule::db().query(QStringLiteral("select 大头笔, 收件人区县 from KD_批量_收件人 order by 序号"));
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.text(0, QStringLiteral("大头笔")), QStringLiteral(" 杭州 西湖"));
    EXPECT_EQ(rs.text(0, QStringLiteral("收件人区县")), QStringLiteral("西湖"));
    EXPECT_EQ(rs.text(1, QStringLiteral("大头笔")), QStringLiteral(" 杭州 "));
    EXPECT_EQ(rs.text(1, QStringLiteral("收件人区县")), QString());
}

// Every city row written the ways recipients write it (the table of the
// routing-mark tests), pasted after a name and a mobile: the single window's
// region boxes and the batch window's stored regions equal the mark, and on
// the forms read exactly and the addresses below they are the row's (the
// routing-mark tests measure the other forms).
TEST_F(BatchRecognition, RegionsOfEveryGeneratedAddressAreTheMarks) {
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QStringLiteral("省市区"));
    std::vector<testenv::RegionAddress> table = testenv::regionAddresses(MainModule::db());
    ASSERT_GT(table.size(), size_t(3000));
    // The addresses of the routing-mark tests as clerks and shop orders write them.
    const struct {
        const char *address, *province, *city, *district;
    } written[] = {
        {"朝阳区建国路88号", "", "", ""},
        {"中山区人民路5号", "", "", ""},
        {"永和县城关镇", "山西", "临汾", "永和"},
        {"华容县章华镇", "湖南", "岳阳", "华容"},
        {"浙江省-杭州市-西湖区-文三路477号", "浙江", "杭州", "西湖"},
        {"浙江省/杭州市/西湖区/文三路477号", "浙江", "杭州", "西湖"},
        {"广东省.深圳市.南山区.科技园", "广东", "深圳", "南山"},
        {"浙江省（杭州市）西湖区文三路", "浙江", "杭州", "西湖"},
        {"长沙湖南省人民医院", "湖南", "长沙", ""},
        {"河北省青龙县人民路20号", "河北", "秦皇岛", "青龙满族自治"},
        {"重庆市石柱县南宾街道", "重庆", "重庆", "石柱土家族自治"},
        {"上海 上海市 浦东区 世纪大道100号", "上海", "上海", "浦东新"},
        {"黑龙江齐齐哈尔市梅里斯区", "黑龙江", "齐齐哈尔", "梅里斯达斡尔族"},
        {"北京市 市辖区 东城区 东直门南大街1号", "北京", "北京", "东城"},
        {"杭州市浙江省西湖区文三路", "浙江", "杭州", "西湖"},
        {"南京市江苏省鼓楼区北京西路", "江苏", "南京", "鼓楼"},
        {"西湖区杭州市文三路", "浙江", "杭州", "西湖"},
        {"内蒙古 和林格尔 盛乐经济园区", "内蒙古", "呼和浩特", "和林格尔"},
        {"湖北神农架太阳村10组", "湖北", "神农架林", ""},
        {"桥西区文化路12号", "河北", "", ""},
        {"内蒙古自治区土默特旗察素齐镇", "内蒙古", "", ""},
    };
    for (const auto &w : written)
        table.push_back({QString::fromUtf8(w.address), QString::fromUtf8(w.province), QString::fromUtf8(w.city),
                         QString::fromUtf8(w.district), true, false, "written"});
    int wrong = 0;
    auto check = [&wrong](const testenv::RegionAddress &a, const QStringList &regions, const QString &mark,
                          const char *where) {
        const QStringList expected = {a.province, a.city, a.district};
        // Nothing found: empty boxes and an empty mark.
        const QString joined = regions.join(QLatin1Char(' ')).trimmed().isEmpty() ? QString()
                                                                                 : regions.join(QLatin1Char(' '));
        const bool exact = a.exact() || std::string(a.form) == "written";
        if ((regions == expected || !exact) && mark == joined)
            return;
        const QString &address = a.address;
        if (wrong++ < 20)
            ADD_FAILURE() << where << ": " << address.toStdString() << " -> " << regions.join('/').toStdString()
                          << " mark '" << mark.toStdString() << "', expected " << expected.join('/').toStdString();
    };
    KuaiDiDanDZSB single;
    QStringList lines;
    for (const testenv::RegionAddress &a : table) {
        const QString pasted = QStringLiteral("王小明，13812345678，") + a.address;
        lines << pasted;
        single.Text1->setPlainText(pasted);
        single.PushButton_Click(2);
        check(a, {single.Text2[6]->text(), single.Text2[7]->text(), single.Text2[8]->text()}, single.Text2[9]->text(),
              "single");
    }
    ASSERT_EQ(window.run(lines.join(QStringLiteral("\r\n"))), int(table.size()));
    const platform::RecordSet rs = MainModule::db().query(
        QStringLiteral("select 收件人省份, 收件人城市, 收件人区县, 大头笔 from KD_批量_收件人 order by 序号"));
    ASSERT_EQ(rs.size(), int(table.size()));
    for (int i = 0; i < rs.size(); ++i) {
        const testenv::RegionAddress &a = table[size_t(i)];
        check(a,
              {rs.text(i, QStringLiteral("收件人省份")), rs.text(i, QStringLiteral("收件人城市")),
               rs.text(i, QStringLiteral("收件人区县"))},
              rs.text(i, QStringLiteral("大头笔")), "batch");
    }
    EXPECT_EQ(wrong, 0);
}

// Closing the window stops the run after the line in hand, without a message.
TEST_F(BatchRecognition, ClosingStopsTheRun) {
    int progress = -1;
    platform::setBeepAnswerer([&] {
        if (progress < 0) {
            progress = window.ProgressBar2->value();
            EXPECT_TRUE(window.Frame5->isVisibleTo(&window));
            EXPECT_FALSE(window.PushButton1->isEnabled());
            window.reject();
        }
    });
    EXPECT_EQ(window.run(QStringLiteral("\r\n张三,文三路1号\r\n李四,解放路2号")), 1);
    platform::setBeepAnswerer({});
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(names(), QStringList{"张三"});
    EXPECT_TRUE(boxes->calls.empty());
}

// ---------------------------------------------------------------- where a user reaches them

TEST_F(WaybillTest, ButtonsOpenTheRecognitionWindowsOnceRegistered) {
    {
        apptest::Absent single(KuaiDiDanDZSB::kName), batch(KuaiDiDanPLSBDZ::kName);
        KuaiDiDan unregistered;
        EXPECT_FALSE(unregistered.PushButton[4]->isEnabled());
        EXPECT_FALSE(unregistered.PushButton1[2]->isEnabled());
    }
    apptest::ModalRecorder modal;
    ASSERT_TRUE(w->PushButton1[2]->isEnabled());
    w->PushButton1[2]->click();
    ASSERT_EQ(modal.names(), QStringList{KuaiDiDanPLSBDZ::kName});
    EXPECT_EQ(modal.shown[0].owner, w);
}

} // namespace
