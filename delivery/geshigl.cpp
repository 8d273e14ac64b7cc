/*
 * Manages the print formats stored in DT_打印格式 and fetches new ones from the web. GeShiGL lists,
 * imports, deletes and exports formats, and stores the ticked default only when its window closes.
 * XiaZaiGeShi fills its grid from a list page, downloads the current row through XiaZaiUP and
 * hands the file to the library window's load_new_gs, which also refreshes that window's list.
 * m_filling keeps the program's own grid changes from being taken for ticks by the user; m_started
 * and m_fetching keep window activation from starting unwanted list requests.
 */
#include "delivery/geshigl.h"

#include "platform/filecopy.h"
#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/geshi.h"
#include "core/listpage.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/xiazaiup.h"
#include "platform/codepage.h"
#include "platform/db.h"
#include "platform/http.h"
#include "platform/safepath.h"
#include "platform/seams.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace delivery {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

QTableWidget *grid(QWidget *parent, const QStringList &captions) {
    auto *g = new QTableWidget(0, int(captions.size()), parent);
    g->setHorizontalHeaderLabels(captions);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops text editing only. A checkable cell can still be ticked, which is how the default
    // format is chosen.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// A default format's row in red bold type, the others in black regular type.
void paintRow(QTableWidget *g, int row, bool isDefault) {
    for (int c = 0; c < g->columnCount(); ++c) {
        // Every cell of the row must already hold an item, so loadList sets all three columns
        // before it paints.
        QFont f = g->item(row, c)->font();
        f.setBold(isDefault);
        g->item(row, c)->setFont(f);
        g->item(row, c)->setForeground(isDefault ? QColor(Qt::red) : QColor(Qt::black));
    }
}

QString cell(const QTableWidget *g, int row, int col) {
    const QTableWidgetItem *item = g->item(row, col);
    // A cell without an item reads as empty text, which toLongLong turns into 0.
    return item ? item->text() : QString();
}

} // namespace

// ---------------------------------------------------------------- GeShiGL

GeShiGL::GeShiGL(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GeShiGL"));
    setWindowTitle(QStringLiteral("打印格式管理"));
    MS1 = grid(this, {QStringLiteral("编号"), QStringLiteral("格式名称"), QStringLiteral("默认")});
    MS1->setColumnWidth(0, 60);
    MS1->setColumnWidth(1, 260);
    MS1->horizontalHeader()->setStretchLastSection(true);
    txtFilePath = new QLineEdit(this);
    txtFilePath->setReadOnly(true);
    // The order fixes the index each button passes to Command_Click: 0 opens a local file, 1
    // deletes, 2 saves to a file and 3 opens the download list.
    for (const char *caption : {"打开本地格式", "删除", "保存为文档", "下载最新格式"})
        Command << new QPushButton(QString::fromUtf8(caption), this);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("目前已有的格式列表"), this));
    head->addStretch();
    auto *note = new QLabel(QStringLiteral("红色为当前默认格式。"), this);
    note->setStyleSheet(QStringLiteral("color: red"));
    head->addWidget(note);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : Command)
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(MS1);
    v->addWidget(txtFilePath);
    v->addLayout(buttons);
    resize(520, 420);

    for (int i = 0; i < int(Command.size()); ++i)
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    // Connected before the first fill, so only m_filling keeps the changes made by loadList from
    // being handled as ticks.
    connect(MS1, &QTableWidget::cellChanged, this, &GeShiGL::onTick);
    loadList();
}

