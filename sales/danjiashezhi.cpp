/*
 * Shows the customer-specific prices of one product and lets the user add, change and delete them.
 * The product number in Label1[3] drives the window: load_kdj queries by it and hands the rows to
 * the grid, and m_rs keeps the same rows for the emptiness and range checks. Adding and editing go
 * through a modal dialog that writes to DT_客户单价 itself and then has its owner reload. Stepping to
 * a neighbouring product moves the active row of the product list, copies that row into the labels
 * and loads again, so labels must be set before load_kdj runs.
 */
#include "sales/danjiashezhi.h"

#include "core/errorbox.h"
#include "core/listwindow.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "sales/chanpin.h"
#include "sales/kehu.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// ---------------------------------------------------------------- window

DanJiaSheZhi::DanJiaSheZhi(ChanPin *list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("设置单价"));
    // Captions and values share one label array. The slots with an empty caption hold values: 3,
    // 4, 5, 8 and 9 are filled from the product, while 0, 1, 2, 6 and 7 keep their fixed text.
    const char *captions[10] = {"产品编号：", "产品名称：", "规    格：", "", "", "", "单 价：", "成本价：", "", ""};
    for (int i = 0; i < 10; ++i) {
        Label1[size_t(i)] = new QLabel(QString::fromUtf8(captions[i]), this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    Label2 = new QLabel(QStringLiteral("对不同的客户，设置不同的单价"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *product = new QGridLayout;
    product->setColumnStretch(1, 1);
    product->setColumnStretch(3, 1);
    // Each entry is grid row, grid column, caption slot, value slot. For example {1, 2, 6, 8} puts
    // 单 价： in row 1, column 2 and its value label 8 beside it in column 3.
    for (auto [row, col, caption, value] : {std::array{0, 0, 0, 3}, {0, 2, 1, 4}, {1, 0, 2, 5}, {1, 2, 6, 8}, {2, 0, 7, 9}}) {
        product->addWidget(Label1[size_t(caption)], row, col);
        product->addWidget(Label1[size_t(value)], row, col + 1);
    }

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    core::styleList(Grid1);
    // Row 0 is the heading, so only data rows open the editor. The clicked cell is made active
    // first because the edit branch reads its values from the active row.
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (row >= 1 && !isEmpty()) {
            Grid1->setActiveCell(col, row);
            PushButton1_Click(2);
        }
    });

    auto *buttons = new QHBoxLayout;
    for (auto [index, caption] : {std::pair{0, "删除"}, {1, "新增"}, {2, "修改"}}) {
        QPushButton *b = platform::plainButton(this, QStringLiteral("PushButton1_%1").arg(index), QString::fromUtf8(caption));
        // index is a structured binding, which a lambda could not capture by plain name before
        // C++20. The init-capture makes a copy, which also stays valid after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, index = index] { PushButton1_Click(index); });
        PushButton1.insert(index, b);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    for (auto [index, caption] : {std::pair{0, "上一产品"}, {1, "下一产品"}}) {
        QPushButton *b = platform::plainButton(this, QStringLiteral("PushButton2_%1").arg(index), QString::fromUtf8(caption));
        connect(b, &QPushButton::clicked, this, [this, index = index] { PushButton2_Click(index); });
        PushButton2.insert(index, b);
        buttons->addWidget(b);
    }

    auto *v = new QVBoxLayout(this);
    v->addLayout(product);
    v->addWidget(Label2);
    v->addWidget(Grid1, 1);
    v->addLayout(buttons);
    resize(640, 460);
}

// Reloads whenever the window becomes active again, for instance after a modal dialog on top of it
// has closed. The base class handles the event first; losing activation triggers nothing.
void DanJiaSheZhi::changeEvent(QEvent *e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        load_kdj();
}

void DanJiaSheZhi::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    load_kdj();
}

// Queries the prices for the product number in Label1[3] and rebuilds the grid. The inner join
// supplies the customer name, so a price whose customer code has no match in DT_客户档案 is not
// listed.
void DanJiaSheZhi::load_kdj() {
    std::shared_ptr<const platform::RecordSet> rs;
    try {
        rs = std::make_shared<const platform::RecordSet>(MainModule::db().query(
            QStringLiteral("select DT_客户单价.产品编号, DT_客户单价.客户编码, DT_客户档案.客户名称, DT_客户单价.单价, "
                           "DT_客户单价.备注 from DT_客户单价 inner join DT_客户档案 "
                           "on DT_客户单价.客户编码 = DT_客户档案.客户编码 where DT_客户单价.产品编号 = ?"),
            {MainModule::trimBlanks(Label1[3]->text())}));
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("load_kdj"), core::describe(e));
        return;
    }
    // Reached only after a successful query, so an error leaves both m_rs and the grid on their
    // previous rows. The member takes its share before the pointer is moved into the grid below,
    // and both then refer to the same record set.
    m_rs = rs;
    Grid1->hide();
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
    Grid1->setDataSource(std::move(rs));
    Grid1->setMaxRows(Grid1->dataRowCnt());
    // Product number and customer code are hidden, not dropped from the select: currentText still
    // reads them by field name as the key for deleting and editing.
    Grid1->setColHidden(1, true);
    Grid1->setColHidden(2, true);
    Grid1->setColWidth(3, 20);
    Grid1->setColWidth(4, 10);
    Grid1->show();
}

