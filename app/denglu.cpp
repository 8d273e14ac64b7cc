/*
 * Signs an operator in against 用户表 before the main window appears. The constructor builds the form
 * and ends in Form_Load(), which fills the name list; the buttons and the Enter key go through
 * SSCommand1_Click() to signIn() or endProgram(). A wrong password leads to startPause(), after
 * which showPauseLeft() and PauseTimer_Timer() take turns until the pause is over, sharing
 * m_pauseMs, m_pauseEnd and m_pauseTimer. m_signedIn tells closeEvent() whether closing hands over
 * to the main window or ends the program.
 */
#include "app/denglu.h"
#include "app/mainform.h"
#include "app/widgets.h"

#include "core/dates.h"
#include "core/errorbox.h"
#include "core/jindutiao.h"
#include "core/mainmodule.h"
#include "core/password.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "platform/seams.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kWindow = QStringLiteral("DengLu");
}

DengLu::DengLu(QWidget *parent) : QDialog(parent) {
    using app::named;
    setObjectName(kWindow);
    Label4 = app::label(this, "Label4", QStringLiteral("青杉rozezez"));
    QFont title = Label4->font();
    title.setPointSize(16);
    title.setBold(true);
    Label4->setFont(title);
    Label2_2 = app::label(this, "Label2_2", QStringLiteral("操作员"));
    Label2_1 = app::label(this, "Label2_1", QStringLiteral("密码"));
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setMinimumWidth(180);
    // A name can be typed as well as picked.
    Combo1->setEditable(true);
    // Otherwise Enter in the name box would add the typed text to the list, though it need not be
    // an operator.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Text1_2 = named(new platform::FlatEdit(this), "Text1_2");
    Text1_2->setEchoMode(QLineEdit::Password);
    Label3 = app::label(this, "Label3", QStringLiteral("当前版本号："));
    Label1 = app::label(this, "Label1", QString());
    Label5 = app::label(this, "Label5", QString());
    QPalette warn = Label5->palette();
    warn.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label5->setPalette(warn);
    // Room kept for the line, so the window does not jump when it shows.
    Label5->setMinimumHeight(Label5->fontMetrics().height());
    PushButton1_0 = app::button(this, "PushButton1_0", QStringLiteral("登 录"), 80, 28);
    PushButton1_1 = app::button(this, "PushButton1_1", QStringLiteral("退 出"), 80, 28);
    // A QDialog clicks its auto-default button on Enter. With that off for both, Enter in Text1_2
    // acts through keyPressed alone, so one key press makes one attempt.
    PushButton1_0->setAutoDefault(false);
    PushButton1_1->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(Label2_2, 0, 0);
    form->addWidget(Combo1, 0, 1);
    form->addWidget(Label2_1, 1, 0);
    form->addWidget(Text1_2, 1, 1);
    form->addWidget(Label5, 2, 1);
    auto *version = new QHBoxLayout;
    version->addWidget(Label3);
    version->addWidget(Label1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PushButton1_0);
    buttons->addWidget(PushButton1_1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label4, 0, Qt::AlignHCenter);
    v->addLayout(form);
    v->addLayout(version);
    v->addLayout(buttons);

    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setSingleShot(true);
    connect(m_pauseTimer, &QTimer::timeout, this, &DengLu::PauseTimer_Timer);

    connect(Combo1, &QComboBox::currentIndexChanged, Text1_2, [this] { Text1_2->clear(); });
    connect(Text1_2, &platform::FlatEdit::keyPressed, this, [this](int ascii) {
        if (ascii == 13)
            SSCommand1_Click(0);
    });
    connect(PushButton1_0, &QPushButton::clicked, this, [this] { SSCommand1_Click(0); });
    connect(PushButton1_1, &QPushButton::clicked, this, [this] { SSCommand1_Click(3); });
    Form_Load();
}

void DengLu::Form_Load() {
    Label1->setText(QString::fromLatin1(MOLU_VERSION));
    Combo1->clear();
    // A failing query is reported and the window still opens; a name can then be typed.
    try {
        // Table order: the order the operators were added.
        MainModule::db().eachText(QStringLiteral("select YongHuMing from 用户表 order by YongHuID"), {},
                                  [this](const QString &name) { Combo1->addItem(MainModule::trimBlanks(name)); });
    } catch (const std::exception &e) {
        core::showError(kWindow, QStringLiteral("Form_Load"), core::describe(e));
    }
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
    Text1_2->clear();
    setWindowTitle(QStringLiteral("系统登录") + QString(5, QLatin1Char(' ')) + QStringLiteral("技术支持：") +
                   core::settings::supportContact());
}

