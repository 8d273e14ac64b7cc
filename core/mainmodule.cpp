#include "core/mainmodule.h"

#include "core/dbsetup.h"
#include "core/errorbox.h"
#include "core/jindutiao.h"
#include "core/mod_log.h"
#include "core/settings.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QDir>
#include <QFileInfo>

namespace MainModule {

std::unique_ptr<platform::Database> conn;
QString MuBan_LuJing;
QString CaoZuoYuan_ID;
QString CaoZuoYuan_MC;

bool dim_conn() {
    // One object for the whole run, reopened in place after a restore or a
    // compaction: whoever holds a pointer to it never holds a closed one.
    if (!conn)
        conn = std::make_unique<platform::Database>();
    else
        conn->close();
    return true;
}

bool conn_access() {
    if (!dim_conn())
        return false;
    try {
        conn->open(platform::programPath(QStringLiteral("db.mdb")), core::settings::databasePassword());
        return true;
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("MainModule"), QStringLiteral("conn_access"), e.description());
        return false;
    }
}

QString templateFolder() {
    if (!MuBan_LuJing.isEmpty())
        return MuBan_LuJing;
    return QDir(platform::programFolder()).filePath(QStringLiteral("template468")) + QLatin1Char('/');
}

platform::Database &db() {
    if (!conn || !conn->isOpen())
        throw platform::DbError(QStringLiteral("对象关闭时，不允许操作。"));
    return *conn;
}

bool bringUpToSchema() {
    try {
        core::dbsetup::apply(db(), core::dbsetup::builtInDataDir());
        return true;
    } catch (const std::exception &e) {
        Mod_log::write_Log(QStringLiteral("MainModule"), QStringLiteral("bringUpToSchema"), core::describe(e));
        return false;
    }
}

QString schemaStepFailedText(bool afterRestore) {
    return (afterRestore ? QStringLiteral("恢复的数据已经载入，但没有升级到本版本")
                         : QStringLiteral("数据库没有升级到本版本")) +
           QStringLiteral("：本版本新增的数据表、检索索引和内置数据都没有加入，原有的数据没有改动。\n"
                          "本软件仍可继续使用，只是用不到这些新增的内容，历史单据的查询也会较慢。原因已记入错误日志。");
}

bool Main() {
    MuBan_LuJing = QDir(platform::programFolder()).filePath(QStringLiteral("template468")) + QLatin1Char('/');
    if (!conn_access()) {
        platform::msgbox(QStringLiteral("数据库连接失败"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return false;
    }
    // A database that cannot be written would fail only at the first save.
    const QString file = conn->path();
    if (conn->isReadOnly() || !QFileInfo(QFileInfo(file).absolutePath()).isWritable()) {
        conn->close();
        platform::msgbox(QStringLiteral("数据库文件“%1”或它所在的文件夹是只读的，本软件无法保存数据。\n"
                                        "请取消只读属性后再启动本软件。")
                             .arg(QDir::toNativeSeparators(file)),
                         platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("错误提示"));
        return false;
    }
    // Held for the whole run, shared with other copies of the program; an
    // update or a restore that holds the folder alone keeps this one out.
    if (!platform::holdProgramFolder(3000)) {
        conn->close();
        platform::msgbox(QStringLiteral("本软件正在升级或恢复数据，请稍后再启动本软件。"), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("错误提示"));
        return false;
    }
    if (!bringUpToSchema())
        platform::msgbox(schemaStepFailedText(false), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("提示"));
    auto *w = new JinDuTiao;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return true;
}

} // namespace MainModule
