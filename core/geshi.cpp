/*
 * Keeps print formats as rows of DT_打印格式, each with a name, the layout file's bytes and a default
 * mark, and moves them between files and the database. An import checks the name and the layout
 * before it touches the table, then adds a row or replaces the bytes of one with that name. The
 * way out looks up the name by number, turns it into a path in the template folder and streams the
 * bytes there. Both ways go through formatFile(), so they share one rule for usable names. Writes
 * run in a transaction that is committed as the last step.
 */
#include "core/geshi.h"

#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/report/layoutio.h"
#include "platform/safepath.h"
#include "platform/seams.h"

#include <QFile>
#include <QFileInfo>

namespace core::geshi {

using platform::DbError;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// The module names shown in the error boxes: this one for importing and marking defaults, the next
// for reading the default and writing a format out.
const QString kLibrary = QStringLiteral("GeShiGL");
const QString kChooser = QStringLiteral("GeShiList");

// Stores bytes as a new format, or into the first row of that name.
bool store(const QString &routine, const QString &name, const QByteArray &bytes, bool replace) {
    // A name may stand in several rows, and the update then changes the one with the lowest 编号.
    // Database errors are reported here under the caller's routine name, so load_new_gs() can pass
    // the result on without a second box.
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction tx(db);
        if (replace)
            db.exec(QStringLiteral("update DT_打印格式 set 文件 = ? where 编号 = (select min(编号) from DT_打印格式 "
                                   "where 格式名称 = ?)"),
                    {bytes, name});
        else
            db.exec(QStringLiteral("insert into DT_打印格式 (格式名称, 文件) values (?, ?)"), {name, bytes});
        tx.commit();
        return true;
    } catch (const DbError &e) {
        showError(kLibrary, routine, QStringLiteral("插入格式文件出错,") + e.description());
        return false;
    }
}

} // namespace

QString listAddress() {
    QString host = core::settings::webSiteHost().trimmed();
    // The path added below begins with a slash, so the host must end without one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("http://"));
    return host + QStringLiteral("/shd/格式下载页面/main.asp");
}

QString formatName(const QString &path) {
    // Without any separator both searches give -1, and mid(0) below takes the whole text.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString last = path.mid(slash + 1);
    // Searched in the last component, so a dot in a folder name does not count: "D:\a.b\list"
    // gives "list", and "D:\x\list.v2.dat" gives "list.v2".
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? last : last.left(dot);
}

