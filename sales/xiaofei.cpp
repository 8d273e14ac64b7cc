/*
 * Records a sale by taking a counter from 自动编号, building the record id from it and inserting a row
 * into 消费概表, after which the operator's list is read again. The customer and item boxes are
 * usually filled through modal pickers, which get a pointer to the entry window and write the
 * double-clicked row straight into its boxes. Both pickers share one base that builds the query
 * from a small description, so a concrete picker supplies the table, the columns and what to do
 * with the chosen row. The operator's id and name come from MainModule and go into each stored
 * record.
 */
#include "sales/xiaofei.h"

#include "core/dates.h"
#include "core/listwindow.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::named;

// ---------------------------------------------------------------- numbering

qint64 xiaofei::get_ZiDongBianHao() {
    // Reading the counter and writing it back belong to one transaction, which must be committed
    // before the number is returned. The caller's insert is not part of it, so a number whose
    // insert then fails stays used and leaves a gap.
    auto &db = MainModule::db();
    platform::Transaction tx(db);
    const QVariant last = db.scalar(QStringLiteral("select max(id) from 自动编号"));
    qint64 n;
    // max(id) gives null both for an empty table and for a row that holds null; either way the
    // counter is rebuilt below.
    if (last.isValid() && !last.isNull()) {
        n = last.toLongLong() + 1;
        db.exec(QStringLiteral("update 自动编号 set id = ?"), {n});
    } else {
        // The counter row is gone: continue after the largest counter part
        // of the stored numbers (each id without its operator id and date).
        const QVariant top = db.scalar(QStringLiteral(
            "select max(cast(substr(id, length(ifnull(YongHuID, '')) + 9) as integer)) from 消费概表 "
            "where substr(id, 1, length(ifnull(YongHuID, ''))) = ifnull(YongHuID, '') "
            "and length(id) > length(ifnull(YongHuID, '')) + 8 "
            "and substr(id, length(ifnull(YongHuID, '')) + 1) not glob '*[^0-9]*'"));
        // The counter part starts after the operator id and eight date digits. For operator "01"
        // the id "012024030557" is cut from position 2 + 9 = 11, which gives 57, so n becomes 58.
        // Ids that do not begin with their operator id, are too short or contain a non-digit after
        // it are left out. With no usable id the result is null, which converts to 0, and
        // numbering starts at 1.
        n = top.toLongLong() + 1;
        // A leftover row holding null also leads here, so the table is emptied first to keep it at
        // a single row.
        db.exec(QStringLiteral("delete from 自动编号"));
        db.exec(QStringLiteral("insert into 自动编号 (id) values (?)"), {n});
    }
    tx.commit();
    return n;
}

// Operator "01", 5 March 2024 and counter 57 give "012024030557". The counter is not padded, so
// ids differ in length, and the recovery query in get_ZiDongBianHao depends on exactly this layout
// of id, eight digits and counter.
QString xiaofei::recordNumber(const QString &operatorId, const QDate &date, qint64 counter) {
    return operatorId + date.toString(QStringLiteral("yyyyMMdd")) + QString::number(counter);
}

// ---------------------------------------------------------------- entry window

xiaofei::xiaofei(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("VIP客户消费登记"));
    resize(900, 600);

    Label4 = named(new QLabel(QStringLiteral("(VIP客户)消费登记"), this), "Label4");
    QFont big = Label4->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label4->setFont(big);

    Text1_0 = named(new QLineEdit(this), "Text1_0");
    Text1_1 = named(new QLineEdit(this), "Text1_1");
    Text1_2 = named(new QPlainTextEdit(this), "Text1_2");
    Text1_2->setFixedHeight(60);
    Text1_3 = named(new QLineEdit(this), "Text1_3");
    Command1 = named(new QPushButton(QStringLiteral("查找客户"), this), "Command1");
    Command2 = named(new QPushButton(QStringLiteral("查找消费项目"), this), "Command2");
    Command3 = named(new QPushButton(QStringLiteral("消费记录表"), this), "Command3");
    SSCommand1 = named(new QPushButton(QStringLiteral("提交！保存！"), this), "SSCommand1");
    SSCommand2 = named(new QPushButton(QStringLiteral("清空输入框"), this), "SSCommand2");
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would click one of them.
    // Turning that off keeps Enter from opening a picker or storing a record.
    for (QPushButton *b : {Command1, Command2, Command3, SSCommand1, SSCommand2})
        b->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("客户名字"), this), 0, 0);
    form->addWidget(Text1_0, 0, 1);
    form->addWidget(Command1, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("客户编号"), this), 1, 0);
    form->addWidget(Text1_1, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("消费项目"), this), 2, 0, Qt::AlignTop);
    form->addWidget(Text1_2, 2, 1);
    form->addWidget(Command2, 2, 2, Qt::AlignTop);
    form->addWidget(new QLabel(QStringLiteral("消费金额"), this), 3, 0);
    form->addWidget(Text1_3, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("元（人民币）"), this), 3, 2);
    form->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SSCommand1);
    buttons->addWidget(SSCommand2);
    buttons->addStretch();
    Label3 = named(new QLabel(this), "Label3");
    buttons->addWidget(Label3);
    buttons->addWidget(Command3);

    Grid1 = named(new platform::Grid(this), "Grid1");
    core::styleList(Grid1);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Label4, 0, Qt::AlignHCenter);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->addWidget(Grid1, 1);

    connect(Command1, &QPushButton::clicked, this, &xiaofei::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &xiaofei::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &xiaofei::jiazai);
    connect(SSCommand1, &QPushButton::clicked, this, &xiaofei::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &xiaofei::SSCommand2_Click);
    // The first load comes last because it fills Grid1 and Label3, which have to exist by then.
    jiazai();
}

