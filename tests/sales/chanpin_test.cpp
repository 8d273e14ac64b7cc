#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "core/notelines.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "sales/chanpin.h"
#include "sales/danjiashezhi.h"
#include "tests/app/apptest.h"
#include "tests/common/pdftext.h"
#include "tests/common/xlsxread.h"
#include "tests/delivery/notefixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using delivery::LineGrid;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

platform::Database &sdb() { return MainModule::db(); }

const QString kRefusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

struct Product {
    const char *name;
    const char *code = "";
    const char *guige = "";
    const char *category = "";
    double price = 0;
    const char *state = "有效";
    const char *pinyin = nullptr; // from the name when null
};

qint64 addProduct(const Product &p) {
    const QString name = QString::fromUtf8(p.name);
    sdb().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态) "
                              "values (?, ?, ?, ?, '个', ?, 1.5, ?, '备注', ?)"),
               {QString::fromUtf8(p.code), p.pinyin ? QString::fromUtf8(p.pinyin) : MainModule::get_PinYinMa(name), name,
                QString::fromUtf8(p.guige), p.price, QString::fromUtf8(p.category), QString::fromUtf8(p.state)});
    return sdb().lastInsertId();
}

QStringList listed(const ChanPin &w) {
    QStringList out;
    for (int r = 1; r <= w.Grid1->maxRows(); ++r)
        out << w.Grid1->fieldText(r, QStringLiteral("产品名称"));
    return out;
}

void setParam(const QString &name, const QString &value) {
    sdb().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
    sdb().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"), {name, value});
}

// Denies one right of 产品档案 to operator 2 and signs him in.
void signInWithout(const char *right) { ::signInWithout("产品档案", right); }

class ChanPinTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    }
    void TearDown() override {
        platform::setFileDialogAnswerer({});
        MainModule::CaoZuoYuan_ID.clear();
        HomeTest::TearDown();
    }
    apptest::ModalRecorder modal;
};

TEST_F(ChanPinTest, PanesAndSearchNarrowTheList) {
    sdb().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values ('五金', '产品类别'), ('工具', '产品类别')"));
    sdb().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('甲', 'K1'), ('乙', 'K2'), ('丙', null)"));
    addProduct({"螺丝", "P1", "M6", "五金", 1, "无效"});
    addProduct({"扳手", "P2", "大号", "工具"});
    addProduct({"螺母", "P3", "M6", "五金"});
    addProduct({"怪类", "P4", "", "产品类别"});
    sdb().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '2'), ('P2', 'K1', '3')"));
    ChanPin w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("产品档案列表"));
    EXPECT_EQ(listed(w), (QStringList{"螺丝", "扳手", "螺母", "怪类"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("4条记录"));

    // Each pane opens with a blue row that shows every product.
    EXPECT_EQ(w.Grid2->text(1, 0), QStringLiteral("产品类别"));
    EXPECT_EQ(w.Grid2->text(1, 1), ChanPin::kAllRow);
    EXPECT_EQ(w.Grid2->foreColor(1, 1), QColor(0, 0, 255));
    EXPECT_EQ(w.Grid2->text(1, 2), QStringLiteral("五金"));
    EXPECT_EQ(w.Grid3->text(3, 1), ChanPin::kAllRow);
    EXPECT_EQ(w.Grid3->text(3, 2), QStringLiteral("甲"));
    EXPECT_TRUE(w.Grid3->colHidden(1) && w.Grid3->colHidden(2));

    struct Case {
        const char *search;
        platform::Grid *pane;
        int row; // 0: the heading row
        QStringList expected;
    };
    const Case cases[] = {
        {"", w.Grid2, 2, {"螺丝", "螺母"}},
        {"LS", w.Grid2, 2, {"螺丝"}},         // the category among the search matches
        {"LS", w.Grid2, 1, {"螺丝"}},         // 显示全部产品: every match of the search
        {"", w.Grid2, 1, {"螺丝", "扳手", "螺母", "怪类"}},
        {"", w.Grid2, 0, {"怪类"}},           // the heading is taken as a category
        {"", w.Grid3, 2, {"螺丝", "扳手"}},    // 甲's priced products
        {"扳", w.Grid3, 2, {"扳手"}},
        {"", w.Grid3, 3, {}},                 // 乙 has no prices
        {"", w.Grid3, 4, {}},                 // 丙 has no code
        {"", w.Grid3, 1, {"螺丝", "扳手", "螺母", "怪类"}},
    };
    for (const Case &c : cases) {
        w.Text1->blockSignals(true);
        w.Text1->setText(QString::fromUtf8(c.search));
        w.Text1->blockSignals(false);
        c.pane->userClick(1, c.row);
        EXPECT_EQ(listed(w), c.expected) << c.search << " " << c.pane->objectName().toStdString() << " " << c.row;
        EXPECT_EQ(w.Label1->text(), QString::number(c.expected.size()) + QStringLiteral("条记录"));
    }
    // A pane click leaves the caption; a refresh sets it.
    w.setWindowTitle(ChanPin::kPickCaption);
    w.Grid2->userClick(1, 1);
    EXPECT_EQ(w.windowTitle(), ChanPin::kPickCaption);
    w.Command1_Click(6);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("产品档案列表"));

    // Typing searches code and size (规格) too, over all products again.
    w.Grid2->userClick(1, 2);
    w.Text1->setText(QStringLiteral("m6"));
    EXPECT_EQ(listed(w), (QStringList{"螺丝", "螺母"}));
    w.Text1->setText(QStringLiteral("p2"));
    EXPECT_EQ(listed(w), QStringList{"扳手"});
}

