/*
 * Sends the current operator's unsent rows of 消费概表 to the head-office server and records in
 * ZhuangTai how far each one got. A run loads its rows through jiazai, then reconnects, claims,
 * sends and marks them one by one, handling window events in between. m_rs holds the loaded rows,
 * m_current the position of the one being sent, and m_test keeps the repeated test runs going. The
 * settings dialog at the end edits the connection values.
 */
#include "sales/shangchuan.h"

#include "core/errorbox.h"
#include "core/listwindow.h"
#include "core/mainmodule.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/folderlock.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "sales/xiaofei.h"
#include "sales/zongbu.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::named;

// The list is loaded last, since jiazai fills Grid1 and Label2, which must exist by then. Label4
// and pb1 stay hidden until a run shows them.
ShangChuan::ShangChuan(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("上传消费记录数据"));
    resize(900, 560);

    Label1 = named(new QLabel(QStringLiteral("需要上传的数据列表"), this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    Label4 = named(new QLabel(this), "Label4");
    Label4->hide();
    pb1 = named(new QProgressBar(this), "pb1");
    pb1->hide();
    Grid1 = named(new platform::Grid(this), "Grid1");
    core::styleList(Grid1);
    Command1 = named(new QPushButton(QStringLiteral("开始上传↑↑↑↑↑"), this), "Command1");
    Command4 = named(new QPushButton(QStringLiteral("服务器设置"), this), "Command4");

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Command1);
    // The repeated test runs reset every operator's records: a diagnostic
    // tool, offered only when the setting asks for it.
    if (zongbu::diagnostics()) {
        Command2 = named(new QPushButton(QStringLiteral("开始测试"), this), "Command2");
        Command3 = named(new QPushButton(QStringLiteral("停止上传测试"), this), "Command3");
        bottom->addWidget(Command2);
        bottom->addWidget(Command3);
        connect(Command2, &QPushButton::clicked, this, &ShangChuan::Command2_Click);
        connect(Command3, &QPushButton::clicked, this, &ShangChuan::Command3_Click);
    }
    bottom->addStretch();
    bottom->addWidget(Command4);
    // Qt makes push buttons in a dialog auto-default, so Enter could start an upload. The loop
    // comes after the diagnostic buttons so that it reaches them too.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(Grid1, 1);
    outer->addWidget(Label4);
    outer->addWidget(pb1);
    outer->addWidget(Label3);
    outer->addLayout(bottom);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, &ShangChuan::Command4_Click);
    jiazai();
}

ShangChuan::~ShangChuan() = default;

