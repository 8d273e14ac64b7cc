/*
 * Shrinks the encrypted database by exporting it into a fresh file, checking that copy and
 * renaming it over the original. The window's button calls MainModule::yasuo, which makes sure no
 * other instance is running, closes the shared connection, lets CompactDB do the work and connects
 * again whatever came of it. CompactDB touches the original only in the final rename, so each
 * earlier failure leaves it as it was. Two results travel back separately: whether the program has
 * an open connection, and whether the file was really compacted.
 */
#include "app/yasuodb.h"

#include "app/copyfile.h"
#include "app/pictures.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace ComprimirAccess2000 {

namespace {
// One hook for the whole process; while it is empty, stage does nothing.
StageHook g_hook;

// Called inside CompactDB's try block, so a std::exception thrown by the hook takes the same path
// as a real failure: the temporary file is removed and a message shown.
void stage(const char *name) {
    if (g_hook)
        g_hook(QString::fromLatin1(name));
}

// Maps each table to its number of rows. Empty tables are entered with 0, so a table missing from
// the copy shows up as well. The schema name goes into the SQL unquoted and must be a plain
// identifier such as "main".
QMap<QString, qint64> rowCounts(platform::Database &db, const QString &schema) {
    QMap<QString, qint64> out;
    // The underscore is a wildcard in LIKE; the escape makes it literal, so just names starting
    // with "sqlite_" are left out.
    const auto rs = db.query(QStringLiteral("select name from %1.sqlite_master where type='table' and name not like 'sqlite!_%' escape '!'")
                                 .arg(schema));
    for (int i = 0; i < rs.size(); ++i) {
        const QString t = rs.text(i, QStringLiteral("name"));
        out[t] = db.scalar(QStringLiteral("select count(*) from %1.%2").arg(schema, platform::quoteIdent(t))).toLongLong();
    }
    return out;
}

// Stands for the provider's authentication failure: the source would not
// open with the key; the caller says what went wrong.
struct OpenFailure {
    QString description;
};
} // namespace

void setStageHook(StageHook hook) { g_hook = std::move(hook); }

// Each unit starts exactly at its limit: 1023 gives "1023 bytes", 1024 gives "1.00 Kb" and 1536
// gives "1.50 Kb". Rounding comes after the unit is chosen, so 1048575 still reads "1024.00 Kb".
QString sizeText(qint64 n) {
    constexpr qint64 kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (n < kb)
        return QString::number(n) + QStringLiteral(" bytes");
    if (n < mb)
        return QString::number(double(n) / kb, 'f', 2) + QStringLiteral(" Kb");
    if (n < gb)
        return QString::number(double(n) / mb, 'f', 2) + QStringLiteral(" Mb");
    return QString::number(double(n) / gb, 'f', 2) + QStringLiteral(" Gb");
}

QString FileSizeText(const QString &path) {
    const QFileInfo fi(path);
    // A missing file or a folder counts as 0 and reads "0 bytes".
    return sizeText(fi.isFile() ? fi.size() : 0);
}