TEST_F(ChanPinTest, SearchTextIsLookedForAsTyped) {
    addProduct({"O'Brien钉", "", "", "", 1});
    addProduct({"百分%比", "A_1"});
    addProduct({"百分比", "A1"});
    ChanPin w;
    const std::pair<const char *, QStringList> cases[] = {
        {"'", {"O'Brien钉"}}, {"%", {"百分%比"}}, {"_", {"百分%比"}}, {" 百分 ", {"百分%比", "百分比"}}};
    for (const auto &[typed, expected] : cases) {
        w.Text1->setText(QString::fromUtf8(typed));
        EXPECT_EQ(listed(w), expected) << typed;
    }
    // jiazai: name and pinyin code only, by 序号.
    sdb().exec(QStringLiteral("update DT_产品档案 set 序号 = 99 where 产品名称 = '百分%比'"));
    w.Text1->blockSignals(true);
    w.Text1->setText(QStringLiteral("百分"));
    w.Text1->blockSignals(false);
    w.jiazai();
    EXPECT_EQ(listed(w), (QStringList{"百分比", "百分%比"}));
    w.Text1->blockSignals(true);
    w.Text1->setText(QStringLiteral("_"));
    w.Text1->blockSignals(false);
    w.jiazai();
    EXPECT_EQ(listed(w), QStringList{});
}

TEST_F(ChanPinTest, RowActionsNeedRowsAndTheirRights) {
    ChanPin w;
    // An empty list: 修改, 删除, 客户单价 and a double-click do nothing; 新增 opens the dialog.
    for (int i : {1, 2, 9})
        w.Command1_Click(i);
    w.Grid1->userDoubleClick(1, 1);
    EXPECT_TRUE(modal.shown.empty());
    EXPECT_TRUE(boxes->calls.empty());
    bool addMode = false;
    modal.actions[ChanPinAdd::kName] = [&addMode](QWidget *d) {
        auto *a = static_cast<ChanPinAdd *>(d);
        addMode = !a->Command1[0]->isHidden() && !a->Command1[1]->isHidden() && a->Command1[3]->isHidden() &&
                  a->Text2->text() == QStringLiteral("自动生成") && a->windowTitle() == QStringLiteral("增加产品资料");
    };
    w.Command1_Click(0);
    EXPECT_EQ(modal.names(), QStringList{"ChanPinAdd"});
    EXPECT_TRUE(addMode);

    // A refused 增加: the refusal and no dialog.
    modal.shown.clear();
    signInWithout("增加");
    w.Command1_Click(0);
    EXPECT_TRUE(modal.shown.empty());
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, kRefusal);
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

