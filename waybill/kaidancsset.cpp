/*
 * Edits two settings of the waybill window: how the sender boxes of a new waybill start, and which
 * address parts form the routing mark. The constructor builds the controls and ends with
 * Form_Load, so the stored values are in place before jk runs the dialog. PushButton_Click writes
 * them back through mod_ini under the same section and keys. The waybill window's menu handler
 * that opens the dialog is defined here as well.
 */
#include "waybill/kaidancsset.h"

#include "core/mod_ini.h"
#include "platform/seams.h"
#include "waybill/kuaididan.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

namespace {

// KuaiDiDan::senderDefaultIsBlank reads the same section and sender key with its own literals, so
// a change here needs the same change there.
const QString kSection = QStringLiteral("开单参数");
const QString kSender = QStringLiteral("寄件人默认值");
const QString kMark = QStringLiteral("大头笔");

} // namespace

KuaiDiDan_set::KuaiDiDan_set(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KuaiDiDan_set"));
    setWindowTitle(QStringLiteral("默认值设置"));
    setFixedSize(420, 250);

    FrameMoRen = new QGroupBox(QStringLiteral("默认值设置"), this);
    FrameMoRen->setObjectName(QStringLiteral("FrameMoRen"));
    FrameMoRen->setGeometry(12, 8, 396, 84);
    const QString captions[2][2] = {{QStringLiteral("开新单时，自动显示最近一次的寄"), QStringLiteral("件人信息")},
                                    {QStringLiteral("开新单时，全部输入框，都显示空"), QStringLiteral("白")}};
    for (int i = 0; i < 2; ++i) {
        RadioButton[i] = new QRadioButton(captions[i][0], FrameMoRen);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton_%1").arg(i));
        RadioButton[i]->adjustSize();
        RadioButton[i]->move(12, 24 + i * 28);
        RadioLabel[i] = new QLabel(captions[i][1], FrameMoRen);
        RadioLabel[i]->setObjectName(QStringLiteral("RadioLabel_%1").arg(i));
        RadioLabel[i]->adjustSize();
        // The label carries on right where the option's own text ends.
        QStyle *st = RadioButton[i]->style();
        // Indicator, gap and text width add up to the offset: 16, 6 and 180 pixels would put the
        // label 202 to the right of the option's x. The label is then centred on the option's
        // height.
        const int textEnd = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, RadioButton[i]) +
                            st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, RadioButton[i]) +
                            RadioButton[i]->fontMetrics().horizontalAdvance(captions[i][0]);
        RadioLabel[i]->move(RadioButton[i]->x() + textEnd,
                            RadioButton[i]->y() + (RadioButton[i]->height() - RadioLabel[i]->height()) / 2);
    }

    Frame1 = new QGroupBox(QStringLiteral("大头笔设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(12, 100, 396, 64);
    Label1 = new QLabel(QStringLiteral("样式："), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 28, 48, 22);
    const QString parts[] = {QStringLiteral("省份"), QStringLiteral("城市"), QStringLiteral("区县")};
    for (int i = 0; i < 3; ++i) {
        SSCheck1[i] = new QCheckBox(parts[i], Frame1);
        SSCheck1[i]->setObjectName(QStringLiteral("SSCheck1_%1").arg(i));
        SSCheck1[i]->setGeometry(64 + i * 90, 28, 80, 22);
    }

    const QString buttons[] = {QStringLiteral("确定"), QStringLiteral("取消")};
    for (int i = 0; i < 2; ++i) {
        PushButton[i] = new QPushButton(buttons[i], this);
        PushButton[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        PushButton[i]->setGeometry(208 + i * 104, 200, 96, 30);
        // Each lambda keeps its own copy of i, which PushButton_Click takes as 0 for 确定 and 1 for
        // 取消.
        connect(PushButton[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
    }
    Form_Load();
}

void KuaiDiDan_set::Form_Load() {
    QString sender;
    mod_ini::read_KaiDanCS_ini(kSection, kSender, sender);
    // Anything but "空白", an empty value included, selects the last sender.
    RadioButton[sender == QStringLiteral("空白") ? 1 : 0]->setChecked(true);
    QString mark;
    mod_ini::read_KaiDanCS_ini(kSection, kMark, mark);
    // No setting composes the mark of province and city: the dialog shows that,
    // so an unchanged 确定 keeps the mark the waybills get.
    if (mark.isEmpty())
        mark = QStringLiteral("省市");
    const QString letters[] = {QStringLiteral("省"), QStringLiteral("市"), QStringLiteral("区")};
    // "省区" ticks the first and third box. "空白" contains none of the three letters, so it leaves
    // them all unticked.
    for (int i = 0; i < 3; ++i)
        SSCheck1[i]->setChecked(mark.contains(letters[i]));
}

void KuaiDiDan_set::jk(QWidget *aa, const QString &strMoBan) {
    m_strMoBan = strMoBan;
    // The flags are passed along because setParent without them would turn the dialog into a child
    // embedded in aa.
    if (aa)
        setParent(aa, windowFlags() | Qt::Dialog);
    platform::showModal(this);
    m_strMoBan.clear();
}

void KuaiDiDan_set::PushButton_Click(int index) {
    if (index == 0) {
        const bool sender = mod_ini::write_KaiDanCS_ini(
            kSection, kSender, RadioButton[0]->isChecked() ? QStringLiteral("最近一次") : QStringLiteral("空白"));
        QString mark;
        if (SSCheck1[0]->isChecked())
            mark += QStringLiteral("省");
        if (SSCheck1[1]->isChecked())
            mark += QStringLiteral("市");
        if (SSCheck1[2]->isChecked())
            mark += QStringLiteral("区");
        // No ticks are stored as "空白", since an empty value would come back as "省市" in Form_Load.
        // The mark is written even when the sender's write failed; either failure keeps the dialog
        // open for another try.
        if (!mod_ini::write_KaiDanCS_ini(kSection, kMark, mark.isEmpty() ? QStringLiteral("空白") : mark) || !sender) {
            mod_ini::showNotWritten(QStringLiteral("KaiDanCS.ini"));
            return;
        }
        accept();
    } else if (index == 1) {
        reject();
    }
}

// ---------------------------------------------------------------- the window's side

void KuaiDiDan::MoRenZhiSheZhi_Click() {
    // When the waybill window becomes active again after the dialog, its Form_Activate rereads the
    // mark setting, so nothing has to be handed back here.
    KuaiDiDan_set dlg;
    dlg.jk(this, Text2->text());
}