// True means the compact copy now stands under path, even if it is no smaller. showMessages
// governs only the success messages; failures other than a source that will not open are shown
// here in any case. Close other connections to the file before calling.
bool CompactDB(const QString &path, bool showMessages, const QString &password) {
    QCoreApplication::processEvents();
    // In the same folder as the database, because the final rename can only replace a file within
    // one file system.
    const QString temp = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("Temporal.mdb"));
    // Stays false until this run is about to create the file, so the error path never deletes
    // something that was there before, such as a leftover that could not be removed.
    bool tempIsOurs = false;
    try {
        const qint64 before = QFileInfo(path).size();
        // Taken now, because after the rename the old size can no longer be read from path.
        const QString beforeText = FileSizeText(path);
        const QFileInfo t(temp);
        // exists() follows links and is false for one whose target is gone, hence the separate
        // test for a link.
        if (t.exists() || t.isSymLink()) {
            if (t.isDir() || !QFile::remove(temp))
                throw platform::DbError(QStringLiteral("无法删除临时文件“%1”。").arg(temp));
        }

        platform::Database src;
        try {
            src.open(path, password);
        } catch (const platform::DbError &e) {
            // Changes the type so that a failed open ends in the silent return below, while a
            // DbError from any later step reaches the message box.
            throw OpenFailure{e.description()};
        }
        // Counted before the export, as the measure for the copy.
        const QMap<QString, qint64> counts = rowCounts(src, QStringLiteral("main"));
        // Set before the file is opened for writing, so a half-made file is removed too.
        tempIsOurs = true;
        {
            // The connection opens files without creating them; attach needs the file.
            QFile empty(temp);
            if (!empty.open(QIODevice::WriteOnly))
                throw platform::DbError(empty.errorString());
        }
        // Path and key are bound as parameters, so quotes in either need no escaping. The copy
        // gets the same key as the source.
        src.exec(QStringLiteral("attach database ? as c key ?"), {temp, password});
        // Writes the schema and rows into the attached file anew; unused pages of the source are
        // not carried over, which is where the space is gained.
        src.scalar(QStringLiteral("select sqlcipher_export('c')"));
        // Detached and closed before the check, so the copy is read by a fresh connection and the
        // source is free for the rename.
        src.exec(QStringLiteral("detach database c"));
        src.close();
        stage("exported");

        {
            // The copy must open with the same key and hold every row.
            platform::Database copy;
            copy.open(temp, password);
            const QString check = copy.scalar(QStringLiteral("pragma integrity_check")).toString();
            if (check != QLatin1String("ok"))
                throw platform::DbError(QStringLiteral("压缩后的数据库检查未通过：%1").arg(check));
            // Compares names and counts together: three rows in one table and none in another do
            // not match a copy that lacks the empty table.
            if (rowCounts(copy, QStringLiteral("main")) != counts)
                throw platform::DbError(QStringLiteral("压缩后的数据库与原数据库的记录数不符。"));
        }
        stage("checked");

        const qint64 after = QFileInfo(temp).size();
        // Only a larger copy is discarded: 40960 bytes before and 45056 after keeps the original
        // and returns false. An equal size goes on to the rename.
        if (after > before) {
            QFile::remove(temp);
            platform::msgbox(QStringLiteral("The Final File if Bigger than the Original"));
            return false;
        }
        // One rename: db.mdb is the old file or the whole compact copy.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            throw platform::DbError(QStringLiteral("无法用压缩后的文件替换“%1”。").arg(path));
        if (showMessages) {
            if (after == before)
                platform::msgbox(QStringLiteral("DataBase already Compresed"), platform::MsgIcon::Information,
                                 platform::MsgButtons::Ok, QStringLiteral("Not Optimization Posible"));
            else
                platform::msgbox(QStringLiteral("Original Size:   ") + beforeText + QStringLiteral("\nFinal Size:       ") +
                                     FileSizeText(path),
                                 platform::MsgIcon::Information, platform::MsgButtons::Ok,
                                 QStringLiteral("Optimization OK"));
        }
        return true;
    } catch (const OpenFailure &) {
        return false;
    } catch (const std::exception &e) {
        if (tempIsOurs)
            QFile::remove(temp);
        // A DbError carries its text as a QString; other exceptions have only what(), read in the
        // local 8-bit encoding.
        const auto *db = dynamic_cast<const platform::DbError *>(&e);
        platform::msgbox(db ? db->description() : QString::fromLocal8Bit(e.what()), platform::MsgIcon::Exclamation);
        return false;
    }
}

} // namespace ComprimirAccess2000

