/*
 * Copies the program's database file out to a backup and back in again, through three dialogs. A
 * backup runs from the path field through copy_db to backupDatabase, which copies while the shared
 * connection MainModule::conn holds a read transaction. A restore goes the other way and needs a
 * strict order: check the chosen file, hold the program folder alone, close the shared connection,
 * overwrite db.mdb, reconnect, then bring the schema up to date. Failures are reported where they
 * occur and come back as false, so the click handlers add just the success message. The exit
 * dialog chains a backup with the end of the program.
 */
#include "app/beifen.h"
#include "app/widgets.h"

#include "app/copyfile.h"
#include "app/mainform.h"
#include "app/pictures.h"
#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QDir>
#include <QFrame>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// In the format string MM is the month, mm the minutes and hh the 24-hour clock, while the Chinese
// characters pass through unchanged: 14:07:09 ends the name with "14点07分09秒.dat". Colons are
// avoided because Windows forbids them in file names. Two calls within the same second give the
// same name.
QString backupFileName(const QDateTime &when) {
    return QStringLiteral("数据备份_") + when.toString(QStringLiteral("yyyy-MM-dd_hh点mm分ss秒")) +
           QStringLiteral(".dat");
}

// Goes from cheap to costly tests: existence, plain file, opening with the password, the known
// tables, then a scan of the content. The first test that fails decides the text in why. On
// success why is left untouched.
bool checkDatabaseFile(const QString &file, QString *why) {
    // Returns false so that each refusal can be written as one return statement; why may be null
    // when the caller wants no reason.
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QFileInfo fi(file);
    if (!fi.exists())
        return fail(QStringLiteral("找不到文件“%1”。").arg(file));
    if (!fi.isFile())
        return fail(QStringLiteral("“%1”不是文件。").arg(file));
    // A wrong password or a foreign file format may show itself at open or at a later query, so
    // all the database work sits in one try block.
    try {
        platform::Database db;
        db.open(file, core::settings::databasePassword());
        // Tables every database of this program holds since its first version.
        for (const char *t : {"版本号", "KD_快递单模板", "KD_业务_快递_开单"})
            if (!db.hasTable(QString::fromUtf8(t)))
                return fail(QStringLiteral("所选文件不是本软件的数据文件（缺少数据表“%1”）。").arg(QString::fromUtf8(t)));
        // The database library's own words are English: they go to the
        // error log, the user reads the sentence alone.
        const QString check = db.scalar(QStringLiteral("pragma quick_check")).toString();
        // SQLite answers quick_check with the single word "ok" when it finds no damage; other text
        // describes the damage, so it is logged along with the file name.
        if (check != QLatin1String("ok")) {
            Mod_log::write_Log(QStringLiteral("HuiFuDB"), QStringLiteral("checkDatabaseFile"), file + QLatin1Char(' ') + check);
            return fail(QStringLiteral("所选文件已损坏。"));
        }
    } catch (const platform::DbError &e) {
        Mod_log::write_Log(QStringLiteral("HuiFuDB"), QStringLiteral("checkDatabaseFile"),
                           file + QLatin1Char(' ') + e.description());
        return fail(QStringLiteral("所选文件不能用本软件的数据库密码打开，不是本软件的数据文件。"));
    }
    return true;
}

namespace {

using app::label;

QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    return app::button(parent, name, text, 96, 30);
}

