#pragma once
// The rows of the history's keyword index, each "piece in hex|block|bits":
// as the steps that take the waiting rows in leave them, and as a build anew
// from the history rows makes them. The two are equal when the index keeps
// in step.
#include "core/historysearch.h"
#include "platform/db.h"

#include <QStringList>

namespace testenv {

inline QStringList historyIndexRows(platform::Database &db) {
    QStringList out;
    const platform::RecordSet rs =
        db.query(QStringLiteral("select hex(片段), 块, 位 from KD_历史检索 order by 片段, 块"));
    for (const auto &r : rs.rows)
        out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out;
}

// The index once every waiting row is taken in, `step` rows a step (a few
// by default: the steps' edges fall inside blocks of the index).
inline QStringList historyIndexCaughtUp(platform::Database &db, int step = 3) {
    while (core::historysearch::catchUp(db, step) > 0) {
    }
    return historyIndexRows(db);
}

inline QStringList historyIndexRebuilt(platform::Database &db) {
    core::historysearch::rebuild(db);
    return historyIndexRows(db);
}

} // namespace testenv
