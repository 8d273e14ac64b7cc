// The entry defaults dialog and what its settings do to a new waybill.
#include "waybill/kaidancsset.h"

#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/my_mod.h"
#include "platform/paths.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString kSection = QStringLiteral("开单参数");

// The value comes back through the reader's third argument. v starts as a null QString, and that
// compares equal to an empty one, so a key for which nothing was filled in reads as "".
QString setting(const QString &key) {
    QString v;
    mod_ini::read_KaiDanCS_ini(kSection, key, v);
    return v;
}

using EntryDefaults = HomeTest;

// What the dialog opens with for a stored mark; an unchanged 确定 keeps the mark.
TEST_F(EntryDefaults, OpensWithTheMarkInForceAndAnUnchangedConfirmKeepsIt) {
    // The first two rows show that a missing file and an empty mark both act as 省市, and that
    // confirming then writes 省市 out. What stays unchanged is the routing mark in force, not
    // necessarily the stored text.
    const struct {
        const char *stored; // nullptr: no file at all
        bool sheng, shi, qu;
        const char *written;
    } cases[] = {{nullptr, true, true, false, "省市"},
                 {"", true, true, false, "省市"},
                 {"空白", false, false, false, "空白"},
                 {"区", false, false, true, "区"}};
    const QString address = QStringLiteral("广东省深圳市南山区科技园");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(no file)");
        // The confirm at the end of a round writes the file, so it is removed here; otherwise the
        // next case would start from the previous case's settings.
        QFile::remove(platform::programPath(QStringLiteral("KaiDanCS.ini")));
        if (c.stored)
            mod_ini::write_KaiDanCS_ini(kSection, QStringLiteral("大头笔"), QString::fromUtf8(c.stored));
        // Taken before the dialog can write anything. The last check of the round compares with
        // it: "" may become 省市 in the file, yet the mark made from this address must come out the
        // same.
        const QString before = my_mod::get_DaTouBi(address, my_mod::get_DaTouBiCS());
        // The three flags agree only in the 空白 row, where they are all false, so only that row
        // expects an empty mark. A row with all three ticked would break this shortcut.
        EXPECT_EQ(before.isEmpty(), c.sheng == c.shi && c.shi == c.qu) << before.toStdString();
        KuaiDiDan_set d;
        EXPECT_TRUE(d.RadioButton[0]->isChecked());
        EXPECT_EQ(d.SSCheck1[0]->isChecked(), c.sheng);
        EXPECT_EQ(d.SSCheck1[1]->isChecked(), c.shi);
        EXPECT_EQ(d.SSCheck1[2]->isChecked(), c.qu);
        d.PushButton_Click(0);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(setting(QStringLiteral("大头笔")), QString::fromUtf8(c.written));
        EXPECT_EQ(setting(QStringLiteral("寄件人默认值")), QStringLiteral("最近一次"));
        EXPECT_EQ(my_mod::get_DaTouBi(address, my_mod::get_DaTouBiCS()), before);
    }
}

// The three ticks and the radio index to set, then the two texts that confirming must store for
// them.
struct TickCase {
    bool sheng, shi, qu;
    int option;
    const char *mark;
    const char *sender;
};

// GoogleTest finds this by argument type and uses it to show the parameter, for example 省区/最近一次,
// instead of raw bytes.
void PrintTo(const TickCase &c, std::ostream *os) { *os << c.mark << "/" << c.sender; }

class EntryDefaultTicks : public HomeTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(EntryDefaultTicks, AreStoredInOrderAndReadBack) {
    const TickCase &c = GetParam();
    {
        // This dialog lives in its own block and is gone before the second one is built, so what
        // the second shows has come through the settings file. All three ticks are set explicitly
        // because 省 and 市 start ticked when nothing is stored.
        KuaiDiDan_set d;
        d.SSCheck1[0]->setChecked(c.sheng);
        d.SSCheck1[1]->setChecked(c.shi);
        d.SSCheck1[2]->setChecked(c.qu);
        d.RadioButton[c.option]->setChecked(true);
        d.PushButton_Click(0);
    }
    EXPECT_EQ(setting(QStringLiteral("大头笔")), QString::fromUtf8(c.mark));
    EXPECT_EQ(setting(QStringLiteral("寄件人默认值")), QString::fromUtf8(c.sender));
    KuaiDiDan_set again;
    EXPECT_EQ(again.SSCheck1[0]->isChecked(), c.sheng);
    EXPECT_EQ(again.SSCheck1[1]->isChecked(), c.shi);
    EXPECT_EQ(again.SSCheck1[2]->isChecked(), c.qu);
    EXPECT_TRUE(again.RadioButton[c.option]->isChecked());
}

