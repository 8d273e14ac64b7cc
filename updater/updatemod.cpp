/*
 * Opens the updater's database, shows its window and carries the schema to kVersion. Main calls
 * conn_access and then shows the window; dbUpgrade and upgrade27 work on the same shared conn
 * through db(). dbUpgrade compares the stored version with kVersion and hands an older database to
 * upgrade27, which rebuilds one table under a temporary name inside a transaction. The new table's
 * text comes from createWithoutColumns, a small scanner made of skipSpace, skipQuoted and
 * leadingName, so commas and brackets inside names, strings and comments are not taken for
 * structure.
 */
#include "updater/updatemod.h"

#include "core/errorbox.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "core/updates.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/seams.h"
#include "updater/update1.h"

namespace updater {

std::unique_ptr<platform::Database> conn;

namespace {

// Both the threshold in dbUpgrade and the value upgrade27 stores. The two must stay the same, or a
// finished step would be tried again at the next check.
const QString kVersion = QStringLiteral("2.7");

// Throws when conn_access has failed or was not called. In dbUpgrade the error goes on to the
// caller; in upgrade27 it is caught and becomes false.
platform::Database &db() {
    if (!conn)
        throw platform::DbError(QStringLiteral("对象关闭时，不允许操作。"));
    return *conn;
}

// Skips blanks and comments from i; returns the new position.
qsizetype skipSpace(const QString &s, qsizetype i) {
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("--")) {
            const qsizetype nl = s.indexOf(QLatin1Char('\n'), i);
            // A comment without its end runs to the end of the text, so the scan always moves
            // forward and stops.
            i = nl < 0 ? s.size() : nl + 1;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// The end of a quoted name or string starting at i (one past its closing quote).
qsizetype skipQuoted(const QString &s, qsizetype i) {
    // s[i] must be the opening quote. Only "[" has a different closing sign, and a doubled "]" is
    // no escape. 'a''b' from 0 meets the pair at 2 and 3, steps over it and returns 6.
    const QChar open = s[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (s[j] != close)
            continue;
        if (close != QLatin1Char(']') && j + 1 < s.size() && s[j + 1] == close) {
            ++j; // a doubled quote inside
            continue;
        }
        return j + 1;
    }
    return s.size();
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

// The name an item of a column list begins with, unquoted.
QString leadingName(const QString &item) {
    const qsizetype i = skipSpace(item, 0);
    if (i >= item.size())
        return {};
    if (isQuote(item[i])) {
        const qsizetype end = skipQuoted(item, i);
        // end is one past the closing quote, so both quotes come off the length: "备用字段1" in quotes
        // has end 7, and mid(1, 5) gives the bare name.
        QString name = item.mid(i + 1, end - i - 2);
        if (item[i] != QLatin1Char('['))
            name.replace(QString(2, item[i]), QString(item[i]));
        return name;
    }
    qsizetype j = i;
    // A bare name also ends at "(", so a constraint such as UNIQUE(a) yields UNIQUE and is not
    // mistaken for a column a.
    while (j < item.size() && !item[j].isSpace() && item[j] != QLatin1Char('('))
        ++j;
    return item.mid(i, j - i);
}

} // namespace

// Splits the column list at commas of depth 0 and keeps the items whose leading name is not in
// columns, ignoring case. From "t (a TEXT, b NUMERIC(8,2), c)" without b, the comma in (8,2) is at
// depth 1 and does not split, so "a TEXT" and "c" remain.
QString createWithoutColumns(const QString &createSql, const QStringList &columns, const QString &newName) {
    // Find the column list: the first "(" outside names, strings and comments.
    qsizetype open = -1;
    for (qsizetype i = 0; i < createSql.size();) {
        const qsizetype j = skipSpace(createSql, i);
        if (j != i) {
            i = j;
            continue;
        }
        if (isQuote(createSql[i])) {
            i = skipQuoted(createSql, i);
            continue;
        }
        if (createSql[i] == QLatin1Char('(')) {
            open = i;
            break;
        }
        ++i;
    }
    if (open < 0)
        return {};
    QStringList kept;
    int depth = 0;
    qsizetype start = open + 1, close = -1;
    for (qsizetype i = open + 1; i < createSql.size() && close < 0;) {
        const qsizetype j = skipSpace(createSql, i);
        if (j != i) {
            i = j;
            continue;
        }
        const QChar c = createSql[i];
        if (isQuote(c)) {
            i = skipQuoted(createSql, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if ((c == QLatin1Char(',') && depth == 0) || c == QLatin1Char(')')) {
            const QString item = createSql.mid(start, i - start);
            if (!columns.contains(leadingName(item), Qt::CaseInsensitive)) {
                // Trimming also removes the newline that ended a trailing "--" comment, which is
                // why it may have to be put back.
                QString it = item.trimmed();
                if (it.section(QLatin1Char('\n'), -1).contains(QLatin1String("--")))
                    it += QLatin1Char('\n'); // a comment ends the line before the next comma
                kept << it;
            }
            start = i + 1;
            if (c == QLatin1Char(')'))
                close = i;
        }
        ++i;
    }
    if (close < 0 || kept.isEmpty())
        return {};
    // The three texts are filled in by one arg call, so a "%1" inside a column default is not
    // replaced. What follows the closing bracket, such as WITHOUT ROWID, is carried over.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
        .arg(platform::quoteIdent(newName), kept.join(QStringLiteral(",\n  ")), createSql.mid(close + 1));
}

// conn is replaced only after open has succeeded. Any failure resets it, so an earlier connection
// does not survive a failed new attempt.
bool conn_access() {
    try {
        auto c = std::make_unique<platform::Database>();
        c->open(platform::programPath(QStringLiteral("db.mdb")), core::settings::databasePassword());
        conn = std::move(c);
        return true;
    } catch (...) {
        conn.reset();
        return false;
    }
}

void read_update_ini(QString &chengXuBanBenHao, QString &shuJuKuBanBen) {
    const QString file = platform::programPath(QStringLiteral("update.ini"));
    chengXuBanBenHao = MainModule::cut_Null(platform::profile::read(file, QStringLiteral("Version"), QStringLiteral("程序版本号")));
    shuJuKuBanBen = MainModule::cut_Null(platform::profile::read(file, QStringLiteral("Version"), QStringLiteral("数据库版本")));
}

bool dbUpgrade() {
    QString program, version;
    read_update_ini(program, version);
    const platform::RecordSet rs = db().query(QStringLiteral("select BanBenHao from 版本号"));
    // The row wins over update.ini even when its text is empty; the file's value stays only when
    // the table has no row.
    if (!rs.empty())
        version = rs.text(0, QStringLiteral("BanBenHao"));
    if (core::updates::compareVersions(version.trimmed(), kVersion) < 0)
        return upgrade27();
    return true;
}

bool upgrade27() {
    const QString table = QStringLiteral("KD_批量_共通");
    const QStringList dropped{QStringLiteral("备用字段1"), QStringLiteral("备用字段2")};
    const QString rebuilt = table + QStringLiteral("_2_7");
    try {
        platform::Database &d = db();
        platform::Transaction t(d);
        QStringList keep = d.columns(table);
        for (const QString &c : dropped)
            if (keep.removeAll(c) == 0)
                throw platform::DbError(QStringLiteral("没有字段 %1").arg(c));
        // The table's text and those of its indexes and triggers are read before the drop, which
        // removes them from sqlite_master. Entries with null sql are automatic indexes, which the
        // new CREATE TABLE makes by itself.
        const QString create = d.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=?"), {table}).toString();
        // Indexes and triggers go with the old table and are made again.
        const platform::RecordSet extras = d.query(
            QStringLiteral("select sql from sqlite_master where tbl_name=? and type in ('index','trigger') and sql is not null"), {table});
        const QString newCreate = createWithoutColumns(create, dropped, rebuilt);
        if (newCreate.isEmpty())
            throw platform::DbError(QStringLiteral("无法读取表 %1 的定义").arg(table));
        d.exec(newCreate);
        QStringList list;
        for (const QString &c : keep)
            list << platform::quoteIdent(c);
        // The columns are named on both sides because their positions shift once two are left out.
        d.exec(QStringLiteral("insert into %1 (%2) select %2 from %3")
                   .arg(platform::quoteIdent(rebuilt), list.join(QLatin1Char(',')), platform::quoteIdent(table)));
        d.exec(QStringLiteral("drop table %1").arg(platform::quoteIdent(table)));
        // The old name is free only after the drop. The saved index and trigger texts refer to
        // that name, so they run after the rename.
        d.exec(QStringLiteral("alter table %1 rename to %2").arg(platform::quoteIdent(rebuilt), platform::quoteIdent(table)));
        for (int i = 0; i < extras.size(); ++i)
            d.exec(extras.text(i, QStringLiteral("sql")));
        // A database without its version row gets one, so the step is not tried again.
        if (d.exec(QStringLiteral("update 版本号 set BanBenHao = ?"), {kVersion}) == 0)
            d.exec(QStringLiteral("insert into 版本号 (BanBenHao) values (?)"), {kVersion});
        t.commit();
        return true;
    } catch (...) {
        return false;
    }
}

void Main() {
    try {
        // A failed connection is only reported; the window still opens, and db() throws when a
        // database step is reached.
        if (!conn_access())
            platform::msgbox(QStringLiteral("数据库连接失败"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                             QStringLiteral("错误提示"));
        // Lives for the whole run (closing it may happen inside its own
        // transfer, so it is not deleted on close).
        auto *w = new update1;
        w->showNormal();
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("数据库连接异常！未知错误"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("错误提示"));
        platform::msgbox(core::describe(e));
    }
}

} // namespace updater
