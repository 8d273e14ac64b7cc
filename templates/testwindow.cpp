/*
 * Offers manual trials of the layout CSV, the delivery note report and the format list page. The
 * two CSV buttons work on the same file, so the dump has to run before there is something current
 * to read back. Preview and print use the report that DaYin prepared and do nothing until it has
 * been called. The list page is fetched on its own and shares no state with the rest.
 */
#include "templates/testwindow.h"

#include "core/decode.h"
#include "core/errorbox.h"
#include "core/geshi.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "templates/layoutcsv.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using platform::named;
using platform::report::Report;

namespace {
const QString kWindow = QStringLiteral("test");
constexpr qint64 kPageBytes = 20000;
} // namespace

test::test(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("打印测试"));
    Command1 = named(new QPushButton(QStringLiteral("从access中获取数据记录，然后保存为csv文件"), this), "Command1");
    Command2 = named(new QPushButton(QStringLiteral("读取txt文件"), this), "Command2");
    connect(Command1, &QPushButton::clicked, this, &test::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &test::Command2_Click);
    // The position is the index Command_Click switches on: 0 previews, 1 prints, 2 fetches the
    // list page. The captions are narrow literals and need the UTF-8 conversion below.
    const char *captions[3] = {"预览", "打印", "显示最新模板"};
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Command[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        buttons->addWidget(Command[i]);
    }
    Text1 = named(new QPlainTextEdit(this), "Text1");
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setValue(0);

    auto *box = new QGridLayout(this);
    box->addWidget(Command1, 0, 0);
    box->addWidget(Command2, 0, 1);
    box->addWidget(ProgressBar1, 1, 0, 1, 2);
    box->addLayout(buttons, 2, 0, 1, 2);
    box->addWidget(Text1, 3, 0, 1, 2);
    resize(640, 420);
}

QString test::csvPath() { return platform::programPath(QStringLiteral("test.csv")); }

void test::Command1_Click() {
    QString error;
    if (!layoutcsv::writeFile(kTemplate, csvPath(), error))
        core::showError(kWindow, QStringLiteral("Command1_Click"), error);
}

// A file that cannot be read ends here before any row is stored. After that, lines fail one at a
// time inside storeLines and the remaining ones still go in.
void test::Command2_Click() {
    QStringList lines;
    QString error;
    if (!layoutcsv::readFile(csvPath(), lines, error)) {
        core::showError(kWindow, QStringLiteral("Command2_Click"), error);
        return;
    }
    layoutcsv::LineLoop loop;
    loop.bar = ProgressBar1;
    // The bar is a fixed part of this window, so the loop must not hide it at the end; it only
    // goes back to 0.
    loop.showBar = false;
    loop.resetBar = true;
    // Each row goes under the template named in its own second field. The file therefore decides
    // which templates change, not kTemplate.
    loop.nameFromLine = true;
    loop.window = kWindow;
    loop.doneMessage = QStringLiteral("布局导入OK");
    layoutcsv::storeLines(lines, loop);
}

// Replaces the report of an earlier call, so only the latest number can be previewed or printed.
// Deleting the old one also drops its connection, and a null pointer on the first call is
// harmless.
void test::DaYin(const QString &number) {
    delete m_report;
    m_report = new Report(this);
    // Connected before the file is loaded, so the handler is in place whenever the report asks for
    // its values. It captures the pointer itself and not the member, which a later call sets to
    // another report.
    connect(m_report, &Report::initialize, m_report, [r = m_report] {
        r->setTitle(QStringLiteral("送货单"));
        r->setParameter(QStringLiteral("公司名称"), QStringLiteral("墨鹭示例商贸有限公司"));
        r->setParameter(QStringLiteral("公司地址"), QStringLiteral("地址：杭州市西湖区文三路100号"));
        r->setParameter(QStringLiteral("公司联系方式"), QStringLiteral("电话：0571-88880000 传真：0571-88880001"));
    });
    m_report->loadFromFile(platform::programPath(QStringLiteral("template/常用格式.grf")));
    // The condition is appended as text, so the statement from getDaYinSQL must not end in a where
    // clause of its own. The number is bound to the question mark and never becomes part of the
    // SQL.
    m_sql = my_mod::getDaYinSQL(-1) + QStringLiteral(" where T_开单_主信息.送货单号 = ?");
    m_report->setQuery(&MainModule::db(), m_sql, {MainModule::clean_SqlStr_bound(number)});
}

void test::Command_Click(int index) {
    switch (index) {
    case 0:
        if (m_report)
            m_report->preview(this);
        break;
    case 1:
        if (m_report)
            m_report->printWithDialog(this);
        break;
    case 2:
        getnewBBH();
        break;
    default:
        break;
    }
}

void test::getnewBBH() {
    m_url = core::geshi::listAddress();
    QByteArray body;
    // The window may be destroyed while the request runs. The pointer is then null, and the method
    // returns before it touches a member.
    QPointer<test> self(this);
    const platform::http::Outcome o = platform::http::get(m_url, body, kPageBytes, core::settings::downloadStallMs());
    if (!self)
        return;
    // A failed request clears the text, so an older page cannot be taken for the answer. A page
    // that arrives without the expected heading stays visible and is reported as an error too.
    Text1->setPlainText(o.ok() ? Mod_ShengJi::AnsiToStr(body) : QString());
    if (!o.ok())
        core::showError(kWindow, QStringLiteral("getnewBBH"), o.reason);
    else if (!Text1->toPlainText().contains(QStringLiteral("格式名称")))
        core::showError(kWindow, QStringLiteral("getnewBBH"), QStringLiteral("页面中没有格式列表"));
}
