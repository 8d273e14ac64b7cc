#pragma once
// The rows of the history's keyword index, each "piece in hex|block|bits":
// as the steps that take the waiting rows in leave them, and as a build anew
// from the history rows makes them. The two are equal when the index keeps
// in step.
#include "core/historysearch.h"
#include "platform/codepage.h"
#include "platform/db.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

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
// by default: the steps' edges fall inside blocks of the index). A catch-up
// that stops advancing fails the test after the steps the waiting rows need
// and two more.
inline QStringList historyIndexCaughtUp(platform::Database &db, int step = 3) {
    const qint64 most = core::historysearch::stepsToCatchUp(db, step) + 2;
    qint64 steps = 0;
    while (core::historysearch::catchUp(db, step) > 0) {
        if (++steps >= most) {
            ADD_FAILURE() << "the history index still has rows waiting after " << steps << " steps of " << step;
            break;
        }
    }
    return historyIndexRows(db);
}

// A database as a backup from before the keyword index and the address
// books' change log: their tables and triggers are gone.
inline void dropHistoryIndexAndBookLog(platform::Database &db) {
    const platform::RecordSet rs = db.query(
        QStringLiteral("select type, name from sqlite_master where type in ('trigger', 'table') and "
                       "(name like 'KD_历史检索%' or name like 'sys_地址簿变更%') order by type = 'table'"));
    for (const auto &r : rs.rows)
        db.exec(QStringLiteral("drop %1 \"%2\"").arg(r[0].toString(), r[1].toString()));
}

// The lines of the program folder's error log, of every day.
inline QStringList logLines(const QString &programFolder) {
    QStringList out;
    const QDir dir(QDir(programFolder).filePath(QStringLiteral("Log")));
    for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out << platform::gbk::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return out;
}

inline QStringList historyIndexRebuilt(platform::Database &db) {
    core::historysearch::rebuild(db);
    return historyIndexRows(db);
}

} // namespace testenv
