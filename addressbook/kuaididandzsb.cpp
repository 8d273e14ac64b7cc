/*
 * Splits a pasted shop address into separate boxes and copies the checked result into the waybill
 * window that is this dialog's parent. Recognition normalises the paste box and fills the result
 * boxes, which the user may correct before the fill-back writes them as waybill tags and closes
 * the dialog. Other events can run during a recognition, so one flag turns away further clicks
 * meanwhile, and another records a close, after which no result reaches the boxes. The button and
 * box numbers are positions in the two vectors that the constructor fills.
 */
#include "addressbook/kuaididandzsb.h"

#include "addressbook/dizhishibie.h"
#include "core/sqltext.h"
#include "core/waybillfields.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString KuaiDiDanDZSB::kSample =
    QStringLiteral("林岚，13957112345，0571-8812345，浙江省 杭州市 瓶窑镇 凤都北路188号3幢 ，311115");

namespace {

// The values are the indexes of Text2. Company to Landline match the six caption rows of the
// constructor, and Province, City and District must stay adjacent because the region row is placed
// with Province + i. BoxCount comes last, so it equals the number of boxes created.
enum Box { Company, Name, Street, Postcode, Mobile, Landline, Province, City, District, Mark, BoxCount };

} // namespace

KuaiDiDanDZSB::KuaiDiDanDZSB(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("识别淘宝地址后，自动回填到面单输入框中"));
    resize(560, 560);

    const QStringList captions{QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("识别地址>>>>"),
                               QStringLiteral("示例")};
    // The position in captions becomes the number passed to PushButton_Click, so reordering the
    // captions would change what each button does.
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        PushButton << b;
    }
    for (int i = 0; i < BoxCount; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text2_%1").arg(i));
        Text2 << box;
    }

    auto *top = new QHBoxLayout;
    auto *prompt = new QLabel(QStringLiteral("把收件人信息，复制粘贴到下面的输入框："), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    top->addWidget(prompt);
    top->addStretch();
    top->addWidget(PushButton[3]);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));

    auto *tiShiKuang = new QFrame(this);
    tiShiKuang->setObjectName(QStringLiteral("TiShiKuang"));
    tiShiKuang->setStyleSheet(QStringLiteral("#TiShiKuang { border: 2px solid #e08020; }"));
    auto *tiShi = new QHBoxLayout(tiShiKuang);
    tiShi->setContentsMargins(4, 4, 4, 4);
    tiShi->addWidget(PushButton[2]);

    auto *rows = new QGridLayout;
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    const QStringList rowCaptions{QStringLiteral("公司名称"), QStringLiteral("收货人"), QStringLiteral("地址"),
                                  QStringLiteral("邮编"), QStringLiteral("手机"), QStringLiteral("座机")};
    for (int i = 0; i < rowCaptions.size(); ++i) {
        rows->addWidget(label(rowCaptions[i]), i, 0);
        rows->addWidget(Text2[i], i, 1, 1, 6);
    }
    rows->addWidget(label(QStringLiteral("省市区")), 6, 0);
    const QStringList regionCaptions{QStringLiteral("省"), QStringLiteral("市"), QStringLiteral("区县")};
    // Each region takes two columns, box then label: 省 uses 1 and 2, 市 3 and 4, 区县 5 and 6. That
    // is why the other boxes span six columns.
    for (int i = 0; i < regionCaptions.size(); ++i) {
        rows->addWidget(Text2[Province + i], 6, 1 + 2 * i);
        rows->addWidget(label(regionCaptions[i]), 6, 2 + 2 * i);
    }
    rows->addWidget(label(QStringLiteral("大头笔")), 7, 0);
    rows->addWidget(Text2[Mark], 7, 1, 1, 6);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(PushButton[0]);
    bottom->addWidget(PushButton[1]);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Text1, 1);
    layout->addWidget(tiShiKuang, 0, Qt::AlignLeft);
    layout->addLayout(rows);
    layout->addLayout(bottom);
}

void KuaiDiDanDZSB::PushButton_Click(int index) {
    // Cancel is handled ahead of the busy test, so the window can be closed while a recognition is
    // still running.
    if (index == 1) {
        reject();
        return;
    }
    if (m_busy)
        return;
    switch (index) {
    case 0:
        huitian();
        break;
    case 3:
        Text1->setPlainText(kSample);
        [[fallthrough]];
    case 2:
        shibie();
        break;
    default:
        break;
    }
}

void KuaiDiDanDZSB::shibie() {
    for (QLineEdit *box : Text2)
        box->clear();
    // The box's line breaks count as the CR LF pairs of a pasted text.
    const QString s = recognition::normalise(Text1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    Text1->setPlainText(s);
    m_busy = true;
    const recognition::Recipient r = recognition::recognise(s, recognition::Kind::Single);
    m_busy = false;
    if (m_closed)
        return;
    // Company is not among the recognised values, so its box stays empty after the clear above
    // until the user types into it.
    const std::pair<Box, const QString *> values[] = {
        {Name, &r.name},         {Street, &r.street},     {Postcode, &r.postcode}, {Mobile, &r.mobile},
        {Landline, &r.landline}, {Province, &r.province}, {City, &r.city},         {District, &r.district},
        {Mark, &r.mark},
    };
    for (const auto &[box, value] : values)
        Text2[box]->setText(*value);
}

void KuaiDiDanDZSB::huitian() {
    if (core::WaybillFields *w = core::waybillFieldsOf(parentWidget())) {
        auto value = [this](Box box) { return MainModule::clean_SqlStr_bound(Text2[box]->text()); };
        const QString landlineTag = QStringLiteral("收件人电话"), mobileTag = QStringLiteral("收件人手机");
        // Mobile must precede Landline, because the landline step reads the mobile tag back and
        // appends to it. A mobile tag of 13957112345 and a landline of 0571-8812345 give
        // "13957112345,0571-8812345".
        const std::pair<const char16_t *, Box> rows[] = {
            {u"收件人姓名", Name},         {u"收件人手机", Mobile},   {u"收件人电话", Landline},
            {u"收件人邮编", Postcode},     {u"收件人公司名称", Company}, {u"收件人省份", Province},
            {u"收件人城市", City},         {u"收件人区县", District}, {u"收件人地址", Street},
            // Last: writing the address made the waybill derive its own mark.
            {u"大头笔", Mark},
        };
        for (const auto &[tag, box] : rows) {
            w->writeTag(QString::fromUtf16(tag), value(box));
            if (box != Landline)
                continue;
            // Without a shown landline box the landline goes with the mobile.
            const QString landline = value(Landline);
            if (!landline.isEmpty() && w->tagText(landlineTag) && !w->isTagShown(landlineTag))
                if (const auto mobile = w->tagText(mobileTag))
                    w->writeHiddenTag(mobileTag, *mobile + QLatin1Char(',') + landline);
        }
    }
    // Reached without a waybill as well: nothing is written then, but the dialog still closes as
    // accepted.
    accept();
}

void KuaiDiDanDZSB::done(int result) {
    m_closed = true;
    QDialog::done(result);
}
