#include "core/dates.h"
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "sales/danjushezhi.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

using platform::MsgIcon;
using sales::DanHaoGuiZe;
using sales::DanJuSheZhi;

namespace {

platform::Database &db() { return MainModule::db(); }

class DanJuSheZhiTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 5, 9), QTime(10, 0, 0)));
    }
    void TearDown() override {
        platform::setColorAnswerer({});
        clock.reset();
        HomeTest::TearDown();
    }
    static void setParam(const QString &name, const QString &value) {
        db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
        db().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"), {name, value});
    }
    static void dropParam(const QString &name) {
        db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
    }
    // Every stored parameter as "name=value", in name order.
    static QStringList params() {
        QStringList out;
        for (const auto &r :
             db().query(QStringLiteral("select 参数名称, 参数值 from DT_单据参数 order by 参数名称, 编号")).rows)
            out << r[0].toString() + QLatin1Char('=') + (r[1].isNull() ? QStringLiteral("<null>") : r[1].toString());
        return out;
    }
    static QString param(const QString &name) {
        return db().scalar(QStringLiteral("select 参数值 from DT_单据参数 where 参数名称 = ?"), {name}).toString();
    }
    // "字段名/显示名/显示/列宽" of the rows of one table.
    static QStringList fields(const QString &table) {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 字段名, 显示名, 显示, 列宽 from DT_表字段 "
                                                       "where 表名 = ? order by 序号"),
                                        {table})
                                 .rows)
            out << QStringLiteral("%1/%2/%3/%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    }
    // The grid row showing a field.
    static int rowOf(const platform::Grid *g, const QString &field) {
        for (int r = 1; r <= g->maxRows(); ++r)
            if (g->text(3, r) == field)
                return r;
        return -1;
    }
    QStringList boxTexts() const { return boxes->texts(); }

    std::unique_ptr<core::dates::FixedClock> clock;
};

