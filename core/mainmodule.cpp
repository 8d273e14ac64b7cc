#include "core/mainmodule.h"

#include "core/errorbox.h"
#include "core/jindutiao.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QDir>

namespace MainModule {

std::unique_ptr<platform::Database> conn;
QString MuBan_LuJing;
QString CaoZuoYuan_ID;
QString CaoZuoYuan_MC;

bool dim_conn() {
    conn = std::make_unique<platform::Database>();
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

bool Main() {
    MuBan_LuJing = QDir(platform::programFolder()).filePath(QStringLiteral("template468")) + QLatin1Char('/');
    if (!conn_access()) {
        platform::msgbox(QStringLiteral("数据库连接失败"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        return false;
    }
    auto *w = new JinDuTiao;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return true;
}

} // namespace MainModule