void DengLu::SSCommand1_Click(int index) {
    if (index == 0)
        signIn();
    else if (index == 3)
        endProgram();
}

// m_pauseEnd means nothing until startPause() has run, so m_pauseMs is tested first. Example: 1500
// ms into a 4000 ms pause, left is 2500 and the answer is true; with the clock set back an hour,
// left is about 3602500, above 4000, and the pause counts as over.
bool DengLu::paused() const {
    if (m_pauseMs == 0)
        return false;
    const qint64 left = core::dates::now().msecsTo(m_pauseEnd);
    // A clock set back does not stretch the pause beyond its length.
    return left > 0 && left <= m_pauseMs;
}

// The lengths run 1000, 2000, 4000, 8000, 16000 and then 30000, as qMin cuts 32000 down. Nothing
// here sets m_pauseMs back, so the doubling goes on whichever operator is picked.
void DengLu::startPause() {
    m_pauseMs = m_pauseMs == 0 ? kFirstPauseMs : qMin(2 * m_pauseMs, kLongestPauseMs);
    m_pauseEnd = core::dates::now().addMSecs(m_pauseMs);
    PushButton1_0->setEnabled(false);
    showPauseLeft();
}

// The seconds left, rounded up, and the timer set for the moment they drop by one.
void DengLu::showPauseLeft() {
    // The end may pass between the caller's check and this line. At least 1 ms keeps the label
    // from saying 0 and the timer from waiting another full second.
    const qint64 left = qMax<qint64>(1, core::dates::now().msecsTo(m_pauseEnd));
    const qint64 seconds = (left + 999) / 1000;
    Label5->setText(QStringLiteral("请等待 %1 秒后再登录").arg(seconds));
    // With 2500 ms left the label says 3 (3499 / 1000) and the timer runs 2500 - 2000 = 500 ms,
    // until 2 is right.
    m_pauseTimer->start(int(left - (seconds - 1) * 1000));
}

void DengLu::PauseTimer_Timer() {
    if (paused()) {
        showPauseLeft();
        return;
    }
    Label5->clear();
    PushButton1_0->setEnabled(true);
}

// The query and the password check fill the local id and name; the shared operator fields are
// written after the try block has ended well. Each failure returns earlier, so MainModule keeps
// its former values.
void DengLu::signIn() {
    // The disabled button does not stop the Enter key, which also arrives here.
    if (paused()) {
        platform::beep();
        return;
    }
    QString id, name;
    try {
        // Of two operators with one name the first added counts.
        const auto rs = MainModule::db().query(
            QStringLiteral("select YongHuID, YongHuMing, MiMa from 用户表 where YongHuMing = ? order by YongHuID limit 1"),
            {MainModule::clean_SqlStr_bound(Combo1->currentText())});
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("用户不存在！"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             QStringLiteral("提示"));
            return;
        }
        if (!core::password::check(MainModule::trimBlanks(Text1_2->text()), rs.text(0, QStringLiteral("MiMa")))) {
            platform::msgbox(QStringLiteral("密码错误"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             QStringLiteral("提示"));
            // Counted from the box's closing, so the wait is felt.
            startPause();
            return;
        }
        id = MainModule::trimBlanks(rs.text(0, QStringLiteral("YongHuID")));
        name = MainModule::trimBlanks(rs.text(0, QStringLiteral("YongHuMing")));
    } catch (const std::exception &e) {
        core::showError(kWindow, QStringLiteral("SSCommand1_Click"), core::describe(e));
        if (platform::msgbox(QStringLiteral("是否继续进行下一步操作？"), platform::MsgIcon::Question,
                             platform::MsgButtons::YesNo, QStringLiteral("错误提示")) == platform::MsgResult::No)
            endProgram();
        return;
    }
    MainModule::CaoZuoYuan_ID = id;
    MainModule::CaoZuoYuan_MC = name;
    // Has to be set before close(), because closeEvent() reads it and would end the program
    // otherwise.
    m_signedIn = true;
    JinDuTiao::showMainWindow(QStringLiteral("澄溪rozezez      当前操作员：[ ") + name + QStringLiteral(" ]"));
    close();
}

// The connection is closed before the program's end is asked for; conn may be null when no
// connection was set.
void DengLu::endProgram() {
    if (MainModule::conn)
        MainModule::conn->close();
    MainForm::endProgram();
}

void DengLu::closeEvent(QCloseEvent *e) {
    // Closing without a sign-in leaves the program nothing to show.
    if (!m_signedIn)
        endProgram();
    // QDialog::closeEvent() is left out on purpose: it calls reject(), which here calls close()
    // again.
    e->accept();
}

void DengLu::reject() {
    // Escape is the close box here.
    close();
}
