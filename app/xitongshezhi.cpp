/*
 * Builds the settings dialog with its two tabs, one for automatic backup and one for the default
 * printer, entirely in the constructor. Controls are created and laid out first, then the backup
 * controls are disabled, the closing buttons connected and the printer box filled. There is no
 * other event handling: the user's choices stay in the controls and go away with the window.
 */
#include "app/xitongshezhi.h"
#include "app/widgets.h"

#include "platform/printerlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using app::named;
// Fixes this window's minimum button size at 80 × 28 pixels, so the calls below need not repeat
// it.
QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    return app::button(parent, name, text, 80, 28);
}
} // namespace

// Passes on the platform's list unchanged; the constructor fills Combo1 through it.
QStringList XiTongSheZhi::printerEntries() { return platform::printerEntries(); }

XiTongSheZhi::XiTongSheZhi(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("XiTongSheZhi"));
    setWindowTitle(QStringLiteral("系统设置"));
    TabControl1 = named(new QTabWidget(this), "TabControl1");

    // Created without a parent: addTab below hands it to the tab widget, which then deletes it
    // together with the group box inside.
    auto *page1 = new QWidget;
    GroupBox1 = named(new QGroupBox(page1), "GroupBox1");
    SSCheck1 = named(new QCheckBox(QStringLiteral("启用自动备份功能"), GroupBox1), "SSCheck1");
    // No part of the program makes the backup this tab describes: it must
    // not look as if it did, so its controls stay disabled under a note.
    Label1 = named(new QLabel(QStringLiteral("自动备份暂不可用，请用“数据备份”备份数据"), GroupBox1), "Label1");
    Label2 = named(new QLabel(QStringLiteral("设置自动备份路径："), GroupBox1), "Label2");
    Text1 = named(new QLineEdit(GroupBox1), "Text1");
    Command1_0 = button(GroupBox1, "Command1_0", QStringLiteral("选择..."));
    Command1_1 = button(GroupBox1, "Command1_1", QStringLiteral("确定"));
    Command1_2 = button(GroupBox1, "Command1_2", QStringLiteral("取消"));
    {
        auto *g = new QGridLayout(GroupBox1);
        g->addWidget(SSCheck1, 0, 0, 1, 3);
        g->addWidget(Label1, 1, 0, 1, 3);
        g->addWidget(Label2, 2, 0);
        g->addWidget(Text1, 2, 1);
        g->addWidget(Command1_0, 2, 2);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(Command1_1);
        row->addWidget(Command1_2);
        g->addLayout(row, 3, 0, 1, 3);
        // The empty row 4 takes the spare height and keeps the rows above it together at the top.
        g->setRowStretch(4, 1);
        auto *v = new QVBoxLayout(page1);
        v->addWidget(GroupBox1);
    }
    TabControl1->addTab(page1, QStringLiteral("自动备份"));

    auto *page2 = new QWidget;
    GroupBox2 = named(new QGroupBox(page2), "GroupBox2");
    Label_0 = named(new QLabel(QStringLiteral("选择一个有效的打印机："), GroupBox2), "Label_0");
    Combo1 = named(new QComboBox(GroupBox2), "Combo1");
    Combo1->setMinimumWidth(280);
    Label_2 = named(new QLabel(QStringLiteral("打印方向："), GroupBox2), "Label_2");
    // Both radio buttons have GroupBox2 as parent, which makes them exclude each other. Neither is
    // checked at the start, so no direction is preselected.
    SSOption_0 = named(new QRadioButton(QStringLiteral("纵向"), GroupBox2), "SSOption_0");
    SSOption_1 = named(new QRadioButton(QStringLiteral("横向"), GroupBox2), "SSOption_1");
    Command_0 = button(GroupBox2, "Command_0", QStringLiteral("设为默认"));
    Command_1 = button(GroupBox2, "Command_1", QStringLiteral("关闭"));
    Label_1 = named(new QLabel(QStringLiteral("设置完毕后，重启本软件后生效！"), GroupBox2), "Label_1");
    {
        auto *g = new QGridLayout(GroupBox2);
        g->addWidget(Label_0, 0, 0);
        g->addWidget(Combo1, 0, 1, 1, 2);
        g->addWidget(Label_2, 1, 0);
        g->addWidget(SSOption_0, 1, 1);
        g->addWidget(SSOption_1, 1, 2);
        g->addWidget(Label_1, 2, 0, 1, 3);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(Command_0);
        row->addWidget(Command_1);
        g->addLayout(row, 3, 0, 1, 3);
        g->setRowStretch(4, 1);
        auto *v = new QVBoxLayout(page2);
        v->addWidget(GroupBox2);
    }
    TabControl1->addTab(page2, QStringLiteral("默认打印机"));

    auto *all = new QVBoxLayout(this);
    all->addWidget(TabControl1);
    resize(520, 280);

    // The casts give the list a single element type; without them the compiler could not deduce
    // one from a check box, a label, a line edit and a button. Label1 is left out so that the note
    // stays readable.
    for (QWidget *w : {static_cast<QWidget *>(SSCheck1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Text1), static_cast<QWidget *>(Command1_0)})
        w->setEnabled(false);
    // These three buttons stand on both tabs and do the same thing: the dialog closes with the
    // Rejected result, and nothing is saved first.
    for (QPushButton *b : {Command1_1, Command1_2, Command_1})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the printer list, the only thing the window fills.
    Text1->clear();
    Combo1->clear();
    Combo1->addItems(printerEntries());
    // Without an installed printer the box stays empty and its index stays -1.
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
}
