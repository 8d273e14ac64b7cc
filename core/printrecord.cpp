/*
 * Updates one status column of the row with a given 序号. Both public functions pass their own name
 * and column to setStatus, where a bad key and a database error end in the same handler.
 */
#include "core/printrecord.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"


using platform::quoteIdent;

namespace my_mod {

namespace {

short setStatus(const char *routine, const QString &column, const QString &table, const QString &status,
                const QString &key) {
    try {
        bool ok = false;
        // " 12 " becomes 12; "" and "12a" are refused before any SQL runs.
        const qint64 k = key.trimmed().toLongLong(&ok);
        if (!ok)
            throw platform::DbError(QStringLiteral("序号“%1”不是数字").arg(key));
        // Identifiers cannot be bound as parameters, so they are put into the text: table quoted,
        // column bare because both callers pass a literal. Status and key are bound.
        MainModule::db().exec(QStringLiteral("update %1 set %2 = ? where  序号 = ?").arg(quoteIdent(table), column),
                              {status, k});
        return 0;
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("my_mod"), QString::fromLatin1(routine), e.description());
        return 1;
    }
}

} // namespace

short up_ZhuangTai2(const QString &table, const QString &status, const QString &key) {
    return setStatus("up_ZhuangTai2", QStringLiteral("单据状态"), table, status, key);
}

short up_ZhuangTai3(const QString &table, const QString &status, const QString &key) {
    return setStatus("up_ZhuangTai3", QStringLiteral("状态"), table, status, key);
}

} // namespace my_mod