// The layout both windows share: picture on the left, texts, path row, buttons.
void layOut(QDialog *w, QLabel *pic, QLabel *l0, QLabel *l1, QLabel *l2, QLineEdit *path, QPushButton *cmd,
            QPushButton *ok, QPushButton *quit) {
    // The picture and texts take the spare height, the path field takes the spare width of its
    // row, and the stretch before the buttons pushes them to the right edge.
    auto *top = new QHBoxLayout;
    top->addWidget(pic, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(l0);
    texts->addWidget(l1);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(l2);
    row->addWidget(path, 1);
    row->addWidget(cmd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    // Constructing the layout with w installs it on the dialog, and the nested layouts then belong
    // to it, so nothing here needs deleting.
    auto *all = new QVBoxLayout(w);
    all->addLayout(top, 1);
    all->addLayout(row);
    all->addLayout(buttons);
    w->resize(560, 260);
}

// Source of each backup and target of the restore, so both directions are bound to agree on one
// file.
QString dbFile() { return platform::programPath(QStringLiteral("db.mdb")); }

// A new backup name of this moment proposed in a save dialog; the chosen
// name, or "" when cancelled.
QString chooseBackupFile(const QString &title) {
    // The proposal is built anew on each call and ignores what the path field holds. filePath
    // merely joins folder and name; it does not create db_back.
    const QString proposal = QDir(platform::programPath(QStringLiteral("db_back"))).filePath(app::backupFileName());
    return platform::saveFileName(title, proposal, QStringLiteral("备份文件(*.dat)"));
}

void showBackupDone() {
    platform::msgbox(QStringLiteral("数据备份成功！\n请妥善保管！"), platform::MsgIcon::Information,
                     platform::MsgButtons::Ok, QStringLiteral("操作成功"));
}

} // namespace

// Copies without a transaction when the shared connection is missing or closed. Otherwise the
// callback opens a read transaction, and it is ended here after the copy whether or not the copy
// succeeded. The return value reflects the copy alone, not the commit.
bool backupDatabase(const QString &target, QWidget *owner) {
    // A byte copy is only consistent while no write is half done.
    platform::Database *db = MainModule::conn && MainModule::conn->isOpen() ? MainModule::conn.get() : nullptr;
    // Refusing here also protects the caller's own transaction: the commit after the copy would
    // otherwise end work that this function did not begin.
    if (db && db->inTransaction())
        return reportCopy({CopyResult::Failed, QStringLiteral("数据库正在写入，请稍后再备份。")},
                          QStringLiteral("备份数据库失败！"));
    // A read transaction for the whole copy: another program's writes wait
    // until the last byte is read, so the copy cannot tear.
    const CopyResult result = shellCopy(dbFile(), target, owner, [db] {
        if (db)
            db->beginRead();
    });
    // Asks the connection instead of assuming that the callback ran, so commit is not called
    // without an open transaction.
    if (db && db->inTransaction()) {
        try {
            db->commit();
        } catch (const platform::DbError &) {
            // Without this a failed commit could leave the shared connection inside the
            // transaction, and the next backup would be refused as "正在写入".
            db->rollback();
        }
    }
    return reportCopy(result, QStringLiteral("备份数据库失败！"));
}
} // namespace app

// Widgets are children of the dialog, so Qt deletes them with it. They must all exist before
// layOut receives their pointers.
BeiFen::BeiFen(QWidget *parent) : QDialog(parent) {
    using namespace app;
    setObjectName(QStringLiteral("BeiFen"));
    setWindowTitle(QStringLiteral("数据备份"));
    Label_0 = label(this, "Label_0",
                    QStringLiteral("数据备份，是将数据生成另外一个文件存放并保存，在当前数据遭受意外损坏时，可以将备份的数据恢复，"
                                   "备份数据可以将您的损失减到最小。"));
    Label_1 = label(this, "Label_1", QStringLiteral("\n建议每日备份数据一次，或者在系统参数设置中设置自动备份。"));
    Label_2 = label(this, "Label_2", QStringLiteral("备份路径："));
    Label_2->setWordWrap(false);
    txtFilePath = new QLineEdit(this);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    Command = button(this, "Command", QStringLiteral("另存为"));
    PushButton_0 = button(this, "PushButton_0", QStringLiteral("开始备份！"));
    PushButton_1 = button(this, "PushButton_1", QStringLiteral("退出"));
    SSPanel = new QLabel(this);
    SSPanel->setObjectName(QStringLiteral("SSPanel"));
    SSPanel->setPixmap(pictures::databasePicture(72, QColor(0x2e, 0x7d, 0x32)));
    layOut(this, SSPanel, Label_0, Label_1, Label_2, txtFilePath, Command, PushButton_0, PushButton_1);

    connect(Command, &QPushButton::clicked, this, &BeiFen::Command_Click);
    connect(PushButton_0, &QPushButton::clicked, this, &BeiFen::PushButton_0_Click);
    connect(PushButton_1, &QPushButton::clicked, this, &QDialog::close);

    // The proposed name carries the time at which the window was built, not the time at which the
    // backup starts; choosing through Command replaces it with a fresh one.
    txtFilePath->setText(QDir(platform::programPath(QStringLiteral("db_back"))).filePath(backupFileName()));
}

bool BeiFen::copy_db() { return app::backupDatabase(txtFilePath->text().trimmed(), this); }