// Rebuilds the whole grid from the database, highest 编号 first. The old rows are removed before the
// query, so the grid stays empty when the query fails.
void GeShiGL::loadList() {
    m_filling = true;
    MS1->setRowCount(0);
    try {
        const platform::RecordSet rs =
            MainModule::db().query(QStringLiteral("select 编号, 格式名称, 默认 from DT_打印格式 order by 编号 desc"));
        MS1->setRowCount(rs.size());
        for (int r = 0; r < rs.size(); ++r) {
            // Only a stored text of exactly "1" counts as default; a null or any other value
            // leaves the row unticked and black.
            const bool isDefault = rs.text(r, QStringLiteral("默认")) == QStringLiteral("1");
            auto *tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            tick->setCheckState(isDefault ? Qt::Checked : Qt::Unchecked);
            tick->setTextAlignment(Qt::AlignCenter);
            MS1->setItem(r, 0, new QTableWidgetItem(rs.text(r, QStringLiteral("编号"))));
            MS1->setItem(r, 1, new QTableWidgetItem(rs.text(r, QStringLiteral("格式名称"))));
            MS1->setItem(r, 2, tick);
            paintRow(MS1, r, isDefault);
        }
    } catch (const platform::DbError &e) {
        core::showError(objectName(), QStringLiteral("Form_Load"), e.description());
    }
    // Deleting and saving work on the current row, so the first one is selected as soon as there
    // is one.
    if (MS1->rowCount() > 0)
        MS1->setCurrentCell(0, 1);
    m_filling = false;
}

void GeShiGL::onTick(int row, int col) {
    // cellChanged also fires for changes of font, colour and text, so only a box in column 2 that
    // is now ticked goes on. Unticking returns here, which makes it possible to have no default at
    // all.
    if (m_filling || col != 2 || MS1->item(row, 2)->checkState() != Qt::Checked)
        return;
    // One default at most: the other rows lose their tick and their colour.
    m_filling = true;
    for (int r = 0; r < MS1->rowCount(); ++r) {
        if (r == row)
            continue;
        // Clearing a tick and repainting fire cellChanged again; m_filling makes those nested
        // calls return at once.
        MS1->item(r, 2)->setCheckState(Qt::Unchecked);
        paintRow(MS1, r, false);
    }
    m_filling = false;
}

// Collects what done stores as the default. An empty list is a normal result and means that no
// format is ticked.
QList<qint64> GeShiGL::ticked() const {
    QList<qint64> ids;
    for (int r = 0; r < MS1->rowCount(); ++r)
        if (MS1->item(r, 2)->checkState() == Qt::Checked)
            ids << cell(MS1, r, 0).toLongLong();
    return ids;
}

qint64 GeShiGL::currentId() const {
    const int row = MS1->currentRow();
    // 0 stands for "no current row".
    return row < 0 ? 0 : cell(MS1, row, 0).toLongLong();
}

bool GeShiGL::load_new_gs(const QString &path) {
    txtFilePath->setText(path);
    const bool ok = core::geshi::load_new_gs(path);
    // The list is read again whatever the outcome, while ok only decides which message the caller
    // shows. XiaZaiGeShi imports through this method as well, so a downloaded format appears here
    // without further steps.
    loadList();
    return ok;
}