// The ticks join in the order 省, 市, 区 with the unticked ones left out: true, false, true gives 省区.
// No tick at all is stored as 空白, since an empty mark would read back as 省市.
INSTANTIATE_TEST_SUITE_P(Cases, EntryDefaultTicks,
                         ::testing::Values(TickCase{true, false, true, 0, "省区", "最近一次"},
                                           TickCase{true, true, true, 1, "省市区", "空白"},
                                           TickCase{false, false, true, 0, "区", "最近一次"},
                                           TickCase{true, true, false, 1, "省市", "空白"},
                                           TickCase{false, false, false, 0, "空白", "最近一次"}));

// A settings file that cannot be written: said, and the dialog stays open.
TEST_F(EntryDefaults, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    // A directory under the file's own name makes opening it for writing fail.
    QDir().mkpath(platform::programPath(QStringLiteral("KaiDanCS.ini")));
    KuaiDiDan_set d;
    d.PushButton_Click(0);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("设置没有保存"))) << boxes->calls[0].text.toStdString();
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("KaiDanCS.ini")));
}

TEST_F(EntryDefaults, CancelWritesNothing) {
    // Both settings get values other than the defaults, and both are then changed in the dialog,
    // so finding 空白 and 市 afterwards shows that cancel dropped the edits.
    mod_ini::write_KaiDanCS_ini(kSection, QStringLiteral("寄件人默认值"), QStringLiteral("空白"));
    mod_ini::write_KaiDanCS_ini(kSection, QStringLiteral("大头笔"), QStringLiteral("市"));
    KuaiDiDan_set d;
    EXPECT_TRUE(d.RadioButton[1]->isChecked());
    EXPECT_TRUE(d.SSCheck1[1]->isChecked());
    d.RadioButton[0]->setChecked(true);
    d.SSCheck1[0]->setChecked(true);
    d.PushButton_Click(1);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(setting(QStringLiteral("寄件人默认值")), QStringLiteral("空白"));
    EXPECT_EQ(setting(QStringLiteral("大头笔")), QStringLiteral("市"));
}

TEST_F(EntryDefaults, TheMenuItemOpensTheDialogOverTheWaybillWindow) {
    KuaiDiDan w;
    w.prepare_jk2(QStringLiteral("通用快递单(样例)"));
    QWidget *owner = nullptr;
    QString moBan;
    // Stands in for the user while the modal dialog is up: it notes the owner and the template
    // name, ticks 区 and confirms. It captures locals by reference, so it is taken off again before
    // they go out of scope.
    platform::setModalAnswerer([&](QWidget *d) {
        owner = d->parentWidget();
        if (auto *set = qobject_cast<KuaiDiDan_set *>(d)) {
            moBan = set->moBan();
            set->SSCheck1[2]->setChecked(true);
            set->PushButton_Click(0);
        }
        return 0;
    });
    w.MoRenZhiSheZhi->trigger();
    QApplication::processEvents(); // the item's work runs after the menu
    platform::setModalAnswerer({});
    EXPECT_EQ(owner, &w);
    EXPECT_EQ(moBan, QStringLiteral("通用快递单(样例)"));
    EXPECT_EQ(setting(QStringLiteral("大头笔")), QStringLiteral("省市区")); // 省, 市 ticked already
}

// The sender rule as the dialog sets it, on the next new waybill.
TEST_F(EntryDefaults, TheSenderRuleDecidesWhatANewWaybillStartsWith) {
    KuaiDiDan w;
    w.prepare_jk2(QStringLiteral("通用快递单(样例)"));
    auto *sender = qobject_cast<QLineEdit *>(w.get_kj_by_tag(QStringLiteral("寄件人姓名")));
    auto *phone = qobject_cast<QLineEdit *>(w.get_kj_by_tag(QStringLiteral("寄件人手机")));
    sender->setText(QStringLiteral("张三"));
    phone->setText(QStringLiteral("13800000000"));
    ASSERT_TRUE(w.save_data());
    // Blank comes first on purpose. It empties the sender boxes, so when option 0 then shows 张三
    // again, the name was read back from the saved work row and is not merely left over.
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        KuaiDiDan_set d;
        d.RadioButton[option]->setChecked(true);
        d.PushButton_Click(0);
        // The window was opened before either setting was stored, so the rule has to be read when
        // the new waybill starts, not when the window is built.
        w.KaiXinDan();
        EXPECT_EQ(sender->text(), option == 0 ? QStringLiteral("张三") : QString());
        EXPECT_EQ(phone->text(), option == 0 ? QStringLiteral("13800000000") : QString());
    }
}

} // namespace