TEST_F(ChanPinTest, DeleteAsksAndKeepsThePricesOfTheProduct) {
    addProduct({"留下", "P0"});
    addProduct({"删掉", "P1"});
    sdb().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '2')"));
    ChanPin w;
    w.Grid1->setActiveCell(1, 2);
    boxes->answer = MsgResult::No;
    w.Command1_Click(2);
    EXPECT_EQ(listed(w), (QStringList{"留下", "删掉"}));
    boxes->answer = MsgResult::Yes;
    w.Command1_Click(2);
    EXPECT_EQ(boxes->texts(), (QStringList{"确实要删除此产品吗？", "确实要删除此产品吗？", "删除成功"}));
    EXPECT_EQ(listed(w), QStringList{"留下"});
    EXPECT_EQ(sdb().scalar(QStringLiteral("select count(*) from DT_客户单价 where 产品编号 = 'P1'")).toInt(), 1);
}

// The note model's lines as the product list sees them.
struct ModelLines : core::NoteLines {
    explicit ModelLines(delivery::SongHuoDanModel &m) : note(m) {}
    QString lineText(int row, int col) const override { return note.MS1.text(row, col); }
    void setLineText(int row, int col, const QString &text) override { note.MS1.setText(row, col, text); }
    void jsJinE() override { note.jsJinE(); }
    void TongJiJinE() override { note.TongJiJinE(); }
    void hideProductList() override { ++hidden; }
    void czDB_Temp() override { note.czDB_Temp(); }
    delivery::SongHuoDanModel &note;
    int hidden = 0;
};

class PickTest : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        platform::setModalAnswerer([this](QWidget *w) {
            shown << w->objectName();
            if (w->objectName() == ChanPin::kName && pickRow >= 0)
                static_cast<ChanPin *>(w)->Grid1->userDoubleClick(2, pickRow);
            return 0;
        });
    }
    void TearDown() override {
        platform::setModalAnswerer({});
        NoteTest::TearDown();
    }
    // Opens the list for line `line` of the note and double-clicks list row `row` (-1: closes unpicked).
    void pick(int line, int row) {
        pickRow = row;
        note.MS1.row = line;
        ChanPin list;
        list.pickIntoLine(&lines, line, QStringLiteral("K1"), QStringLiteral("甲"));
        EXPECT_EQ(list.windowTitle(), ChanPin::kPickCaption);
        EXPECT_TRUE(list.lY.isEmpty());
        EXPECT_EQ(list.HH, 0);
    }
    QStringList line(int row) {
        QStringList out;
        for (int c = 1; c <= 11; ++c)
            out << note.MS1.text(row, c);
        return out;
    }
    ModelLines lines{note};
    QStringList shown;
    int pickRow = -1;
};

TEST_F(PickTest, APickFillsTheLinePricedByTheRuleAndBuffersACompleteLine) {
    setParam(QStringLiteral("产品单价"), QStringLiteral("1"));
    addProduct({"垫片", "P0", "", "", 3});
    addProduct({"螺丝", "P1", "M6", "五金", 5, "无效"});
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    type(1, LineGrid::BeiZhu, QStringLiteral("留着"));
    pick(1, 2);
    EXPECT_EQ(line(1), (QStringList{"P1", "螺丝", "M6", "个", "2", "5.00", "10.00", "留着", note.MS1.text(1, 9), "1.50",
                                    "五金"}));
    EXPECT_EQ(note.Label[0], QStringLiteral("2.00"));
    EXPECT_EQ(note.Label[1], QStringLiteral("10.00"));
    EXPECT_EQ(buffer(), QStringList{note.MS1.text(1, 9) + QStringLiteral("/1/螺丝")});
    EXPECT_EQ(lines.hidden, 1);

    // An empty line: the product columns only, nothing buffered.
    setParam(QStringLiteral("产品单价"), QStringLiteral("2"));
    pick(2, 1);
    EXPECT_EQ(line(2), (QStringList{"P0", "垫片", "", "个", "", "0.00", "", "", "", "1.50", ""}));
    EXPECT_EQ(buffer().size(), 1);

    // Closing without a pick changes nothing.
    const QStringList before = line(1);
    pick(1, -1);
    EXPECT_EQ(line(1), before);
    EXPECT_EQ(shown, (QStringList{"ChanPin", "ChanPin", "ChanPin"}));
}