void GeShiGL::Command_Click(int index) {
    switch (index) {
    case 0: {
        // Cleared before the file dialog opens, so a cancelled choice leaves no earlier path on
        // show.
        txtFilePath->clear();
        const QString path = platform::openFileName(QString(), QString(), QStringLiteral("全部格式文件 (*)"));
        if (path.isEmpty())
            return;
        txtFilePath->setText(path);
        if (load_new_gs(path.trimmed()))
            platform::msgbox(QStringLiteral("加载成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
        return;
    }
    case 1: {
        // The row test comes first, so the question is not asked when nothing is selected.
        if (MS1->currentRow() < 0 ||
            platform::msgbox(QStringLiteral("删除后不能恢复！\r\n\r\n确定要删除吗？"), MsgIcon::Exclamation,
                             MsgButtons::YesNo, QStringLiteral("提示")) != MsgResult::Yes)
            return;
        bool gone = false;
        // Three outcomes are told apart: true when the format was deleted, false with gone set
        // when it no longer existed, and plain false, after which the list is left as it is.
        if (core::geshi::del_GeShi(currentId(), &gone)) {
            loadList();
            platform::msgbox(QStringLiteral("操作成功！"), MsgIcon::Information, MsgButtons::Ok, QStringLiteral("提示"));
        } else if (gone) {
            // Deleted by another program: said so, and the list shows it gone.
            core::showGone();
            loadList();
        }
        return;
    }
    case 2:
        save_GeShiFile();
        return;
    case 3: {
        // The library window is passed twice, as the one that imports the downloaded file and as
        // the parent. The dialog lives on the stack and ends with this block.
        XiaZaiGeShi w(this, this);
        platform::showModal(&w);
        return;
    }
    default:
        return;
    }
}

// Exports the current format by way of a scratch file: name and content are read from the database
// first, and the user's target is touched only after both succeeded. The scratch folder is deleted
// when the method returns, so the copy has to be finished before that.
void GeShiGL::save_GeShiFile() {
    QString name;
    QTemporaryDir scratch;
    const QString temp = scratch.filePath(QStringLiteral("格式"));
    try {
        const QVariant stored =
            MainModule::db().scalar(QStringLiteral("select 格式名称 from DT_打印格式 where 编号 = ?"), {currentId()});
        // An invalid result is treated as a missing format, which also covers one deleted by
        // another program since the list was read.
        if (!stored.isValid()) {
            platform::msgbox(QStringLiteral("没有找到格式"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("错误"));
            return;
        }
        name = stored.toString();
        QString error;
        // The folder is tested first, so nothing is read when no scratch folder could be made. The
        // message then takes its reason from the folder, because error is still empty.
        if (!scratch.isValid() ||
            !File_inout_DB::readFieldToFile(QStringLiteral("select 文件 from DT_打印格式 where 编号 = ?"),
                                            QStringLiteral("文件"), temp, {currentId()}, &error)) {
            core::showError(objectName(), QStringLiteral("save_GeShiFile"), scratch.isValid() ? error : scratch.errorString());
            return;
        }
    } catch (const platform::DbError &e) {
        core::showError(objectName(), QStringLiteral("save_GeShiFile"), e.description());
        return;
    }
    const QString target = core::geshi::formatFile(name);
    // Without a target path the export ends here and shows no message.
    if (target.isEmpty())
        return;
    // The copy asks before replacing a file; a missing folder is asked for here.
    const QString folder = QFileInfo(target).absolutePath();
    platform::CopyResult result;
    // Answering no is recorded as an aborted copy, so this way and a real copy both end in the
    // same reportCopy call.
    if (!QFileInfo(folder).isDir() &&
        platform::msgbox(QStringLiteral("文件夹“%1”不存在，是否创建？").arg(QDir::toNativeSeparators(folder)),
                         MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes)
        result.outcome = platform::CopyResult::Aborted;
    else
        result = platform::shellCopy(temp, target, this);
    if (platform::reportCopy(result, QStringLiteral("保存失败！")))
        platform::msgbox(QStringLiteral("格式保存成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("操作成功"));
}

void GeShiGL::done(int r) {
    // The default is stored here, before the window may close. When storing fails the base method
    // is not called and the window stays open; Escape and the close box come through here too.
    if (!core::geshi::insert_MoRen(ticked()))
        return;
    QDialog::done(r);
}

// ------------------------------------------------------------ XiaZaiGeShi

XiaZaiGeShi::XiaZaiGeShi(GeShiGL *library, QWidget *parent) : QDialog(parent), m_library(library) {
    setObjectName(QStringLiteral("XiaZaiGeShi"));
    setWindowTitle(QStringLiteral("最新格式列表"));
    MS1 = grid(this, {QStringLiteral("序号"), QStringLiteral("格式名称"), QStringLiteral("下载路径")});
    Label1 = new QLabel(this);
    Command = {new QPushButton(QStringLiteral("确定下载"), this), new QPushButton(QStringLiteral("刷新网络..."), this)};
    Command[0]->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(Command[0]);
    buttons->addWidget(Command[1]);
    auto *v = new QVBoxLayout(this);
    v->addWidget(MS1);
    v->addLayout(buttons);
    resize(460, 380);
    // The result is dropped here, so this button leaves the window open after a download, while a
    // successful double click closes it.
    connect(Command[0], &QPushButton::clicked, this, [this] { downloadfile(); });
    connect(Command[1], &QPushButton::clicked, this, &XiaZaiGeShi::load_WangLuo);
    connect(MS1, &QTableWidget::cellDoubleClicked, this, &XiaZaiGeShi::MS1_DblClick);
}

void XiaZaiGeShi::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    activated();
}

bool XiaZaiGeShi::event(QEvent *e) {
    // Activation is watched besides showEvent, so returning to the window can load the list again,
    // for instance after a failed connection.
    if (e->type() == QEvent::WindowActivate)
        activated();
    return QDialog::event(e);
}

void XiaZaiGeShi::activated() {
    // The list loads on showing and on each activation until a download has begun. m_fetching
    // stops a second event from starting a nested request while the first is still waiting.
    if (!m_started && !m_fetching)
        load_WangLuo();
}

void XiaZaiGeShi::load_WangLuo() {
    m_fetching = true;
    MS1->setRowCount(0);
    MS1->setColumnWidth(0, 60);
    MS1->setColumnWidth(1, 300);
    // The hidden column holds the download address, which downloadfile reads from the current row.
    MS1->setColumnHidden(2, true);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    Label1->setText(QStringLiteral("正在连接网络...."));
    QByteArray body;
    platform::http::get(core::geshi::listAddress(), body, 20000);
    // Success is judged by whether the body reads as a list page with these three columns, not by
    // the result of get. A reply of another form therefore ends in the same red message as a lost
    // connection.
    const core::listpage::Page page =
        core::listpage::read(platform::gbk::decode(platform::gbk::cutBytes(body, 20000)),
                             {QStringLiteral("序号"), QStringLiteral("格式名称"), QStringLiteral("下载路径")});
    // Cleared before the validity test, so that after a failure the next activation can try again.
    m_fetching = false;
    if (!page.valid) {
        Label1->setStyleSheet(QStringLiteral("color: red"));
        Label1->setText(QStringLiteral("网络连接错误，无法获得最新打印格式"));
        return;
    }
    MS1->setRowCount(int(page.rows.size()));
    for (int r = 0; r < int(page.rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            MS1->setItem(r, c, new QTableWidgetItem(page.rows[size_t(r)].value(c)));
    if (MS1->rowCount() > 0)
        MS1->setCurrentCell(0, 1);
    Label1->setText(QStringLiteral("  [双击格式名称，开始下载!]"));
}

// Returns true only when the file was both downloaded and imported, which MS1_DblClick takes as
// its sign to close. The address and the file name are checked before the folder is created or
// anything is requested.
bool XiaZaiGeShi::downloadfile() {
    const int row = MS1->currentRow();
    if (row < 0)
        return false;
    const QString address = cell(MS1, row, 2).trimmed();
    // Only the path part of the address supplies the file name, so a query after "?" never becomes
    // part of it.
    const QString name = core::geshi::formatName(QUrl(address).path());
    const QString folder = MainModule::templateFolder() + QStringLiteral("download");
    // Only a web address, and a file name that stays inside the download folder.
    const QString target = platform::pathInside(folder, name);
    if (!platform::http::allowedAddress(address) || target.isEmpty()) {
        core::showError(objectName(), QStringLiteral("downloadfile"),
                        QStringLiteral("下载地址不可用：%1").arg(address));
        return false;
    }
    if (!MainModule::create_Folder(folder))
        return false;
    // When the progress window closes, this window is activated again, and without the flag that
    // would reload the list and clear the grid. From here on the list loads only through the
    // refresh button.
    m_started = true;
    bool ok = false;
    XiaZaiUP::start_download(this, address, target, ok);
    if (!ok)
        return false;
    // Importing through the library window also refreshes its list; without one the format is
    // imported directly.
    const bool loaded = m_library ? m_library->load_new_gs(target) : core::geshi::load_new_gs(target);
    if (loaded)
        platform::msgbox(QStringLiteral("下载成功! 加载成功!"), MsgIcon::Information, MsgButtons::Ok, QStringLiteral("提示"));
    else
        platform::msgbox(QStringLiteral("下载成功，但加载失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
    return loaded;
}

void XiaZaiGeShi::MS1_DblClick() {
    // After a failure the window stays open, so the user can try again or choose another row.
    if (downloadfile())
        accept();
}

} // namespace delivery