namespace MainModule {

// Returns whether the program has a usable connection afterwards, not whether the file shrank;
// that goes to *compacted, which may be null if the caller does not care.
bool yasuo(const QString &path, const QString &password, bool *compacted) {
    // Set at the start, so that every early return and exception reports "not compacted".
    if (compacted)
        *compacted = false;
    try {
        // The file is replaced: nobody else may hold it open.
        platform::ExclusiveProgramFolder alone;
        if (!alone.acquired()) {
            app::refuseWhileOthersRun(QStringLiteral("优化数据库"));
            // Nothing has been closed yet at this point, so the answer is simply the present state
            // of the connection.
            return conn && conn->isOpen();
        }
        // The program's own connection must let go of the file before it is replaced.
        if (conn)
            conn->close();
        const bool done = ComprimirAccess2000::CompactDB(path, false, password);
        if (compacted)
            *compacted = done;
        // Runs after a failed compaction too, since the connection was closed above and path still
        // holds a database, old or new.
        if (!conn_access()) {
            platform::msgbox(QStringLiteral("数据库连接失败"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             QStringLiteral("错误提示"));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const platform::DbError *>(&e);
        platform::msgbox(QStringLiteral("出错:压缩ACCESS数据库，公共函数：yasuo,") +
                             (db ? db->description() : QString::fromLocal8Bit(e.what())),
                         platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
}

} // namespace MainModule

namespace {
// A sunken, centred field for a file size; it starts empty and is at least 140 pixels wide.
QLabel *sizePanel(QWidget *parent, const char *name) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(140);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

YaSuoDB::YaSuoDB(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("YaSuoDB"));
    setWindowTitle(QStringLiteral("优化数据库"));
    Label_0 = new QLabel(QStringLiteral("优化前数据库文件大小："), this);
    Label_0->setObjectName(QStringLiteral("Label_0"));
    Label_1 = new QLabel(QStringLiteral("优化后数据库文件大小："), this);
    Label_1->setObjectName(QStringLiteral("Label_1"));
    Label_2 = new QLabel(QStringLiteral("优化一下数据库,软件的响应速度将会有非常明显的提升！"), this);
    Label_2->setObjectName(QStringLiteral("Label_2"));
    SSPanel_0 = sizePanel(this, "SSPanel_0");
    SSPanel_1 = sizePanel(this, "SSPanel_1");
    SSPanel_2 = new QLabel(QStringLiteral("正在优化，请稍后....."), this);
    SSPanel_2->setObjectName(QStringLiteral("SSPanel_2"));
    SSPanel_2->setAlignment(Qt::AlignCenter);
    SSPanel_2->setFrameShape(QFrame::Panel);
    SSPanel_2->setStyleSheet(QStringLiteral("color:#c00000;"));
    // Hidden until the button is pressed; PushButton_0_Click shows it for the length of the run.
    SSPanel_2->hide();
    SSPanel_3 = new QLabel(this);
    SSPanel_3->setObjectName(QStringLiteral("SSPanel_3"));
    SSPanel_3->setPixmap(app::pictures::databasePicture(72, QColor(0x15, 0x65, 0xc0)));
    PushButton_0 = new QPushButton(QStringLiteral("开始优化！"), this);
    PushButton_0->setObjectName(QStringLiteral("PushButton_0"));
    PushButton_1 = new QPushButton(QStringLiteral("关闭"), this);
    PushButton_1->setObjectName(QStringLiteral("PushButton_1"));
    for (QPushButton *b : {PushButton_0, PushButton_1})
        b->setMinimumSize(qMax(b->sizeHint().width(), 96), 30);

    auto *grid = new QGridLayout;
    grid->addWidget(Label_0, 0, 0);
    grid->addWidget(SSPanel_0, 0, 1);
    grid->addWidget(Label_1, 1, 0);
    grid->addWidget(SSPanel_1, 1, 1);
    grid->addWidget(Label_2, 2, 0, 1, 2);
    grid->addWidget(SSPanel_2, 3, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(SSPanel_3, 0, Qt::AlignTop);
    top->addLayout(grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PushButton_0);
    buttons->addWidget(PushButton_1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
    resize(500, 220);

    connect(PushButton_0, &QPushButton::clicked, this, &YaSuoDB::PushButton_0_Click);
    connect(PushButton_1, &QPushButton::clicked, this, &QDialog::close);

    // Path and password are read once here and reused for each click.
    m_path = platform::programPath(QStringLiteral("db.mdb"));
    m_password = core::settings::databasePassword();
    // The size when the window is built; the closing message quotes this text as the size before.
    SSPanel_0->setText(ComprimirAccess2000::FileSizeText(m_path));
}

bool YaSuoDB::PushButton_0_Click() {
    SSPanel_2->show();
    // Painted at once, because the work below blocks the event loop and the notice might otherwise
    // appear too late.
    repaint();
    bool compacted = false;
    // Three outcomes follow: no connection ends quietly here, a connection without compaction
    // gives the failure message, and both together give the success message. If another instance
    // is running while the connection is open, the second case applies.
    const bool open = MainModule::yasuo(m_path, m_password, &compacted);
    SSPanel_2->hide();
    repaint();
    if (!open)
        return false;
    if (!compacted) {
        // The original reported success here; the file was left as it was.
        platform::msgbox(QStringLiteral("数据库优化未完成，数据库文件未作改动！"), platform::MsgIcon::Critical,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    // Read from the replaced file, so it must come after yasuo; the message below takes both sizes
    // from the panels.
    SSPanel_1->setText(ComprimirAccess2000::FileSizeText(m_path));
    platform::msgbox(QStringLiteral("数据库优化完毕！\n\n优化前为：") + SSPanel_0->text() + QStringLiteral("  \n优化后为：") +
                         SSPanel_1->text() + QStringLiteral("  "),
                     platform::MsgIcon::Information, platform::MsgButtons::Ok, QStringLiteral("操作成功"));
    return true;
}