bool DanJiaSheZhi::isEmpty() const { return !m_rs || m_rs->empty(); }

// Reads a field of the active row, falling back to row 1 when the active row is the heading or
// past the data. With 3 records, active row 0 or 4 gives row 1, and row 2 stays 2. Without records
// the result is an empty string.
QString DanJiaSheZhi::currentText(const QString &field) const {
    if (isEmpty())
        return {};
    const int row = Grid1->activeRow();
    return Grid1->fieldText(row >= 1 && row <= m_rs->size() ? row : 1, field);
}

bool DanJiaSheZhi::del() {
    try {
        MainModule::db().exec(QStringLiteral("delete from DT_客户单价 where 产品编号 = ? and 客户编码 = ?"),
                              {currentText(QStringLiteral("产品编号")), currentText(QStringLiteral("客户编码"))});
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("del"), core::describe(e));
        return false;
    }
    return true;
}

// The dialog lives on the stack and gets this window as owner, through which it reloads the grid
// after a save. An edit takes the product number from the selected row; a new price takes it from
// the label, since the grid may have no rows.
void DanJiaSheZhi::openDialog(bool edit) {
    DanJiaByKeHuAdd d(this);
    d.setMode(edit);
    if (edit) {
        d.text1[0]->setText(currentText(QStringLiteral("客户名称")));
        d.text1[1]->setText(currentText(QStringLiteral("单价")));
        d.text1_2->setPlainText(currentText(QStringLiteral("备注")));
        d.text1[3]->setText(currentText(QStringLiteral("客户编码")));
        d.Text2->setText(currentText(QStringLiteral("产品编号")));
    } else {
        d.Text2->setText(MainModule::trimBlanks(Label1[3]->text()));
    }
    platform::showModal(&d);
}

void DanJiaSheZhi::PushButton1_Click(int index) {
    switch (index) {
    case 0:
        if (isEmpty())
            return;
        if (platform::msgbox(QStringLiteral("确定要删除吗？"), MsgIcon::Question, MsgButtons::YesNo,
                             QStringLiteral("询问")) != MsgResult::Yes)
            return;
        // del has already shown its error, so a failed delete skips both the success message and
        // the reload.
        if (!del())
            return;
        platform::msgbox(QStringLiteral("删除成功！"));
        load_kdj();
        return;
    case 1:
        openDialog(false);
        return;
    case 2:
        if (!isEmpty())
            openDialog(true);
        return;
    default:
        return;
    }
}

// Index 0 steps back and 1 steps forward in the product list. On row 1, stepping back gives 0 and
// is ignored; on row 5 of 5, stepping forward gives 6 and is ignored too, so there is no
// wrap-around.
void DanJiaSheZhi::PushButton2_Click(int index) {
    if (!m_list || m_list->isEmpty())
        return;
    const int row = m_list->currentRow() + (index == 0 ? -1 : 1);
    if (row < 1 || row > m_list->rowCount())
        return;
    // The list's active row must move before the labels are filled, because currentText on the
    // list reads its current row. qMax keeps the column at 1 or higher.
    m_list->Grid1->setActiveCell(qMax(1, m_list->Grid1->activeCol()), row);
    for (auto [label, field] : {std::pair{3, "产品编号"}, {4, "产品名称"}, {5, "规格"}, {8, "单价"}, {9, "成本价"}})
        Label1[size_t(label)]->setText(m_list->currentText(QString::fromUtf8(field)));
    load_kdj();
}

// ---------------------------------------------------------------- dialog

DanJiaByKeHuAdd::DanJiaByKeHuAdd(DanJiaSheZhi *owner, QWidget *parent) : QDialog(parent), m_owner(owner) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("新客户单价"));
    // Slot 2 of text1 is skipped because the remark needs several lines and has its own box,
    // text1_2.
    for (int i : {0, 1, 3}) {
        text1[size_t(i)] = new QLineEdit(this);
        text1[size_t(i)]->setObjectName(QStringLiteral("text1_%1").arg(i));
    }
    // The customer comes from the customer list, so name and code stay a
    // pair; the boxes look as read-only as they are.
    for (int i : {0, 3}) {
        text1[size_t(i)]->setReadOnly(true);
        QPalette look = text1[size_t(i)]->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        text1[size_t(i)]->setPalette(look);
    }
    text1_2 = new QPlainTextEdit(this);
    text1_2->setObjectName(QStringLiteral("text1_2"));
    text1_2->setFixedHeight(70);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    // The product number is set by the opening window and forms half of the key, so it cannot be
    // typed over here.
    Text2->setEnabled(false);

    for (auto [index, caption] : {std::pair{4, "选择"}, {0, "保存增加"}, {1, "保存修改"}, {2, "取消"}}) {
        QPushButton *b = platform::plainButton(this, QStringLiteral("PushButton1_%1").arg(index), QString::fromUtf8(caption));
        connect(b, &QPushButton::clicked, this, [this, index = index] { PushButton1_Click(index); });
        PushButton1.insert(index, b);
    }

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("产品编号"), this), 0, 0);
    form->addWidget(Text2, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("客户名称"), this), 1, 0);
    form->addWidget(text1[0], 1, 1);
    form->addWidget(PushButton1[4], 1, 2);
    form->addWidget(new QLabel(QStringLiteral("客户编码"), this), 2, 0);
    form->addWidget(text1[3], 2, 1);
    form->addWidget(new QLabel(QStringLiteral("单    价"), this), 3, 0);
    form->addWidget(text1[1], 3, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注"), this), 4, 0);
    form->addWidget(text1_2, 4, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int index : {0, 1, 2})
        buttons->addWidget(PushButton1[index]);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(380, sizeHint().height());
    // Add mode is the default; an opener that edits calls setMode(true) afterwards. This has to
    // come after the buttons are created, since setMode looks them up in PushButton1.
    setMode(false);
}

