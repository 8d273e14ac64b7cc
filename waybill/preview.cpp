/*
 * Shows a finished report in a modal window and prints it from there. jk is the entry: it builds
 * the window, setUp hands the report to the viewer and keeps the settings section, and the window
 * then runs modally. The print button first asks PublicPrinterSet for the options, which are
 * stored in the report itself, and then prints that report.
 */
#include "waybill/preview.h"

#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/seams.h"
#include "waybill/printoptions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PublicPrinter_view::PublicPrinter_view(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PublicPrinter_view"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const QString captions[2] = {QStringLiteral("立即打印"), QStringLiteral("修改模板")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("Command_%1").arg(i));
        // The index is captured by value, because the click comes after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        bar->addWidget(b);
        Command << b;
    }
    bar->addStretch();
    outer->addLayout(bar);
    // The viewer fills the rest of the window and follows its size.
    GRPrintViewer1 = new platform::report::PrintViewer(this);
    GRPrintViewer1->setObjectName(QStringLiteral("GRPrintViewer1"));
    outer->addWidget(GRPrintViewer1, 1);
    resize(960, 640);
}

void PublicPrinter_view::jk(QWidget *aa, platform::report::Report *rpt, const QString &strGeShi) {
    PublicPrinter_view w(aa);
    w.setUp(rpt, strGeShi);
    platform::showModal(&w);
}

void PublicPrinter_view::setUp(platform::report::Report *rpt, const QString &strGeShi) {
    // The viewer's own print button would print past the print options.
    GRPrintViewer1->printButton()->hide();
    GRPrintViewer1->setReport(rpt);
    GRPrintViewer1->start();
    m_strGeShi = strGeShi;
    Command[1]->setEnabled(false);
}

void PublicPrinter_view::Command_Click(int index) {
    if (index != 0)
        return;
    // Taken from the viewer, so the report printed is the one on display.
    platform::report::Report *rpt = GRPrintViewer1->report();
    if (!rpt)
        return;
    bool daYin = false;
    // daYin comes back true only after the options were confirmed; on a cancel the && below skips
    // print(), so no error message appears.
    PublicPrinterSet::jk(this, rpt, daYin, m_strGeShi);
    if (daYin && !rpt->print())
        platform::msgbox(QStringLiteral("打印出错：") + rpt->lastError(), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
}
