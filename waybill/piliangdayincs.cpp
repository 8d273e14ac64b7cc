/*
 * Asks for the size of a batch run and for the reload choice, in one small modal form. jk1 is the
 * way through it: it builds the dialog, lets setUp fill the controls from the caller's values,
 * shows it, and copies the results out only after a confirmed close. The result fields are filled
 * in PushButton1_Click, once check_shuliang has accepted the count, so a dismissed dialog leaves
 * the caller's variables as they were.
 */
#include "waybill/piliangdayincs.h"

#include "core/sqltext.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using platform::MsgButtons;
using platform::MsgIcon;

PiLiangDaYinCS::PiLiangDaYinCS(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("批量打印参数"));
    setFixedSize(360, 230);

    Label3 = new QLabel(QStringLiteral("批量打印-参数设置"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(20, 12, 320, 24);
    Label3->setStyleSheet(QStringLiteral("font-weight: bold;"));

    Label2 = new QLabel(QStringLiteral("每次打印数量："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 52, 100, 24);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed counts stay out of the drop-down list when Enter is pressed.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(120, 52, 120, 24);
    Label4 = new QLabel(QStringLiteral("条"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(246, 52, 30, 24);

    Label1 = new QLabel(QStringLiteral("起始单号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 84, 100, 24);
    FlatEdit1 = new QLineEdit(this);
    FlatEdit1->setObjectName(QStringLiteral("FlatEdit1"));
    FlatEdit1->setGeometry(120, 84, 160, 24);
    FlatEdit1->installEventFilter(this);

    SSCheck1 = new QCheckBox(QStringLiteral("打印完成后，自动转移到已打印。"), this);
    SSCheck1->setObjectName(QStringLiteral("SSCheck1"));
    SSCheck1->setGeometry(20, 116, 320, 24);

    SSPanel1 = new QLabel(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setGeometry(20, 146, 320, 24);
    SSPanel1->setWordWrap(true);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(10, 176, 340, 4);

    PushButton1 = new QPushButton(QStringLiteral("确定"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(250, 188, 90, 30);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &PiLiangDaYinCS::PushButton1_Click);

    // The tip appears as soon as the user works in the count box.
    const auto countTip = [this] {
        showTip(QStringLiteral("每次打印数量,建议设置为较小值，能在打偏后及时调整。"), QStringLiteral("#0000ff"));
    };
    // This signal also fires when code changes the text, as setUp does; the focus test keeps the
    // tip for the user's own typing.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this, countTip] {
        if (ComboBox1->hasFocus())
            countTip();
    });
    // Sent only when the user picks an entry, so no focus test is needed here.
    connect(ComboBox1, &QComboBox::activated, this, countTip);
}

void PiLiangDaYinCS::showTip(const QString &text, const QString &color) {
    SSPanel1->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    SSPanel1->setText(text);
}

// The press is only observed and then passed on, so the box still gets its click.
bool PiLiangDaYinCS::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FlatEdit1 && event->type() == QEvent::MouseButtonPress)
        showTip(QStringLiteral("注意：起始单号可以不填，若填写了，单号默认递增1"), QStringLiteral("#ff0000"));
    return QDialog::eventFilter(watched, event);
}

void PiLiangDaYinCS::setUp(const QString &dayinsl, bool ZhuanYi) {
    m_confirmed = false;
    m_zhuanYi = ZhuanYi;
    m_kaiShiDanHao.clear();
    m_dayinsl.clear();
    Label1->hide();
    FlatEdit1->clear();
    FlatEdit1->hide();
    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("50"), QStringLiteral("100"),
                         QStringLiteral("150"), QStringLiteral("200")});
    // Must follow addItems: filling an empty combo box selects its first entry, so the text would
    // otherwise be "3" instead of the caller's count.
    ComboBox1->setEditText(dayinsl);
    SSCheck1->setChecked(ZhuanYi);
    // Comes last so that a tip raised by the changes above does not remain.
    SSPanel1->clear();
}

int PiLiangDaYinCS::countOf(const QString &text) {
    const QString t = MainModule::clean_SqlStr_bound(text);
    // At most nine digits pass, so the largest value, 999999999, still fits an int and toInt
    // cannot overflow. Signs, decimals and empty text give 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(t).hasMatch())
        return 0;
    const int n = t.toInt();
    // For cleaned text, "0050" gives 50, while "0" and "32768" both give 0.
    return n >= 1 && n <= kMaxCount ? n : 0;
}

bool PiLiangDaYinCS::check_shuliang() {
    if (countOf(ComboBox1->currentText()) == 0) {
        platform::msgbox(QStringLiteral("打印数量，必须为数字"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return false;
    }
    // The cleaned text goes back into the box because PushButton1_Click reads the count from
    // there. It stays text: leading zeros are not removed by countOf, so readers need the number
    // from countOf.
    ComboBox1->setEditText(MainModule::clean_SqlStr_bound(ComboBox1->currentText()));
    return true;
}

void PiLiangDaYinCS::PushButton1_Click() {
    // A refused count leaves the dialog open and the result fields unchanged.
    if (!check_shuliang())
        return;
    m_kaiShiDanHao = FlatEdit1->text();
    m_dayinsl = ComboBox1->currentText();
    m_zhuanYi = SSCheck1->isChecked();
    m_confirmed = true;
    accept();
}

bool PiLiangDaYinCS::jk1(QWidget *aa, QString &KaiShiDanHao, QString &dayinsl, bool &ZhuanYi) {
    PiLiangDaYinCS dialog(aa);
    dialog.setUp(dayinsl, ZhuanYi);
    platform::showModal(&dialog);
    // The references are written only past this point, and before the local dialog is destroyed on
    // return.
    if (!dialog.confirmed())
        return false;
    KaiShiDanHao = dialog.startNumber();
    dayinsl = dialog.countText();
    ZhuanYi = dialog.flag();
    return true;
}
