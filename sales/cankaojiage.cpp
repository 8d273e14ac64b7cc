/*
 * Offers three prices for one product and customer and types the chosen one into the opener's
 * Text3. The opener fills the str variables before showing the window; showEvent then calls
 * setForm, which looks the prices up and formats them. PushButton_Click passes on the text of the
 * marked price, and done empties the variables so that the next opening starts blank.
 */
#include "sales/cankaojiage.h"

#include "core/danjia.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/pick.h"
#include "core/sqltext.h"
#include "platform/db.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CanKaoJiaGe::CanKaoJiaGe(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("参考价格"));
    const auto named = [](QLabel *l, const QString &name) {
        l->setObjectName(name);
        return l;
    };
    for (int i = 0; i < 4; ++i)
        Label2[size_t(i)] = named(new QLabel(this), QStringLiteral("Label2_%1").arg(i));
    for (int i = 0; i < 3; ++i) {
        SSPanel1[size_t(i)] = named(new QLabel(this), QStringLiteral("SSPanel1_%1").arg(i));
        SSPanel1[size_t(i)]->setFrameShape(QFrame::Panel);
        SSPanel1[size_t(i)]->setFrameShadow(QFrame::Sunken);
        SSPanel1[size_t(i)]->setMinimumWidth(90);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前客户："), this), 0, 0);
    grid->addWidget(Label2[0], 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("当前商品："), this), 1, 0);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(SSPanel1[size_t(i)], 1, 1 + i);
    auto *group = new QButtonGroup(this);
    const char *captions[3] = {"通用售价：", "此客户单价：", "最后一次售价："};
    // Option i belongs to the price in Label2[i + 1], since Label2[0] holds the customer. setForm
    // and getXuanZeJia count the same way.
    for (int i = 0; i < 3; ++i) {
        SSOption[size_t(i)] = new QRadioButton(this);
        SSOption[size_t(i)]->setObjectName(QStringLiteral("SSOption_%1").arg(i));
        group->addButton(SSOption[size_t(i)]);
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), 2 + i, 0);
        grid->addWidget(Label2[size_t(i + 1)], 2 + i, 1);
        grid->addWidget(SSOption[size_t(i)], 2 + i, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("针对当前客户的最后一次售价"), this), 4, 3);

    auto *note = new QLabel(QStringLiteral("说明：本界面参考价格，是根据产品编号和客户名称来提取的。务必注意！"), this);
    note->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto [index, caption] : {std::pair{0, "确定"}, {1, "取消"}}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("PushButton_%1").arg(index));
        b->setAutoDefault(false);
        // A lambda cannot capture a structured binding directly in C++17, so index is copied into
        // a capture of its own.
        connect(b, &QPushButton::clicked, this, [this, index = index] { PushButton_Click(index); });
        PushButton.insert(index, b);
        buttons->addWidget(b);
    }
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(note);
    v->addLayout(buttons);
}

void CanKaoJiaGe::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    setForm();
}

void CanKaoJiaGe::setForm() {
    Label2[0]->setText(strKhmc);
    SSPanel1[0]->setText(strCpmc);
    SSPanel1[1]->setText(strGuige);
    SSPanel1[2]->setText(strDw);
    // The customer's own price is looked up by customer code, the last price by customer name, so
    // both variables must describe the same customer. The array order is that of the options.
    const QString prices[3] = {getTongYongJia(), my_mod::getKeHuDanJia(strKhbm, strCpbh, kName),
                               my_mod::get_ShangCiJia(strKhmc, strCpbh)};
    for (int i = 0; i < 3; ++i)
        Label2[size_t(i + 1)]->setText(MainModule::FormatDanJia(prices[i], my_mod::get_GeShi(QStringLiteral("单价格式"))));
}

// Gives "0" both when the product number is unknown and when the query fails, so a 0 here does not
// prove that the product costs nothing.
QString CanKaoJiaGe::getTongYongJia() const {
    try {
        const auto rs = MainModule::db().query(QStringLiteral("select 单价 from DT_产品档案 where 产品编号 = ? limit 1"), {strCpbh});
        if (!rs.empty())
            return rs.text(0, QStringLiteral("单价"));
    } catch (const std::exception &) {
        // Shown as 0.
    }
    return QStringLiteral("0");
}

// Returns the price as shown, already formatted. With option 1 marked that is the text of
// Label2[2]; with none marked it is empty.
QString CanKaoJiaGe::getXuanZeJia() const {
    for (int i = 0; i < 3; ++i)
        if (SSOption[size_t(i)]->isChecked())
            return Label2[size_t(i + 1)]->text();
    return {};
}

void CanKaoJiaGe::PushButton_Click(int index) {
    if (index == 0) {
        // m_opener is a QPointer and turns null when that window is destroyed; the parent then
        // takes the price.
        core::typeInto(m_opener ? m_opener.data() : parentWidget(), QStringLiteral("Text3"), getXuanZeJia());
        accept();
    } else {
        reject();
    }
}

void CanKaoJiaGe::done(int r) {
    for (QString *v : {&strKhbm, &strKhmc, &strCpbh, &strCpmc, &strGuige, &strDw, &strHH})
        v->clear();
    QDialog::done(r);
}
