/*
 * Builds two small dialogs in code: a welcome page with usage notes and a link to the help page,
 * and a tip window that hides itself as soon as it has been shown. The welcome page's caption,
 * copy button and link all take the address from app::helpPageAddress, so they agree while the
 * host setting stays the same. Its start button stores the check box in the ini settings before
 * closing.
 */
#include "app/welcome.h"
#include "app/widgets.h"

#include "app/weblink.h"
#include "core/mod_ini.h"
#include "platform/seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
using app::label;
// A sunken horizontal rule, used by both dialogs; the name becomes the object name under which it
// can be found.
QFrame *line(QWidget *parent, const char *name) {
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
} // namespace

Welcome::Welcome(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Welcome"));
    // This frame sits in no layout of the dialog. It is the parent of all the controls, and
    // resizeEvent keeps it as large as the window.
    TabControlPage1 = new QFrame(this);
    TabControlPage1->setObjectName(QStringLiteral("TabControlPage1"));
    TabControlPage1->setAutoFillBackground(true);
    QWidget *p = TabControlPage1;

    Label1 = label(p, "Label1", QStringLiteral("软件说明"));
    QFont head = Label1->font();
    // Relative to the label's own font, so a 9 point font gives a 14 point heading.
    head.setPointSize(head.pointSize() + 5);
    head.setBold(true);
    Label1->setFont(head);
    Label2 = label(p, "Label2", QStringLiteral("①本软件能套打各种快递单（包括电子面单）"));
    Label3 = label(p, "Label3", QStringLiteral("②套打普通面单，使用针式打印机。电子面单，使用热敏打印机"));
    Label4 = label(p, "Label4", QStringLiteral("③[模板下载中心]有最新的上千个模板，下载后即可正常打印。"));
    Label7 = label(p, "Label7", QStringLiteral("④软件提供模板修改工具，用户可以自己随便调整模板。"));
    Label5 = label(p, "Label5", QStringLiteral("视频教程："));
    // app::label turns word wrap on; here it is turned off so the caption stays on one line beside
    // the link.
    Label5->setWordWrap(false);
    // A flat button styled as a link, with the address itself as its caption.
    SSCommand2_3 = new QPushButton(app::helpPageAddress(), p);
    SSCommand2_3->setObjectName(QStringLiteral("SSCommand2_3"));
    SSCommand2_3->setFlat(true);
    SSCommand2_3->setCursor(Qt::PointingHandCursor);
    SSCommand2_3->setStyleSheet(QStringLiteral("color:#0000ff; text-decoration: underline; text-align:left;"));
    // Measured after the caption and style are set, so the layout cannot squeeze the address until
    // it is cut off.
    SSCommand2_3->setMinimumWidth(SSCommand2_3->sizeHint().width());
    Label6 = label(p, "Label6", QStringLiteral("如果视频教程链接打不开，请复制网址，粘贴到浏览器中的地址栏，手动打开。"));
    PushButton2 = new QPushButton(QStringLiteral("复制网址"), p);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    SSCheck1 = new QCheckBox(QStringLiteral("以后不再显示本界面"), p);
    SSCheck1->setObjectName(QStringLiteral("SSCheck1"));
    PushButton1 = new QPushButton(QStringLiteral("开始使用"), p);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    for (QPushButton *b : {PushButton1, PushButton2})
        b->setMinimumSize(qMax(b->sizeHint().width(), 96), 32);
    Line1 = line(p, "Line1");
    Line2 = line(p, "Line2");

    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(24, 18, 24, 18);
    v->addWidget(Label1);
    v->addWidget(Line1);
    // The order follows the numbers in the texts, ① to ④, which is why Label7 comes straight after
    // Label4.
    for (QLabel *l : {Label2, Label3, Label4, Label7})
        v->addWidget(l);
    v->addSpacing(8);
    auto *link = new QHBoxLayout;
    link->addWidget(Label5);
    link->addWidget(SSCommand2_3);
    link->addWidget(PushButton2);
    link->addStretch(1);
    v->addLayout(link);
    v->addWidget(Label6);
    v->addStretch(1);
    v->addWidget(Line2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SSCheck1);
    bottom->addStretch(1);
    bottom->addWidget(PushButton1);
    v->addLayout(bottom);

    connect(PushButton1, &QPushButton::clicked, this, &Welcome::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Welcome::PushButton2_Click);
    connect(SSCommand2_3, &QPushButton::clicked, this, &Welcome::SSCommand2_3_Click);

    setWindowTitle(QStringLiteral("提示说明"));
    resize(560, 360);
}

void Welcome::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // The dialog already has its new size when the event arrives, so width() and height() are the
    // values to fill.
    TabControlPage1->setGeometry(0, 0, width(), height());
}

void Welcome::PushButton1_Click() {
    // Stores the state of the box as it is: ticked, meaning the page is not wanted again, gives 1,
    // and unticked gives 0. The key's wording suggests the opposite, so code reading it must go by
    // the value. Closing the window by its title bar does not pass here and leaves the setting
    // unchanged.
    mod_ini::write_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("显示欢迎界面"),
                                QString::number(SSCheck1->isChecked() ? 1 : 0));
    close();
}

void Welcome::PushButton2_Click() {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(app::helpPageAddress());
    platform::msgbox(QStringLiteral("复制成功!"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                     QStringLiteral("正确提示"));
}

void Welcome::SSCommand2_3_Click() {
    // Handles waiting events first, so the button is redrawn before the browser is started.
    QCoreApplication::processEvents();
    // The result is not used: a refused or failed opening gives no message here, and Label6
    // already tells the user to copy the address instead.
    app::openWebAddress(app::helpPageAddress());
}

KDD_Help::KDD_Help(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KDD_Help"));
    setWindowTitle(QStringLiteral("提示"));
    // Makes a raised frame owned by the dialog; the heading and the question each get one.
    auto panel = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Raised);
        return f;
    };
    SSPanel_0 = panel("SSPanel_0");
    Label_0 = label(SSPanel_0, "Label_0", QStringLiteral("我猜你可能会问"));
    QFont head = Label_0->font();
    head.setBold(true);
    Label_0->setFont(head);
    (new QVBoxLayout(SSPanel_0))->addWidget(Label_0);

    SSPanel_1 = panel("SSPanel_1");
    Label1_0 = label(SSPanel_1, "Label1_0", QStringLiteral("① 打印打偏了，怎么办？"));
    Line_0 = line(SSPanel_1, "Line_0");
    // The sizes are minimums: a caption wider than 96 pixels widens the button.
    SSCommand2_0 = app::button(SSPanel_1, "SSCommand2_0", QStringLiteral("点击见答案"), 96, 26);
    auto *question = new QVBoxLayout(SSPanel_1);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1_0, 1);
    row->addWidget(SSCommand2_0);
    question->addLayout(row);
    question->addWidget(Line_0);

    PushButton_0 = app::button(this, "PushButton_0", QStringLiteral("问题已解决，不再提示"), 96, 30);
    PushButton_1 = app::button(this, "PushButton_1", QStringLiteral("知道了，我再试试"), 96, 30);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PushButton_0);
    buttons->addWidget(PushButton_1);
    auto *all = new QVBoxLayout(this);
    all->addWidget(SSPanel_0);
    // The question panel takes the spare height, so the heading and the buttons keep theirs.
    all->addWidget(SSPanel_1, 1);
    all->addLayout(buttons);
    resize(420, 220);
}

void KDD_Help::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Queued, so the hide runs from the event loop after the show has finished, instead of in the
    // middle of it.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}
