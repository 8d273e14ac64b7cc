/*
 * Lets the operator pick the format of the next print and keep the standing choice to print
 * without prices. jk2 is the way in: a default format is written out at once without a window,
 * otherwise the chooser runs modally and its two results are copied to the caller. The chooser and
 * jk2 read one stored parameter, 显示单价, and DaYinSheZhi is what writes it here. A tick made in the
 * chooser travels only in its result and is never stored.
 */
#include "delivery/geshilist.h"

#include "core/errorbox.h"
#include "core/geshi.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace delivery {

using platform::MsgButtons;
using platform::MsgIcon;

namespace {
// The name reads "show the price", but the stored "-1" means hidden. The check boxes are worded
// "do not show", so a tick and "-1" agree. Any other value, or none, leaves prices visible.
const QString kHidePrices = QStringLiteral("显示单价");
bool pricesHidden() { return my_mod::get_DaYinCS(kHidePrices) == QStringLiteral("-1"); }
} // namespace

GeShiList::GeShiList(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GeShiList"));
    setWindowTitle(QStringLiteral("格式选择"));
    MS1 = new QTableWidget(0, 2, this);
    MS1->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("格式名称")});
    MS1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MS1->setSelectionMode(QAbstractItemView::SingleSelection);
    MS1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MS1->verticalHeader()->hide();
    MS1->horizontalHeader()->setStretchLastSection(true);
    MS1->setColumnWidth(0, 60);
    Check1 = new QCheckBox(QStringLiteral("不显示单价"), this);
    Label2 = new QLabel(this);
    Command = {new QPushButton(QStringLiteral("确定"), this), new QPushButton(QStringLiteral("取消"), this)};
    Command2 = new QPushButton(QStringLiteral("更多送货单格式"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Check1);
    buttons->addStretch();
    buttons->addWidget(Command[0]);
    buttons->addWidget(Command[1]);
    auto *more = new QHBoxLayout;
    more->addWidget(new QLabel(QStringLiteral("如果您对上面的格式不满意，我们\n可以免费帮您设计，任意格式！"), this));
    more->addStretch();
    more->addWidget(Command2);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择格式后，双击或点击“确定”"), this));
    top->addStretch();
    top->addWidget(Label2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(MS1);
    v->addLayout(buttons);
    v->addLayout(more);
    resize(420, 360);

    for (int i = 0; i < 2; ++i)
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    connect(MS1, &QTableWidget::cellDoubleClicked, this, [this] { Command_Click(0); });
    connect(Command2, &QPushButton::clicked, this, &GeShiList::openDownload);
    // Runs last because it fills the widgets created above.
    Form_Load();
}

void GeShiList::Form_Load() {
    Check1->setChecked(pricesHidden());
    // Emptied before the query, so a failed one leaves no old rows: the label then counts 0 and 确定
    // finds no row to take.
    MS1->setRowCount(0);
    try {
        const platform::RecordSet rs =
            MainModule::db().query(QStringLiteral("select 编号, 格式名称 from DT_打印格式 order by 编号 desc"));
        // The rows must exist before setItem, which does not add any.
        MS1->setRowCount(int(rs.size()));
        for (int r = 0; r < int(rs.size()); ++r) {
            MS1->setItem(r, 0, new QTableWidgetItem(rs.text(r, QStringLiteral("编号"))));
            MS1->setItem(r, 1, new QTableWidgetItem(rs.text(r, QStringLiteral("格式名称"))));
        }
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("GeShiList"), QStringLiteral("Form_Load"), e.description());
    }
    // The first row is preselected, so 确定 works without a click. The query sorts 编号 descending, so
    // this is the highest number.
    if (MS1->rowCount() > 0)
        MS1->selectRow(0);
    Label2->setText(QStringLiteral("目前共%1种格式").arg(MS1->rowCount()));
}

void GeShiList::Command_Click(int index) {
    if (index == 1) {
        // jk2 takes an empty name as "nothing chosen". Esc and the close box do not pass here, but
        // m_GeShi is then still empty, as it is filled only just before accept().
        m_GeShi.clear();
        reject();
        return;
    }
    const int row = MS1->currentRow();
    if (MS1->rowCount() == 0 || row < 0)
        return;
    // The name goes into a local first, so when the file cannot be written out the results stay
    // untouched and the window stays open for another choice.
    QString name;
    if (!core::geshi::tiquFile(MS1->item(row, 0)->text().toLongLong(), &name))
        return;
    m_GeShi = name;
    m_XSDanJia = Check1->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    accept();
}