void xiaofei::jiazai() {
    try {
        // Record numbers compare as text: …9 stands above …10.
        auto rs = MainModule::db().query(QStringLiteral("select ") + kListColumns +
                                             QStringLiteral(" from 消费概表 where YongHuID = ? order by id desc"),
                                         {MainModule::CaoZuoYuan_ID});
        // Reached only when the query has succeeded, so a failing query leaves both the rows and
        // the count of the previous load in place.
        core::showList(Grid1, Label3, std::make_shared<const platform::RecordSet>(std::move(rs)));
    } catch (const std::exception &) {
        // A list that cannot load stays as it was.
    }
}

// The amount is the only input checked here; name, number and items are stored as they stand in
// the boxes. The boxes keep their contents after a successful save as well, and SSCommand2_Click
// is what empties them.
bool xiaofei::SSCommand1_Click() {
    const QString amount = Text1_3->text().trimmed();
    if (!MainModule::isShuZi(amount)) {
        platform::msgbox(QStringLiteral("消费金额必须为数字"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        Text1_3->setFocus();
        return false;
    }
    // Stored as a currency amount: four decimals.
    const double jinE = std::round(amount.toDouble() * 10000.0) / 10000.0;
    // The clock is read once, so the date inside the id and the stored ShiJian agree even when the
    // save runs across midnight.
    const QDateTime now = core::dates::now();
    try {
        // The number is drawn only after the amount has passed, so a rejected entry uses none up.
        // A DbError from the numbering lands in the same handler as one from the insert.
        const QString id = recordNumber(MainModule::CaoZuoYuan_ID, now.date(), get_ZiDongBianHao());
        MainModule::db().exec(
            QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, Text1_2->toPlainText(), jinE, core::dates::isoTime(now), Text1_1->text(),
             Text1_0->text(), MainModule::CaoZuoYuan_MC, MainModule::CaoZuoYuan_ID});
    } catch (const platform::DbError &e) {
        platform::msgbox(QStringLiteral("出现异常错误") + e.description());
        platform::msgbox(QStringLiteral("添加出错！"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    platform::msgbox(QStringLiteral("成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
    jiazai();
    return true;
}

void xiaofei::SSCommand2_Click() {
    if (platform::msgbox(QStringLiteral("你真的要清空所有数据吗?"), MsgIcon::Question, MsgButtons::YesNo,
                         QStringLiteral("提示")) == MsgResult::No)
        return;
    Text1_0->clear();
    Text1_1->clear();
    Text1_2->clear();
    Text1_3->clear();
}

void xiaofei::Command1_Click() {
    // The picker lives on the stack and is used only until showModal returns. The opener must be
    // set before that call, since a double click without it closes the picker and writes nothing.
    KeHuList picker(this);
    picker.opener = this;
    platform::showModal(&picker);
}

void xiaofei::Command2_Click() {
    XiangMuList picker(this);
    picker.opener = this;
    platform::showModal(&picker);
}

// ---------------------------------------------------------------- pickers

XiaoFeiPicker::XiaoFeiPicker(const Kind &kind, QWidget *parent) : QDialog(parent), m_kind(kind) {
    setObjectName(kind.name);
    setWindowTitle(kind.caption);
    resize(760, 480);
    Text1 = named(new QLineEdit(this), "Text1");
    Label1 = named(new QLabel(this), "Label1");
    Command1 = named(new QPushButton(QStringLiteral("关闭"), this), "Command1");
    Command1->setAutoDefault(false);
    Grid1 = named(new platform::Grid(this), "Grid1");
    core::styleList(Grid1);

    auto *top = new QHBoxLayout;
    top->addWidget(Text1, 1);
    top->addWidget(Label1);
    top->addWidget(Command1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(Grid1, 1);

    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Text1, &QLineEdit::textChanged, this, &XiaoFeiPicker::Text1_Change);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &XiaoFeiPicker::Grid1_DblClick);
}

void XiaoFeiPicker::jiazai() { load(false); }

void XiaoFeiPicker::Text1_Change() { load(true); }

// Builds the query from m_kind. Column and table names come from the constructors of the derived
// pickers, while the typed text goes in only as a bound parameter. It runs again on each change of
// the search box.
void XiaoFeiPicker::load(bool filtered) {
    // When ready() says no, the grid and the count keep what they show.
    if (!ready())
        return;
    QString sql = QStringLiteral("select ") + m_kind.selectList + QStringLiteral(" from ") + m_kind.table;
    QVariantList params;
    // Each searched column adds one term and all of them refer to the same ?1, so a single bound
    // value serves the whole condition. For KeHuList this gives "Kid like ?1 … or XingMing like ?1
    // … or DianHua like ?1 …".
    if (filtered) {
        QStringList terms;
        for (const QString &c : m_kind.searched)
            terms << c + QStringLiteral(" like ?1 escape '\\'");
        sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" or "));
        params << platform::likeContains(Text1->text().trimmed());
    }
    try {
        auto rs = MainModule::db().query(sql, params);
        core::showList(Grid1, Label1, std::make_shared<const platform::RecordSet>(std::move(rs)));
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

void XiaoFeiPicker::Grid1_DblClick(int, int row) {
    // Data rows count from 1, so a double click on the heading or below the last row does nothing.
    if (row < 1 || row > Grid1->dataRowCnt())
        return;
    // The row is read from the grid, so pick() has to run before the grid is emptied. The check
    // also covers the overrides, which use opener without testing it. If the entry window is gone,
    // the picker just closes.
    if (opener)
        pick(row);
    Grid1->setDataSource(platform::RecordSet{});
    accept();
}

// The captions after "as" double as field names: pick() looks up 姓名 and 编号, so renaming one here
// means changing it there too.
KeHuList::KeHuList(QWidget *parent)
    : XiaoFeiPicker({QStringLiteral("KeHuList"), QStringLiteral("输入VIP会员的卡号，或姓名，或电话号码，然后双击选择"),
                     QStringLiteral("客户"),
                     QStringLiteral("Kid as 编号, XingMing as 姓名, XingBie as 性别, DianHua as 电话, "
                                    "Yid as 业务员编号, JiFen as 目前积分"),
                     {QStringLiteral("Kid"), QStringLiteral("XingMing"), QStringLiteral("DianHua")}},
                    parent) {
    jiazai();
}

// Replaces both boxes together, so name and number come from the same customer row.
void KeHuList::pick(int row) {
    opener->Text1_0->setText(Grid1->fieldText(row, QStringLiteral("姓名")));
    opener->Text1_1->setText(Grid1->fieldText(row, QStringLiteral("编号")));
}

// PYM is searched but not selected, so a row can match on a code that the list does not show.
XiangMuList::XiangMuList(QWidget *parent)
    : XiaoFeiPicker({QStringLiteral("XiangMuList"), QStringLiteral("输入消费项目名称，或拼音码，然后双击选择"),
                     QStringLiteral("消费项目表"), QStringLiteral("XiangMuId as 编号, XiangMuMC as 消费项目名称"),
                     {QStringLiteral("XiangMuId"), QStringLiteral("XiangMuMC"), QStringLiteral("PYM")}},
                    parent) {
    Command1->hide();
    jiazai();
}

bool XiangMuList::ready() {
    // An open connection is used as it is; only otherwise is conn_access() tried, and the message
    // appears when that fails too. As load() asks on each change of the search text, the message
    // can come up again while typing.
    if (MainModule::conn && MainModule::conn->isOpen())
        return true;
    if (MainModule::conn_access())
        return true;
    platform::msgbox(QStringLiteral("数据连接失败，请重启软件，重新操作"), MsgIcon::Exclamation, MsgButtons::Ok,
                     QStringLiteral("错误提示"));
    return false;
}

// Adds to the items already entered instead of replacing them: "洗发" followed by a pick of "烫发"
// becomes "洗发，烫发". A double click closes the picker, so each opening adds one item at most.
void XiangMuList::pick(int row) {
    const QString name = Grid1->fieldText(row, QStringLiteral("消费项目名称"));
    const QString now = opener->Text1_2->toPlainText();
    opener->Text1_2->setPlainText(now.isEmpty() ? name : now + QStringLiteral("，") + name);
}