TEST_F(PickTest, AnEmptyListPicksNothingAndWithoutOpenerTheProductOpensForEditing) {
    pick(1, 1);
    EXPECT_EQ(line(1), QStringList(11));
    EXPECT_EQ(shown, QStringList{"ChanPin"});

    addProduct({"螺丝", "P1"});
    ChanPin list;
    list.Grid1->userDoubleClick(1, 1);
    EXPECT_EQ(shown, (QStringList{"ChanPin", "ChanPinAdd"}));
}

TEST_F(ChanPinTest, APickForTheQueryWindowFillsItsProductBoxes) {
    addProduct({"螺丝", "P1", "M6"});
    QWidget query;
    for (const char *n : {"Text_4", "Text_5", "Text_6"})
        (new QLineEdit(QStringLiteral("旧"), &query))->setObjectName(QString::fromLatin1(n));
    modal.actions[ChanPin::kName] = [](QWidget *w) { static_cast<ChanPin *>(w)->Grid1->userDoubleClick(1, 1); };
    ChanPin list;
    // As the query window opens it: by registered name.
    QMetaObject::invokeMethod(&list, "jk1", Q_ARG(QWidget *, &query), Q_ARG(QString, QStringLiteral("ChaXunTJ")));
    for (auto [n, v] : {std::pair{"Text_4", "P1"}, {"Text_5", "螺丝"}, {"Text_6", "M6"}})
        EXPECT_EQ(query.findChild<QLineEdit *>(QString::fromLatin1(n))->text(), QString::fromUtf8(v));
    EXPECT_EQ(list.result(), int(QDialog::Accepted));
    EXPECT_TRUE(list.lY.isEmpty());
}

TEST_F(ChanPinTest, CustomerPricesOpenWithTheCurrentProductAndStepThroughTheList) {
    addProduct({"甲品", "A", "大", "", 12.5});
    addProduct({"乙品", "B", "小", "", 3});
    ChanPin w;
    QStringList labels;
    QStringList stepped;
    modal.actions[DanJiaSheZhi::kName] = [&](QWidget *d) {
        auto *s = static_cast<DanJiaSheZhi *>(d);
        for (int i : {3, 4, 5, 8, 9})
            labels << s->Label1[size_t(i)]->text();
        s->PushButton2_Click(0); // already the first: nothing
        stepped << s->Label1[4]->text();
        s->PushButton2_Click(1);
        stepped << s->Label1[4]->text();
        s->PushButton2_Click(1); // the last: nothing
        stepped << s->Label1[3]->text();
    };
    w.Command1_Click(9);
    EXPECT_EQ(labels, (QStringList{"A", "甲品", "大", "12.5", "1.5"}));
    EXPECT_EQ(stepped, (QStringList{"甲品", "乙品", "B"}));
    EXPECT_EQ(w.currentText(QStringLiteral("产品名称")), QStringLiteral("乙品"));
}