void DanJiaByKeHuAdd::setMode(bool edit) {
    PushButton1[0]->setVisible(!edit);
    PushButton1[1]->setVisible(edit);
}

namespace {
// Used for the checks as well as for the stored values, so what was validated is exactly what gets
// written.
QString trimmed(const QLineEdit *e) { return MainModule::trimBlanks(e->text()); }
} // namespace

// Stops at the first failing check with a message and the focus in the box concerned. The customer
// code is tested, not the name; the name only decides which message fits.
bool DanJiaByKeHuAdd::check_entries() {
    const auto refuse = [this](QLineEdit *box, const QString &text) {
        platform::msgbox(text, MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        box->setFocus();
        return false;
    };
    // A price row is found by its customer code: a row without one belongs to no customer.
    if (trimmed(text1[3]).isEmpty())
        return refuse(text1[0], trimmed(text1[0]).isEmpty()
                                    ? QStringLiteral("请先选择客户。")
                                    : QStringLiteral("该客户没有客户编码，不能设置单价。请先在客户资料中填写客户编码。"));
    // Only a price the delivery note reads as the same number.
    if (!MainModule::isPlainNumber(trimmed(text1[1])))
        return refuse(text1[1], QStringLiteral("单价必须是数字，请重新输入。"));
    return true;
}

// Guards the rule of one price per customer and product, and runs only before an insert: in an
// edit the existing row itself would be counted. A failed query also returns false, so nothing is
// inserted when the check could not be made.
bool DanJiaByKeHuAdd::input_check() {
    try {
        const QVariant n = MainModule::db().scalar(
            QStringLiteral("select count(*) from DT_客户单价 where 客户编码 = ? and 产品编号 = ?"), {trimmed(text1[3]), trimmed(Text2)});
        if (n.toInt() == 0)
            return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("input_check"), core::describe(e));
        return false;
    }
    platform::msgbox(QStringLiteral("对于此产品，该客户的单价已经设置，不能重复设置。"), MsgIcon::Exclamation, MsgButtons::Ok,
                     QStringLiteral("提示"));
    return false;
}

bool DanJiaByKeHuAdd::insert_kdj() {
    try {
        MainModule::db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价, 备注) values (?, ?, ?, ?)"),
                              {trimmed(Text2), trimmed(text1[3]), trimmed(text1[1]),
                               MainModule::trimBlanks(text1_2->toPlainText())});
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("insert_kdj"), core::describe(e));
        return false;
    }
    return true;
}

// Product number and customer code only select the row; price and remark are the only columns
// changed.
bool DanJiaByKeHuAdd::up_kdj() {
    try {
        const int changed = MainModule::db().exec(
            QStringLiteral("update DT_客户单价 set 单价 = ?, 备注 = ? where 产品编号 = ? and 客户编码 = ?"),
            {trimmed(text1[1]), MainModule::trimBlanks(text1_2->toPlainText()), trimmed(Text2), trimmed(text1[3])});
        if (changed == 0) {
            // A customer picked who has no price for this product: nothing was saved.
            core::showError(kName, QStringLiteral("up_kdj"), QStringLiteral("该客户还没有此产品的单价，没有修改任何单价。"));
            return false;
        }
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("up_kdj"), core::describe(e));
        return false;
    }
    return true;
}

void DanJiaByKeHuAdd::PushButton1_Click(int index) {
    switch (index) {
    case 0:
    case 1: {
        // The && chain fixes the order: entries first, then the duplicate check, then the write.
        // Each step reports its own failure, so a false result just leaves the dialog open with
        // the input intact.
        const bool saved = check_entries() && (index == 0 ? input_check() && insert_kdj() : up_kdj());
        if (!saved)
            return;
        platform::msgbox(QStringLiteral("操作成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
        if (m_owner)
            m_owner->load_kdj();
        accept();
        return;
    }
    case 2:
        reject();
        return;
    case 4: {
        // The customer list is a local object that ends with this case, so choosing a customer has
        // to be finished when jk1 returns.
        KeHu list;
        list.jk1(this, DanJiaByKeHuAdd::kName);
        return;
    }
    default:
        return;
    }
}