QString formatFile(const QString &name, bool report) {
    // The empty result is the refusal that load_new_gs() and tiquFile() test for; report decides
    // just whether a box is shown.
    const QString file = platform::pathInside(MainModule::templateFolder(), name.trimmed());
    if (file.isEmpty() && report)
        platform::msgbox(QStringLiteral("格式名称“%1”不能用作文件名（不能为空，不能是“.”或“..”，不能含有“/”“\\”），"
                                        "请改一个名称。")
                             .arg(name.trimmed()),
                         MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    return file;
}

bool load_new_gs(const QString &path) {
    try {
        const QString file = path.trimmed();
        if (file.isEmpty()) {
            platform::msgbox(QStringLiteral("未选择文件.!!"), MsgIcon::Information, MsgButtons::Ok,
                             QStringLiteral("保存出错"));
            return false;
        }
        const QString name = formatName(file);
        // The name becomes a file name at every print: refuse it now.
        if (formatFile(name).isEmpty())
            return false;
        QFile f(file);
        if (!QFileInfo(file).isFile() || f.size() == 0 || !f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll();
        // A read that stopped early must not be stored as a whole format.
        if (bytes.size() != f.size())
            return false;
        try {
            // Run for its exception alone: the parsed layout is dropped and the file's bytes are
            // stored unchanged.
            platform::report::readLayout(bytes);
        } catch (const platform::report::LayoutError &e) {
            platform::msgbox(QStringLiteral("“%1”不是本软件能使用的打印格式文件，没有加载。\r\n\r\n%2")
                                 .arg(QFileInfo(file).fileName(), e.message()),
                             MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
            return false;
        }
        const bool exists =
            MainModule::db().scalar(QStringLiteral("select 1 from DT_打印格式 where 格式名称 = ?"), {name}).isValid();
        // The question is asked just when the name exists; a new name and the answer No both fall
        // through to the insert below.
        if (exists && platform::msgbox(QStringLiteral("该格式名称已经存在，是否替换掉？"), MsgIcon::Exclamation,
                                       MsgButtons::YesNo, QStringLiteral("询问")) == MsgResult::Yes)
            return store(QStringLiteral("upGeShiFile"), name, bytes, true);
        return store(QStringLiteral("insert_file"), name, bytes, false);
    } catch (const std::exception &e) {
        showError(kLibrary, QStringLiteral("load_new_gs"), describe(e));
        return false;
    }
}

bool del_GeShi(qint64 id, bool *gone) {
    // Cleared first, so after a database error the caller finds false here and can tell that
    // failure from a format already deleted.
    if (gone)
        *gone = false;
    try {
        // 编号 is never given out again (AUTOINCREMENT): the number alone
        // names the format the list showed.
        platform::Transaction tx(MainModule::db());
        // The count of deleted rows is the test for existence, which saves a separate query before
        // the delete.
        if (MainModule::db().exec(QStringLiteral("delete from DT_打印格式 where 编号 = ?"), {id}) != 1) {
            if (gone)
                *gone = true;
            return false;
        }
        tx.commit();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool insert_MoRen(const QList<qint64> &defaults) {
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction tx(db);
        // All marks are cleared before the given ones are set; the other way round would wipe
        // them. An empty list leaves no default, and a number without a row changes nothing.
        db.exec(QStringLiteral("update DT_打印格式 set 默认 = ''"));
        for (qint64 id : defaults)
            db.exec(QStringLiteral("update DT_打印格式 set 默认 = '1' where 编号 = ?"), {id});
        tx.commit();
        return true;
    } catch (const DbError &e) {
        showError(kLibrary, QStringLiteral("insert_MoRen"), e.description());
        return false;
    }
}

std::optional<Format> getMoRen() {
    try {
        // Several formats may carry the mark, so the lowest number decides: with 5 and 3 marked, 3
        // is returned. Finding none gives an empty result without a box.
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 编号, 格式名称 from DT_打印格式 where 默认 = '1' order by 编号 limit 1"));
        if (rs.empty())
            return std::nullopt;
        return Format{rs.value(0, QStringLiteral("编号")).toLongLong(), rs.text(0, QStringLiteral("格式名称")).trimmed()};
    } catch (const DbError &e) {
        showError(kChooser, QStringLiteral("getMoRen"), e.description());
        return std::nullopt;
    }
}

bool tiquFile(qint64 id, QString *name) {
    try {
        const platform::RecordSet rs =
            MainModule::db().query(QStringLiteral("select 格式名称 from DT_打印格式 where 编号 = ?"), {id});
        if (rs.empty()) {
            platform::msgbox(QStringLiteral("没有找到格式"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("错误"));
            return false;
        }
        const QString n = rs.text(0, QStringLiteral("格式名称")).trimmed();
        const QString file = formatFile(n);
        // The folder has to be there before the file in it can be written. A refused name stops
        // first, so no folder is created for it.
        if (file.isEmpty() || !MainModule::create_Folder(MainModule::templateFolder()))
            return false;
        QString error;
        if (!File_inout_DB::readFieldToFile(QStringLiteral("select 文件 from DT_打印格式 where 编号 = ?"),
                                            QStringLiteral("文件"), file, {id}, &error)) {
            showError(kChooser, QStringLiteral("WriteFile"), error);
            return false;
        }
        // Set only after the file is fully written; on a failure the caller's text stays as it
        // was.
        if (name)
            *name = n;
        return true;
    } catch (const std::exception &e) {
        showError(kChooser, QStringLiteral("tiquFile"), describe(e));
        return false;
    }
}

} // namespace core::geshi