// Loads this operator's rows still at ZhuangTai 0, in rowid order. sendRow looks up the alias
// 录入者编号 by name, so renaming it here would break the sending. When the query fails, m_rs keeps its
// old rows.
void ShangChuan::jiazai() {
    try {
        m_rs = std::make_shared<const platform::RecordSet>(MainModule::db().query(
            QStringLiteral("select ") + xiaofei::kListColumns +
                QStringLiteral(", YongHuID as 录入者编号, ZhuangTai as 状态 from 消费概表 "
                               "where YongHuID = ? and ZhuangTai = 0 order by rowid"),
            {MainModule::CaoZuoYuan_ID}));
        core::showList(Grid1, Label2, m_rs);
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

void ShangChuan::endRun() {
    // Whichever way a run ends, the window can start the next one.
    pb1->hide();
    Label4->hide();
    Command1->setEnabled(true);
    Grid1->setEnabled(true);
}

// Returns false when a run ends early, and Command2_Click stops repeating on that. The button
// stays disabled throughout, because processEvents would otherwise let a second click start a run
// inside this one.
bool ShangChuan::Command1_Click() {
    QPointer<ShangChuan> self(this);
    Command1->setEnabled(false);
    Grid1->setEnabled(false);
    Label3->hide();
    // Held until the run returns; the kernel drops it when a program dies.
    platform::FolderLock run(platform::programFolder(), kUploadLock);
    try {
        if (run.lockExclusive()) {
            // No other run is sending: a claimed row is one a run that ended left.
            MainModule::db().exec(QStringLiteral("update 消费概表 set ZhuangTai = 0 where ZhuangTai = 2"));
        }
        // Asked for in both cases: a run that began alone has to let other programs join, and one
        // that did not must still hold the file, so that nobody gets it exclusively and resets
        // claims in use.
        if (!run.lockShared(10000))
            throw platform::DbError(QStringLiteral("无法锁定上传锁文件 ") + kUploadLock);
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("Command1_Click"), e.description());
        m_test = false;
        endRun();
        return false;
    }
    // Dropped first because jiazai keeps the old rows when its query fails, and a stale list must
    // not be sent.
    m_rs.reset();
    jiazai();
    if (!m_rs || m_rs->empty()) {
        platform::msgbox(QStringLiteral("没有需要上传的数据"), MsgIcon::Exclamation);
        endRun();
        return false;
    }
    Label4->setText(QStringLiteral("正在连接服务器……"));
    Label4->show();
    repaint();
    if (!zongbu::conn_sql()) {
        platform::msgbox(QStringLiteral("远程数据库连接错误"), MsgIcon::Exclamation);
        endRun();
        return false;
    }
    Label4->setText(QStringLiteral("正在上传数据……"));
    repaint();
    const auto rs = m_rs; // the rows of this run, whatever reloads meanwhile
    pb1->setRange(0, rs->size());
    pb1->setValue(0);
    pb1->show();
    for (m_current = 0; m_current < rs->size(); ++m_current) {
        QCoreApplication::processEvents();
        // The events just handled may have destroyed the window, and then no member can be
        // touched.
        if (!self)
            return false;
        // Claimed, sent and marked in three steps, none inside a
        // transaction: another program writes while the server answers. A
        // row another program sent or claimed meanwhile is passed over; a
        // failed send leaves it unsent.
        int sent = 1;
        try {
            // The connection is renewed before the claim, so an unreachable server leaves the row
            // at 0. sent is then still 1, which ends the run below.
            if (reconnect()) {
                platform::Database &db = MainModule::db();
                const QVariant id = rs->value(m_current, QStringLiteral("流水编号"));
                // The test for 0 lets only one program win. If two list row 57, the first update
                // turns 0 into 2 and counts one row; the second matches nothing, counts 0 and goes
                // on to the next row.
                if (db.exec(QStringLiteral("update 消费概表 set ZhuangTai = 2 where id = ? and ZhuangTai = 0"), {id}) == 0) {
                    pb1->setValue(m_current);
                    continue;
                }
                sent = sendRow(*rs, m_current);
                // A result of 1 puts the row back to 0, and any other makes it 1. If a DbError
                // comes between claim and mark, the row stays at 2 until a run that gets the lock
                // alone resets it.
                db.exec(QStringLiteral("update 消费概表 set ZhuangTai = ? where id = ? and ZhuangTai = 2"),
                        {sent == 1 ? 0 : 1, id});
            }
        } catch (const platform::DbError &e) {
            core::showError(kName, QStringLiteral("Command1_Click"), e.description());
            m_test = false;
            endRun();
            return false;
        }
        // One failed row ends the run. The rows sent before it keep their mark, so the next run
        // does not load them again.
        if (sent == 1) {
            platform::msgbox(QStringLiteral("发生错误"), MsgIcon::Exclamation);
            m_test = false;
            endRun();
            return false;
        }
        pb1->setValue(m_current);
    }
    Label3->setText(QStringLiteral("上传成功！成功！"));
    Label3->show();
    jiazai();
    endRun();
    repaint();
    return true;
}

// Leaves ZhuangTai alone, so claiming and marking are up to the caller. Without loaded rows, or
// with m_current past the last one as after a complete run, the result is 1.
int ShangChuan::execProc() {
    if (!reconnect())
        return 1;
    return m_rs ? sendRow(*m_rs, m_current) : 1;
}

// Drops an open connection instead of reusing it, so a link that died since the previous row does
// no harm. A failure is reported here, before false is returned.
bool ShangChuan::reconnect() {
    if (zongbu::isOpen())
        zongbu::close();
    if (!zongbu::conn_sql()) {
        platform::msgbox(QStringLiteral("总部服务器不通，网络不通。无法连接！过几分钟再试试看吧"), MsgIcon::Exclamation,
                         MsgButtons::Ok, QStringLiteral("错误提示"));
        return false;
    }
    return true;
}

int ShangChuan::sendRow(const platform::RecordSet &rs, int row) {
    if (row < 0 || row >= rs.size())
        return 1;
    // insertRecord gets bare values without names, so their order is part of the call and may
    // change only together with it.
    static const char *const fields[] = {"流水编号", "消费项目", "金额",     "消费时间",
                                         "客户编号", "客户姓名", "录入者编号", "录入者"};
    QVariantList values;
    for (const char *f : fields)
        values << rs.value(row, QString::fromUtf8(f));
    return zongbu::insertRecord(values);
}

// Each round puts uploaded rows back to 0 and runs a complete upload. The reset covers all
// operators while the run sends only the current one's rows, so the others' rows stay at 0 until
// their own upload.
void ShangChuan::Command2_Click() {
    if (!Command2)
        return;
    QPointer<ShangChuan> self(this);
    Command2->setEnabled(false);
    m_test = true;
    while (m_test) {
        QCoreApplication::processEvents();
        if (!self)
            return;
        try {
            // Rows another program is sending stay its own.
            MainModule::db().exec(QStringLiteral("update 消费概表 set ZhuangTai = 0 where ZhuangTai = 1"));
        } catch (const platform::DbError &e) {
            core::showError(kName, QStringLiteral("Command2_Click"), e.description());
            m_test = false;
            break;
        }
        // A run that ends early ends the test: repeating it would only
        // repeat its message.
        if (!Command1_Click())
            m_test = false;
    }
}

// Only clears the flag. A run in progress still goes through its remaining rows, and the loop in
// Command2_Click ends after it.
void ShangChuan::Command3_Click() { m_test = false; }

void ShangChuan::Command4_Click() {
    ZongBuSheZhi dialog(this);
    platform::showModal(&dialog);
}

// ---------------------------------------------------------------- settings

ZongBuSheZhi::ZongBuSheZhi(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZongBuSheZhi"));
    setWindowTitle(QStringLiteral("总部服务器设置"));
    const zongbu::Settings s = zongbu::readSettings();
    auto edit = [this](const char *name, const QString &value) {
        auto *e = named(new QLineEdit(value, this), name);
        e->setMinimumWidth(260);
        return e;
    };
    Text_FuWuQi = edit("Text_FuWuQi", s.server);
    Text_FuWuQi->setPlaceholderText(QStringLiteral("地址，或 地址,端口"));
    Text_ShuJuKu = edit("Text_ShuJuKu", s.database);
    Text_YongHu = edit("Text_YongHu", s.user);
    Text_MiMa = edit("Text_MiMa", s.password);
    Text_MiMa->setEchoMode(QLineEdit::Password);
    Text_QuDong = edit("Text_QuDong", s.driver);
    Command_QueDing = named(new QPushButton(QStringLiteral("确定"), this), "Command_QueDing");
    Command_QuXiao = named(new QPushButton(QStringLiteral("取消"), this), "Command_QuXiao");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址"), Text_FuWuQi);
    form->addRow(QStringLiteral("数据库"), Text_ShuJuKu);
    form->addRow(QStringLiteral("用户名"), Text_YongHu);
    form->addRow(QStringLiteral("密码"), Text_MiMa);
    form->addRow(QStringLiteral("ODBC驱动"), Text_QuDong);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command_QueDing);
    buttons->addWidget(Command_QuXiao);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    connect(Command_QueDing, &QPushButton::clicked, this, &ZongBuSheZhi::baoCun);
    connect(Command_QuXiao, &QPushButton::clicked, this, &QDialog::reject);
}

bool ZongBuSheZhi::baoCun() {
    zongbu::Settings s;
    s.server = Text_FuWuQi->text().trimmed();
    s.database = Text_ShuJuKu->text().trimmed();
    s.user = Text_YongHu->text().trimmed();
    // Not trimmed like the other boxes, because blanks can be part of a password.
    s.password = Text_MiMa->text();
    s.driver = Text_QuDong->text().trimmed();
    // An emptied driver box falls back to the default driver instead of storing a blank one.
    if (s.driver.isEmpty())
        s.driver = zongbu::kDefaultDriver;
    if (!zongbu::writeSettings(s)) {
        platform::msgbox(QStringLiteral("设置保存失败：") + zongbu::settingsFile(), MsgIcon::Critical, MsgButtons::Ok,
                         QStringLiteral("提示"));
        return false;
    }
    accept();
    return true;
}