void BeiFen::Command_Click() {
    // An empty answer means the dialog was cancelled, and the path already in the field stays.
    const QString chosen = app::chooseBackupFile(QStringLiteral("另存为"));
    if (!chosen.isEmpty())
        txtFilePath->setText(chosen);
}

void BeiFen::PushButton_0_Click() {
    // Trimmed just as copy_db trims it, so a path of blanks counts as empty and never reaches the
    // copy.
    if (txtFilePath->text().trimmed().isEmpty()) {
        platform::msgbox(QStringLiteral("备份路径，不能为空！"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("系统信息"));
        txtFilePath->setFocus();
        return;
    }
    // No else branch is needed: backupDatabase has already told the user why a copy failed.
    if (copy_db())
        app::showBackupDone();
}

HuiFuDB::HuiFuDB(QWidget *parent) : QDialog(parent) {
    using namespace app;
    setObjectName(QStringLiteral("HuiFuDB"));
    setWindowTitle(QStringLiteral("恢复数据"));
    Label_0 = label(this, "Label_0",
                    QStringLiteral("恢复数据，在当前数据遭受意外损坏时，可以将备份的数据恢复，备份数据可以将您的损失减到最小。"));
    Label_1 = label(this, "Label_1",
                    QStringLiteral("\n注意：数据恢复操作，会将当前软件中所有的数据恢复到备份时的状态！请慎重操作！"));
    Label_2 = label(this, "Label_2", QStringLiteral("恢复文件："));
    Label_2->setWordWrap(false);
    txtFilePath = new QLineEdit(this);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    Command = button(this, "Command", QStringLiteral("选择..."));
    PushButton_0 = button(this, "PushButton_0", QStringLiteral("开始恢复！"));
    PushButton_1 = button(this, "PushButton_1", QStringLiteral("退出"));
    SSPanel = new QLabel(this);
    SSPanel->setObjectName(QStringLiteral("SSPanel"));
    SSPanel->setPixmap(pictures::databasePicture(72, QColor(0xc6, 0x28, 0x28)));
    layOut(this, SSPanel, Label_0, Label_1, Label_2, txtFilePath, Command, PushButton_0, PushButton_1);

    connect(Command, &QPushButton::clicked, this, &HuiFuDB::Command_Click);
    connect(PushButton_0, &QPushButton::clicked, this, &HuiFuDB::PushButton_0_Click);
    connect(PushButton_1, &QPushButton::clicked, this, &QDialog::close);

    // No file is proposed here, unlike in the backup window; the user has to name the one that
    // will replace the live data.
    txtFilePath->clear();
}

// Checks the file again although PushButton_0_Click has done so, which covers a change made in
// between and a direct call. No read transaction is involved, since the shared connection must be
// closed by now.
bool HuiFuDB::copy_db() {
    const QString source = txtFilePath->text().trimmed();
    QString why;
    if (!app::checkDatabaseFile(source, &why))
        return app::reportCopy({app::CopyResult::Failed, why}, QStringLiteral("恢复数据失败！"));
    return app::reportCopy(app::shellCopy(source, app::dbFile(), this), QStringLiteral("恢复数据失败！"));
}

void HuiFuDB::Command_Click() {
    const QString chosen =
        platform::openFileName(QStringLiteral("数据恢复"), QString(), QStringLiteral("备份文件(*.dat)"));
    if (!chosen.isEmpty())
        txtFilePath->setText(chosen);
}

// Up to the closing of the connection each refusal returns with the running database untouched.
// After that point the connection has to be opened again whatever the copy did.
void HuiFuDB::PushButton_0_Click() {
    const QString source = txtFilePath->text().trimmed();
    if (source.isEmpty()) {
        platform::msgbox(QStringLiteral("恢复文件，不能为空！"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("系统信息"));
        txtFilePath->setFocus();
        return;
    }
    // A file that cannot stand in for the database is refused before the
    // connection is touched.
    QString why;
    if (!app::checkDatabaseFile(source, &why)) {
        app::reportCopy({app::CopyResult::Failed, why}, QStringLiteral("恢复数据失败！"));
        return;
    }
    // Nobody may hold the file open while it is replaced.
    platform::ExclusiveProgramFolder alone;
    // The lock object lives until this method returns, so the copy, the reconnect and the schema
    // step all happen under it.
    if (!alone.acquired()) {
        app::refuseWhileOthersRun(QStringLiteral("恢复数据"));
        return;
    }
    // An open connection would still be working on the file that is about to be overwritten.
    if (MainModule::conn)
        MainModule::conn->close();
    const bool copied = copy_db();
    // Runs after a failed copy too, because the program needs its connection back to go on
    // working.
    if (!MainModule::conn_access()) {
        if (copied)
            platform::msgbox(QStringLiteral("恢复数据成功！"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                             QStringLiteral("操作成功"));
        platform::msgbox(QStringLiteral("数据库连接失败"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return;
    }
    // A backup from before an upgrade lacks what this build added to the
    // database; brought in while the folder is still held alone, before the
    // restore is called a success.
    const bool upToSchema = MainModule::bringUpToSchema();
    // copy_db has already reported the failure, so the method ends without a further message; the
    // reconnect and the schema step were still carried out.
    if (!copied)
        return;
    if (upToSchema)
        platform::msgbox(QStringLiteral("恢复数据成功！"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                         QStringLiteral("操作成功"));
    else
        platform::msgbox(MainModule::schemaStepFailedText(true), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
}

// The path row belongs to the frame, while the three exit buttons sit on the dialog below it.
TuiChu::TuiChu(QWidget *parent) : QDialog(parent) {
    using namespace app;
    setObjectName(QStringLiteral("TuiChu"));
    setWindowTitle(QStringLiteral("退出选项"));
    Frame = new QFrame(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    Frame->setFrameShape(QFrame::StyledPanel);
    Label_0 = label(Frame, "Label_0", QStringLiteral("推荐您在退出软件前，备份数据，"));
    Label_1 = label(Frame, "Label_1", QStringLiteral("以免意外掉电等事故后，"));
    Label_2 = label(Frame, "Label_2", QStringLiteral("能完全恢复您的数据。"));
    txtFilePath = new QLineEdit(Frame);
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    Command = button(Frame, "Command", QStringLiteral("另存为..."));
    PushButton_0 = button(this, "PushButton_0", QStringLiteral("备份并退出"));
    PushButton_1 = button(this, "PushButton_1", QStringLiteral("直接退出"));
    PushButton_2 = button(this, "PushButton_2", QStringLiteral("取消退出"));

    auto *inside = new QVBoxLayout(Frame);
    inside->addWidget(Label_0);
    inside->addWidget(Label_1);
    inside->addWidget(Label_2);
    auto *row = new QHBoxLayout;
    row->addWidget(txtFilePath, 1);
    row->addWidget(Command);
    inside->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {PushButton_0, PushButton_1, PushButton_2})
        buttons->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Frame, 1);
    all->addLayout(buttons);
    resize(460, 220);

    connect(Command, &QPushButton::clicked, this, &TuiChu::Command_Click);
    // The position in this array is the index that PushButton_Click switches on, so the order must
    // match its cases. The lambda captures i by value; a reference would dangle once the loop
    // ends.
    const QPushButton *row3[] = {PushButton_0, PushButton_1, PushButton_2};
    for (int i = 0; i < 3; ++i)
        connect(row3[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });

    txtFilePath->clear();
}

bool TuiChu::copy_db() { return app::backupDatabase(txtFilePath->text().trimmed(), this); }

void TuiChu::Command_Click() {
    const QString chosen = app::chooseBackupFile(QStringLiteral("备份数据库..."));
    if (!chosen.isEmpty())
        txtFilePath->setText(chosen);
}

// Closes the shared connection first, so the database file is released before the main form ends
// the program. Reached directly by index 1, and by index 0 after a successful backup.
void TuiChu::endProgram() {
    if (MainModule::conn)
        MainModule::conn->close();
    close();
    MainForm::endProgram();
}

// Index 0 asks for a target, copies, confirms and then ends the program; the || skips the copy
// when the path is empty. Index 2 closes this dialog and leaves the connection open. Other values
// do nothing.
void TuiChu::PushButton_Click(int index) {
    switch (index) {
    case 0:
        Command_Click();
        // An empty path or a failed copy keeps the window (and the program) open.
        if (txtFilePath->text().trimmed().isEmpty() || !copy_db())
            return;
        app::showBackupDone();
        endProgram();
        break;
    case 1:
        endProgram();
        break;
    case 2:
        close();
        break;
    default:
        break;
    }
}