TEST_F(ChanPinTest, ReportSelectsOnNameAndPinyinAndShowsPricesInThePatternOfTheMoment) {
    sdb().exec(QStringLiteral("update DT_公司资料 set 公司全称 = '墨鹭商贸有限公司', 地址 = '南京路1号' where 序号 = 1"));
    addProduct({"螺丝", "P1", "GG", "", 12.5});
    addProduct({"扳手", "P2", "", "", 3});
    addProduct({"GG钉", "P3", "", "", 4});
    ChanPin w;
    w.Text1->setText(QStringLiteral("GG"));
    EXPECT_EQ(listed(w), (QStringList{"螺丝", "GG钉"}));
    setParam(QStringLiteral("单价格式"), QStringLiteral("#0.000"));
    platform::report::PdfPrinters printers;
    w.actZhiJieDaYin->trigger();
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString printed = testenv::pdfText(printers.jobs[0].file);
    for (const char *t : {"产品档案列表", "墨鹭商贸有限公司", "地址：南京路1号", "GG钉", "4.000", "1.50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(printers.jobs[0].title, QStringLiteral("产品档案列表"));
    EXPECT_FALSE(printed.contains(QStringLiteral("对账单")));
    EXPECT_FALSE(printed.contains(QStringLiteral("螺丝")));
    EXPECT_FALSE(printed.contains(QStringLiteral("扳手")));
    w.actYuLan->trigger();
    EXPECT_EQ(printers.previewShown, 1);

    // The export holds what the list shows.
    const QString file = home->path(QStringLiteral("产品.xlsx"));
    QString proposed;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        proposed = c.dir;
        return file;
    });
    w.actDaoChu->trigger();
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("产品资料列表.xlsx"));
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功！"});
    const auto book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 3);
    EXPECT_EQ(book.row(0), (QStringList{"序号", "产品编号", "拼音码", "产品名称", "规格", "单位", "单价", "成本价", "产品类别",
                                        "备注", "状态"}));
    EXPECT_EQ(book.row(1).value(3), QStringLiteral("螺丝"));
    EXPECT_EQ(book.row(2).value(3), QStringLiteral("GG钉"));
    // Importing waits for its window.
    EXPECT_FALSE(w.actDaoRu->isEnabled());
}

// ---------------------------------------------------------------- dialog

class ChanPinAddTest : public ChanPinTest {};