void GeShiList::openDownload() {
    // More formats come from the maker's format list; new ones show at once.
    if (QWidget *w = core::windows::create(QStringLiteral("XiaZaiGeShi"))) {
        platform::showModal(w);
        delete w;
        // The reload also selects the first row again and sets Check1 back to the stored setting.
        Form_Load();
    }
}

void GeShiList::jk2(QWidget *a, QString &strGeShi, QString &XSDanJia) {
    // Both are emptied first, so a path that ends early cannot hand the caller values left from an
    // earlier print.
    strGeShi.clear();
    XSDanJia.clear();
    if (const auto def = core::geshi::getMoRen()) {
        QString name;
        if (core::geshi::tiquFile(def->id, &name)) {
            strGeShi = name;
            XSDanJia = pricesHidden() ? QStringLiteral("-1") : QStringLiteral("0");
        }
        // Returns also when the default's file could not be written: the chooser is not offered as
        // a substitute, and the caller sees an empty name.
        return;
    }
    GeShiList w(a);
    w.setWindowModality(Qt::ApplicationModal);
    platform::showModal(&w);
    strGeShi = w.m_GeShi;
    // The flag is handed over only with a format, so after a cancel both strings are empty
    // together.
    XSDanJia = w.m_GeShi.isEmpty() ? QString() : w.m_XSDanJia;
}

DaYinSheZhi::DaYinSheZhi(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DaYinSheZhi"));
    setWindowTitle(QStringLiteral("打印设置"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    Check1 = new QCheckBox(QStringLiteral("打印默认不显示单价"), page);
    form->addRow(Check1);
    // Nothing stores or prints these texts: read-only, so no text is taken
    // that "设置成功" would then lose.
    for (const char *label : {"制单人：", "附  注：", "几联以及颜色说明"}) {
        auto *box = new QLineEdit(page);
        box->setReadOnly(true);
        Text1 << box;
        form->addRow(QString::fromUtf8(label), box);
    }
    tabs->addTab(page, QStringLiteral("显示内容自定义"));
    // Here 取消 is index 0 and 确定 index 1, the reverse of GeShiList::Command. Command1_Click relies
    // on these indexes, while the layout below places 确定 first.
    Command1 = {new QPushButton(QStringLiteral("取消"), this), new QPushButton(QStringLiteral("确定"), this)};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[1]);
    buttons->addWidget(Command1[0]);
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabs);
    v->addLayout(buttons);
    for (int i = 0; i < 2; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    Form_Load();
}

void DaYinSheZhi::Form_Load() {
    for (QLineEdit *t : Text1)
        t->clear();
    // Shows the stored value again, so the tick starts from what the next print would use.
    Check1->setChecked(pricesHidden());
}

void DaYinSheZhi::Command1_Click(int index) {
    // 确定 closes the window once the setting is stored; 取消, like the close
    // box and Esc, closes it storing nothing.
    if (index == 0)
        reject();
    else if (up_qt_cs())
        accept();
}

bool DaYinSheZhi::up_qt_cs() {
    const QString value = Check1->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
    try {
        platform::Database &db = MainModule::db();
        // The update, the check for the row and the insert belong to one transaction, and commit
        // is reached only when none of them threw. The success box comes after it, so it never
        // announces a setting that was not committed.
        platform::Transaction tx(db);
        db.exec(QStringLiteral("update DT_打印参数 set 参数值 = ? where 参数名称 = ?"), {value, kHidePrices});
        // A database that lost the row gets it back, or the setting would
        // report success and change nothing.
        if (!db.scalar(QStringLiteral("select 1 from DT_打印参数 where 参数名称 = ?"), {kHidePrices}).isValid())
            db.exec(QStringLiteral("insert into DT_打印参数 (参数名称, 参数值) values (?, ?)"), {kHidePrices, value});
        tx.commit();
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("DaYinSheZhi"), QStringLiteral("up_DanJuSheZhi"), e.description());
        core::showError(QStringLiteral("DaYinSheZhi"), QStringLiteral("up_qt_cs"), e.description());
        return false;
    }
    platform::msgbox(QStringLiteral("设置成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("信息"));
    return true;
}

} // namespace delivery