TEST_F(DanJuSheZhiTest, OpeningShowsTheStoredValuesInEveryControl) {
    const std::initializer_list<std::pair<const char *, const char *>> stored = {
        {"前缀", "A'B"},       {"起始编号", "0100"},   {"后缀", "ZZ"},           {"连接符", "/"},
        {"组合规则", "[PRE][LINK][NUM][POST]"},        {"可修改单号", "0"},      {"数量格式", "#0.000"},
        {"单价格式", "0.0%"},  {"金额格式", "#0.0"},   {"单重格式", "#0.0000"},  {"重量格式", "#0"},
        {"负数颜色", "65280"}, {"金额四舍五入", "0"},  {"重量四舍五入", "-1"},   {"备注显示方式", "从产品档案中提取"},
        {"产品选择范围", "单一客户产品"},              {"产品单价", "3"},        {"记忆客户", "-1"},
        {"记忆产品", "0"}};
    for (auto [n, v] : stored)
        setParam(QString::fromUtf8(n), QString::fromUtf8(v));

    DanJuSheZhi w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("界面自定义"));
    EXPECT_EQ(w.TabControl1->count(), 6);
    QStringList texts;
    for (auto *t : w.Text)
        texts << t->text();
    EXPECT_EQ(texts, (QStringList{"A'B", "0100", "ZZ", "/", "[PRE][LINK][NUM][POST]"}));
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("A'B/0100ZZ"));
    QStringList combos;
    for (auto *c : w.Combo1)
        combos << c->currentText();
    EXPECT_EQ(combos, (QStringList{"#0.000", "0.0%", "#0.0", "#0.0000", "#0", "从产品档案中提取", "单一客户产品",
                                   "按客户的最近一次成交价"}));
    EXPECT_EQ(w.ColorPicker1->value(), 65280);
    std::vector<bool> ticks;
    for (auto *c : w.SSCheck)
        ticks.push_back(c->isChecked());
    EXPECT_EQ(ticks, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(DanJuSheZhiTest, ValuesTheControlsDoNotTakeLeaveThemAsOpened) {
    setParam(QStringLiteral("可修改单号"), QStringLiteral("是"));
    setParam(QStringLiteral("产品单价"), QStringLiteral("7"));
    setParam(QStringLiteral("备注显示方式"), QStringLiteral("别的"));
    dropParam(QStringLiteral("单价格式"));
    DanJuSheZhi w;
    EXPECT_TRUE(w.SSCheck[0]->isChecked());
    EXPECT_EQ(w.Combo1[7]->currentText(), QStringLiteral("默认为0.00元"));
    EXPECT_EQ(w.Combo1[5]->currentText(), QStringLiteral("设为空白"));
    EXPECT_EQ(w.Combo1[1]->currentText(), QString());
    EXPECT_EQ(w.Combo1[0]->currentText(), QStringLiteral("#0")); // shipped

    w.Command_Click(11);
    EXPECT_EQ(param(QStringLiteral("产品单价")), QStringLiteral("0"));
    EXPECT_EQ(param(QStringLiteral("备注显示方式")), QStringLiteral("设为空白"));
    EXPECT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("设置成功"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("信息"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
}

TEST_F(DanJuSheZhiTest, EachPageSavesOnlyItsOwnControls) {
    DanJuSheZhi w;
    const QStringList before = params();
    w.Text[0]->setText(QStringLiteral("  X'Y "));
    w.SSCheck[0]->setChecked(false);
    w.Combo1[0]->setEditText(QStringLiteral("#0.0"));
    w.SSCheck[1]->setChecked(false);
    platform::setColorAnswerer([](const QColor &) { return QColor(1, 2, 3); });
    w.ColorPicker1->choose();
    w.Combo1[7]->setCurrentIndex(2);

    w.Command_Click(3); // 小数位数
    QStringList expected = before;
    expected.replaceInStrings(QStringLiteral("数量格式=#0"), QStringLiteral("数量格式=#0.0"));
    expected.replaceInStrings(QStringLiteral("负数颜色=255"), QStringLiteral("负数颜色=197121"));
    expected.replaceInStrings(QStringLiteral("金额四舍五入=-1"), QStringLiteral("金额四舍五入=0"));
    EXPECT_EQ(params(), expected);

    w.Command_Click(1); // 【送货单号】规则
    EXPECT_EQ(param(QStringLiteral("前缀")), QStringLiteral("X'Y"));
    EXPECT_EQ(param(QStringLiteral("可修改单号")), QStringLiteral("0"));
    EXPECT_EQ(param(QStringLiteral("产品单价")), QStringLiteral("1"));
    EXPECT_EQ(boxTexts(), (QStringList{"设置成功", "设置成功"}));

    // A cancelled colour dialog keeps the colour; a new opening shows what was saved.
    platform::setColorAnswerer([](const QColor &) { return QColor(); });
    w.ColorPicker1->choose();
    EXPECT_EQ(w.ColorPicker1->value(), 197121);
    DanJuSheZhi again;
    EXPECT_EQ(again.Text[0]->text(), QStringLiteral("X'Y"));
    EXPECT_FALSE(again.SSCheck[0]->isChecked());
    EXPECT_EQ(again.ColorPicker1->value(), 197121);
}

TEST_F(DanJuSheZhiTest, ATooLongRuleFailsPageOneAndKeepsEveryValue) {
    DanJuSheZhi w;
    const QStringList before = params();
    w.Text[0]->setText(QStringLiteral("NEW"));
    w.Text[4]->setText(QString(51, QLatin1Char('N')));
    w.Command_Click(1);
    EXPECT_EQ(params(), before);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:DanJuSheZhi，过程：up_DanJuSheZhi,")));
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出错:DanJuSheZhi，过程：up_DanJuSheZhi,").size());
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("出错:DanJuSheZhi，过程：XiuGaiCS,"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    // The controls keep the edits; the window stays.
    EXPECT_EQ(w.Text[0]->text(), QStringLiteral("NEW"));
}

TEST_F(DanJuSheZhiTest, AParameterWithoutARowGetsOne) {
    dropParam(QStringLiteral("前缀"));
    DanJuSheZhi w;
    EXPECT_EQ(w.Text[0]->text(), QString());
    w.Text[0]->setText(QStringLiteral("QZ"));
    w.Command_Click(1);
    EXPECT_EQ(param(QStringLiteral("前缀")), QStringLiteral("QZ"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_单据参数 where 参数名称 = '前缀'")).toInt(), 1);
    EXPECT_EQ(boxTexts(), QStringList{"设置成功"});
}

TEST_F(DanJuSheZhiTest, RememberingPageInsertsItsRowsAndKeepsBothWhenTheSecondFails) {
    DanJuSheZhi w;
    EXPECT_FALSE(w.SSCheck[3]->isChecked());
    w.SSCheck[3]->setChecked(true);
    w.Command_Click(13);
    EXPECT_EQ(param(QStringLiteral("记忆客户")), QStringLiteral("-1"));
    EXPECT_EQ(param(QStringLiteral("记忆产品")), QStringLiteral("0"));

    db().exec(QStringLiteral("create trigger refuse before update on DT_单据参数 when new.参数名称 = '记忆产品' "
                             "begin select raise(abort, 'refused'); end"));
    boxes->calls.clear();
    w.SSCheck[3]->setChecked(false);
    w.SSCheck[4]->setChecked(true);
    w.Command_Click(13);
    EXPECT_EQ(param(QStringLiteral("记忆客户")), QStringLiteral("-1"));
    EXPECT_EQ(param(QStringLiteral("记忆产品")), QStringLiteral("0"));
    EXPECT_EQ(boxTexts(), QStringList{"出错:DanJuSheZhi，过程：up_DanJuSheZhi,refused"});
}

TEST_F(DanJuSheZhiTest, FieldGridsStoreNamesTicksAndWidths) {
    DanJuSheZhi w;
    platform::Grid *g1 = w.Grid1, *g2 = w.Grid2;
    ASSERT_EQ(g1->maxRows(), 20);
    ASSERT_EQ(g2->maxRows(), 7);
    EXPECT_TRUE(g1->colHidden(1));
    EXPECT_TRUE(g1->colHidden(2));
    EXPECT_EQ(g1->cellType(5), platform::CellType::CheckBox);

    const int color = rowOf(g1, QStringLiteral("颜色")), price = rowOf(g1, QStringLiteral("单价"));
    g1->setText(4, color, QStringLiteral(" 色号 "));
    g1->userClick(5, color); // ticks
    g1->setText(6, color, QStringLiteral("abc"));
    g1->setText(6, price, QStringLiteral("1500"));
    const int spare = rowOf(g2, QStringLiteral("预备字段2"));
    g2->userClick(5, spare);
    g2->setText(6, spare, QStringLiteral("宽"));

    w.Command_Click(7);
    QStringList lines = fields(QStringLiteral("T_开单_明细"));
    EXPECT_EQ(lines[color - 1], QStringLiteral("颜色/色号/1/0"));
    EXPECT_EQ(lines[price - 1], QStringLiteral("单价/单价//1500"));
    EXPECT_EQ(lines.filter(QStringLiteral("/1/")).size(), 1);
    // Page 4 untouched until its own 确定; it takes the width as typed.
    EXPECT_EQ(fields(QStringLiteral("T_开单_主信息"))[spare - 1], QStringLiteral("预备字段2/预备字段2//0"));
    w.Command_Click(10);
    EXPECT_EQ(fields(QStringLiteral("T_开单_主信息"))[spare - 1], QStringLiteral("预备字段2/预备字段2/1/宽"));
    EXPECT_EQ(boxTexts(), (QStringList{"设置成功", "设置成功"}));

    // Unticking clears the stored flag; a new opening shows the ticks.
    g1->userClick(5, color);
    w.Command_Click(7);
    EXPECT_EQ(fields(QStringLiteral("T_开单_明细"))[color - 1], QStringLiteral("颜色/色号//0"));
    DanJuSheZhi again;
    EXPECT_EQ(again.Grid2->text(5, spare), QStringLiteral("1"));
}

TEST_F(DanJuSheZhiTest, PreviewUsesTheStoredPartsNotTheBoxes) {
    DanJuSheZhi w;
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("202705-001"));
    w.Text[0]->setText(QStringLiteral("XX"));
    w.Text[4]->setText(QStringLiteral("[PRE][CN][NUM]"));
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("KDABC1001"));
    w.Command_Click(1);
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("KDABC1001"));
    w.Text[4]->setText(QStringLiteral("[PRE][YY][DD]-[NUM]"));
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("XX2709-001"));
}

TEST_F(DanJuSheZhiTest, CancelClosesWithoutSaving) {
    for (int cancel : {2, 4, 8, 9, 12, 14}) {
        DanJuSheZhi w;
        const QStringList before = params();
        w.Text[0]->setText(QStringLiteral("CHANGED"));
        w.SSCheck[3]->setChecked(true);
        w.show();
        w.Command_Click(cancel);
        EXPECT_FALSE(w.isVisible()) << cancel;
        EXPECT_EQ(params(), before) << cancel;
    }
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(DanJuSheZhiTest, RuleEditorAppendsTokensAndHandsTheRuleBack) {
    DanHaoGuiZe e;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("生成单号规则"));
    EXPECT_EQ(e.Text1->text(), QString());
    e.Command_Click(1);
    e.Command_Click(3);
    EXPECT_EQ(e.Text1->text(), QStringLiteral("[YYYY][MM]"));
    EXPECT_EQ(e.Label2->text(), QStringLiteral("202705"));
    e.Text1->setCursorPosition(0);
    e.Command_Click(0);
    EXPECT_EQ(e.Text1->text(), QStringLiteral("[YYYY][MM][CN]"));
    EXPECT_EQ(e.Label2->text(), QStringLiteral("202705ABC1"));

    DanJuSheZhi w;
    apptest::ModalRecorder modal;
    QString shownRule;
    modal.actions[QStringLiteral("DanHaoGuiZe")] = [&](QWidget *widget) {
        auto *editor = qobject_cast<DanHaoGuiZe *>(widget);
        shownRule = editor->Text1->text();
        editor->Command_Click(6);
        editor->Command_Click(8);
        editor->PushButton_Click();
    };
    w.Command_Click(0);
    EXPECT_EQ(shownRule, QStringLiteral("[YYYY][MM][LINK][NUM]"));
    EXPECT_EQ(w.Text[4]->text(), QStringLiteral("[YYYY][MM][LINK][NUM][PRE][NUM]"));
    EXPECT_EQ(w.Label_5->text(), QStringLiteral("202705-001KD001"));
    EXPECT_EQ(param(QStringLiteral("组合规则")), QStringLiteral("[YYYY][MM][LINK][NUM]"));

    // Closed by its close box: the rule box stays as it was.
    modal.actions[QStringLiteral("DanHaoGuiZe")] = [](QWidget *widget) {
        auto *editor = qobject_cast<DanHaoGuiZe *>(widget);
        editor->Command_Click(4);
        editor->close();
    };
    w.Command_Click(0);
    EXPECT_EQ(w.Text[4]->text(), QStringLiteral("[YYYY][MM][LINK][NUM][PRE][NUM]"));
    EXPECT_EQ(modal.names(), (QStringList{"DanHaoGuiZe", "DanHaoGuiZe"}));
}

} // namespace

namespace {

// Each page's 确定 saves that page; a page left with unsaved edits (another
// tab, Esc, the close box) asks first, so "设置成功" is never said while an
// edit of another page is lost. 取消 drops edits without asking.
TEST_F(DanJuSheZhiTest, LeavingAnEditedPageAsksFirst) {
    using platform::MsgResult;
    const QString question = QStringLiteral("“【送货单号】规则”页的修改还没有保存，是否保存？");
    DanJuSheZhi w;
    w.show();
    const QStringList before = params();

    // The number rule edited on the first page, then the tab 默认值.
    w.Text[4]->setText(QStringLiteral("[PRE][NUM]"));
    boxes->answer = MsgResult::Cancel;
    w.TabControl1->setCurrentIndex(4);
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(w.TabControl1->currentIndex(), 0);
    EXPECT_EQ(params(), before);

    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    w.TabControl1->setCurrentIndex(4);
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(w.TabControl1->currentIndex(), 4);
    EXPECT_EQ(w.Text[4]->text(), param(QStringLiteral("组合规则"))); // the edit is gone from the box too
    EXPECT_EQ(params(), before);

    // Edited again and saved on the way to 默认值, whose own 确定 then saves 产品单价.
    w.TabControl1->setCurrentIndex(0);
    w.Text[4]->setText(QStringLiteral("[PRE][NUM]"));
    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    w.TabControl1->setCurrentIndex(4);
    EXPECT_EQ(boxTexts(), (QStringList{question, "设置成功"}));
    EXPECT_EQ(w.TabControl1->currentIndex(), 4);
    w.Combo1[7]->setCurrentIndex(2);
    boxes->calls.clear();
    w.Command_Click(11);
    EXPECT_EQ(boxTexts(), QStringList{"设置成功"});
    EXPECT_EQ(param(QStringLiteral("组合规则")), QStringLiteral("[PRE][NUM]"));
    EXPECT_EQ(param(QStringLiteral("产品单价")), QStringLiteral("2"));

    // Esc and the close box ask about the page's edit: Cancel stays, No
    // closes storing nothing, Yes stores it and closes.
    const struct {
        const char *label;
        MsgResult answer;
        bool open;
        const char *stored;
    } closes[] = {{"Esc, Cancel", MsgResult::Cancel, true, "2"},
                  {"close box, No", MsgResult::No, false, "2"},
                  {"Esc, Yes", MsgResult::Yes, false, "3"}};
    int i = 0;
    for (const auto &c : closes) {
        SCOPED_TRACE(c.label);
        DanJuSheZhi d;
        d.show();
        d.TabControl1->setCurrentIndex(4);
        d.Combo1[7]->setCurrentIndex(3);
        boxes->calls.clear();
        boxes->answer = c.answer;
        if (i++ % 2 == 0)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        EXPECT_EQ(boxTexts().value(0), QStringLiteral("“默认值”页的修改还没有保存，是否保存？"));
        EXPECT_EQ(d.isVisible(), c.open);
        EXPECT_EQ(param(QStringLiteral("产品单价")), QString::fromUtf8(c.stored));
    }

    // Nothing edited: the close box closes without a word.
    DanJuSheZhi quiet;
    quiet.show();
    boxes->calls.clear();
    quiet.close();
    EXPECT_FALSE(quiet.isVisible());
    EXPECT_TRUE(boxes->calls.empty());
}

} // namespace