TEST_F(ChanPinAddTest, ChecksRunInOrderAndKeepTheEntries) {
    ChanPin list;
    ChanPinAdd d(&list);
    d.prepareAdd();
    struct Case {
        const char *name, *price, *cost;
        const char *message;
        int focus;
    };
    const Case cases[] = {
        {" ", "", "", "产品名称不能为空", 1},   {"钉", " ", "x", "产品单价不能为空", 4},
        {"钉", "1", "", "产品成本价不能为空", 5}, {"钉", "1,200", "x", "单价必须为数字", 4},
        {"钉", "5-", "1", "单价必须为数字", 4},   {"钉", "-5", "1,2", "成本价必须为数字", 5},
    };
    for (const Case &c : cases) {
        boxes->calls.clear();
        d.Text1[1]->setText(QString::fromUtf8(c.name));
        d.Text1[4]->setText(QString::fromUtf8(c.price));
        d.Text1[5]->setText(QString::fromUtf8(c.cost));
        d.Command1[0]->click();
        ASSERT_EQ(boxes->calls.size(), 1u) << c.message;
        EXPECT_EQ(boxes->calls[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        EXPECT_EQ(d.focusWidget(), d.Text1[size_t(c.focus)]) << c.message;
        EXPECT_EQ(d.Text1[4]->text(), QString::fromUtf8(c.price));
    }
    EXPECT_EQ(sdb().scalar(QStringLiteral("select count(*) from DT_产品档案")).toInt(), 0);
}

TEST_F(ChanPinAddTest, SaveAndNewStoresRoundedPricesAndStartsAgainWithBothStates) {
    sdb().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values (' 箱 ', '计量单位'), ('五金', '产品类别')"));
    ChanPin list;
    ChanPinAdd d(&list);
    d.prepareAdd();
    const std::tuple<const char *, const char *, const char *> rows[] = {
        {"O'Brien钉", "12.5", "-5"}, {"螺母", "3.456", "0"}, {"垫片", "7", "1"}};
    for (const auto &[name, price, cost] : rows) {
        d.Text1[1]->setText(QString::fromUtf8(name));
        d.Text1[4]->setText(QString::fromUtf8(price));
        d.Text1[5]->setText(QString::fromUtf8(cost));
        d.Combo2->setCurrentIndex(1);
        d.Combo3->setEditText(QStringLiteral("新类别"));
        d.Combo1->setCurrentIndex(1);
        d.Command1[0]->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{"成功！", "成功！", "成功！"}));
    EXPECT_EQ(d.result(), 0);
    QStringList states;
    for (int i = 0; i < d.Combo1->count(); ++i)
        states << d.Combo1->itemText(i);
    EXPECT_EQ(states, (QStringList{"有效", "无效"}));
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("有效"));
    EXPECT_TRUE(d.Text1[1]->text().isEmpty() && d.Text1[4]->text().isEmpty() && d.Combo2->currentText().isEmpty());
    EXPECT_EQ(d.Text2->text(), QStringLiteral("自动生成"));

    const auto rs = sdb().query(QStringLiteral("select 产品名称, 拼音码, 单位, 单价, 成本价, 产品类别, 状态 from DT_产品档案 order by 序号"));
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.text(0, QStringLiteral("产品名称")), QStringLiteral("O'Brien钉"));
    EXPECT_EQ(rs.text(0, QStringLiteral("拼音码")), QStringLiteral("O'BRIEND"));
    EXPECT_EQ(rs.value(0, QStringLiteral("单价")).toDouble(), 12.5);
    EXPECT_EQ(rs.value(0, QStringLiteral("成本价")).toDouble(), -5.0);
    EXPECT_EQ(rs.value(1, QStringLiteral("单价")).toDouble(), 3.46);
    EXPECT_EQ(rs.text(0, QStringLiteral("单位")), QStringLiteral("箱"));
    EXPECT_EQ(rs.text(0, QStringLiteral("产品类别")), QStringLiteral("新类别"));
    EXPECT_EQ(rs.text(0, QStringLiteral("状态")), QStringLiteral("无效"));
    EXPECT_EQ(list.Label1->text(), QStringLiteral("3条记录"));

    // Editing shows the stored price in the pattern and keeps the stored pinyin code.
    sdb().exec(QStringLiteral("update DT_产品档案 set 拼音码 = '自编' where 产品名称 = 'O''Brien钉'"));
    list.jiazai();
    QString price, pinyin, state, caption;
    modal.actions[ChanPinAdd::kName] = [&](QWidget *w) {
        auto *e = static_cast<ChanPinAdd *>(w);
        price = e->Text1[4]->text();
        pinyin = e->Text1[8]->text();
        state = e->Combo1->currentText();
        caption = e->windowTitle();
        EXPECT_TRUE(e->Command1[0]->isHidden() && e->Command1[1]->isHidden() && !e->Command1[3]->isHidden());
    };
    list.Command1_Click(1);
    EXPECT_EQ(caption, QStringLiteral("修改产品资料"));
    EXPECT_EQ(price, QStringLiteral("12.50"));
    EXPECT_EQ(pinyin, QStringLiteral("自编"));
    EXPECT_EQ(state, QStringLiteral("无效"));
}

TEST_F(ChanPinAddTest, SavingAnEditNeedsTheRightAndRewritesTheRow) {
    const qint64 id = addProduct({"螺丝", "P1", "", "", 2});
    ChanPin list;
    bool closed = false;
    modal.actions[ChanPinAdd::kName] = [&](QWidget *w) {
        auto *e = static_cast<ChanPinAdd *>(w);
        e->Text1[1]->setText(QStringLiteral("新螺丝"));
        e->Text1[4]->setText(QStringLiteral("2.346"));
        e->Command1[3]->click();
        closed = e->result() == int(QDialog::Accepted);
    };
    signInWithout("修改");
    list.Grid1->userDoubleClick(1, 1); // opens without the right; saving needs it
    EXPECT_FALSE(closed);
    EXPECT_EQ(boxes->texts(), QStringList{kRefusal});
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    boxes->calls.clear();
    list.Grid1->userDoubleClick(1, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes->texts(), QStringList{"成功！"});
    const auto rs = sdb().query(QStringLiteral("select 产品名称, 单价 from DT_产品档案 where 序号 = ?"), {id});
    EXPECT_EQ(rs.text(0, QStringLiteral("产品名称")), QStringLiteral("新螺丝"));
    EXPECT_EQ(rs.value(0, QStringLiteral("单价")).toDouble(), 2.35);
    EXPECT_EQ(listed(list), QStringList{"新螺丝"});
}

} // namespace
