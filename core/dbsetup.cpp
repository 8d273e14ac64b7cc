#include "core/dbsetup.h"

#include "core/historysearch.h"
#include "core/password.h"
#include "core/settings.h"
#include "platform/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using platform::quoteIdent;

namespace core::dbsetup {

using platform::Database;
using platform::DbError;

QString dataDir() {
    QByteArray env = qgetenv("MOLU_DATA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
#ifdef MOLU_DATA_DIR
    return QString::fromUtf8(MOLU_DATA_DIR);
#else
    return QStringLiteral("data");
#endif
}

QString builtInDataDir() { return QStringLiteral(":/molu/data"); }

namespace {

QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取 %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Splits one CSV line (UTF-8, commas, double quotes for fields holding commas).
QStringList csvFields(const QString &line) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// The value bound in place of a {{…}} token of a shipped statement.
QVariant tokenValue(const QString &token, const QString &dataDirectory) {
    if (token == QLatin1String("initial_password_hash")) {
        // An operator stored without a hash could never sign in.
        const QString hash = core::password::hash(core::settings::initialOperatorPassword());
        if (hash.isEmpty())
            throw DbError(QStringLiteral("密码处理失败"));
        return hash;
    }
    if (token.startsWith(QLatin1String("file:"))) {
        QFile f(QDir(dataDirectory).filePath(token.mid(5)));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("找不到数据文件 %1").arg(f.fileName()));
        return f.readAll();
    }
    throw DbError(QStringLiteral("未知的占位符 {{%1}}").arg(token));
}

// One shipped row: its ledger key and the statement that inserts it, with
// its values (a CSV row) or the tokens bound in place of its "?" (a rows
// file's statement; files are read only when the row is inserted).
struct ShippedRow {
    QString key;
    QString sql;
    QVariantList values;
    QStringList tokens;
};

// What a data folder ships: the schema scripts, the objects they create and
// the rows, as read from its files.
struct Shipped {
    QStringList scripts;
    QSet<QString> objects; // "type name", name case-folded
    std::vector<ShippedRow> rows;
};

QString objectKey(const QString &type, const QString &name) {
    return type.toLower() + QLatin1Char(' ') + name.toCaseFolded();
}

void readCsv(Shipped &out, const QString &path) {
    const QString table = QFileInfo(path).completeBaseName();
    QStringList lines = readText(path).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return;
    QStringList header = csvFields(lines.takeFirst().trimmed());
    QStringList cols;
    for (const QString &h : header)
        cols << quoteIdent(h.trimmed());
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(quoteIdent(table), cols.join(QLatin1Char(',')),
                                 QStringList(QList<QString>(cols.size(), QStringLiteral("?"))).join(QLatin1Char(',')));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList f = csvFields(line);
        if (f.size() != header.size())
            throw DbError(QStringLiteral("%1: 列数不符: %2").arg(path, line));
        QVariantList values;
        for (const QString &v : f)
            values << v;
        out.rows.push_back({table + QLatin1Char('/') + f[0], sql, values, {}});
    }
}

void readSqlRows(Shipped &out, const QString &path) {
    const QString marker = QStringLiteral("-- row:");
    static const QRegularExpression token(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    QString key, body;
    auto flush = [&]() {
        QString sql = body.trimmed();
        body.clear();
        if (key.isEmpty() || sql.isEmpty())
            return;
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        QStringList tokens;
        for (auto m = token.match(sql); m.hasMatch(); m = token.match(sql, m.capturedStart())) {
            tokens << m.captured(1);
            sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("?"));
        }
        out.rows.push_back({key, sql, {}, tokens});
    };
    for (const QString &line : readText(path).split(QLatin1Char('\n'))) {
        if (line.startsWith(marker)) {
            flush();
            key = line.mid(marker.size()).trimmed();
        } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
            body += line + QLatin1Char('\n');
        }
    }
    flush();
}

Shipped readShipped(const QString &dataDirectory) {
    const QDir dir(dataDirectory);
    if (!dir.exists(QStringLiteral("schema")))
        throw DbError(QStringLiteral("找不到数据目录 %1").arg(dataDirectory));
    Shipped out;
    // Every object of the schema is made by "create … if not exists NAME".
    static const QRegularExpression created(
        QStringLiteral("create\\s+(table|index|trigger|view)\\s+if\\s+not\\s+exists\\s+[\"`\\[]?([^\\s\"`\\]\\(]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QDir schema(dir.filePath(QStringLiteral("schema")));
    for (const QString &f : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        out.scripts << readText(schema.filePath(f));
        for (auto it = created.globalMatch(out.scripts.last()); it.hasNext();) {
            const auto m = it.next();
            out.objects.insert(objectKey(m.captured(1), m.captured(2)));
        }
    }
    const QDir rows(dir.filePath(QStringLiteral("rows")));
    for (const QString &f : rows.entryList({QStringLiteral("*.csv"), QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        if (f.endsWith(QLatin1String(".csv")))
            readCsv(out, rows.filePath(f));
        else
            readSqlRows(out, rows.filePath(f));
    }
    return out;
}

QSet<QString> ledgerKeys(Database &db) {
    QSet<QString> keys;
    db.eachText(QStringLiteral("select row_key from sys_shipped_rows"), {}, [&](const QString &k) { keys.insert(k); });
    return keys;
}

// True when the database holds every object and every shipped row (or the
// user's own version of it) of the data folder. Reads only.
bool holdsAll(Database &db, const Shipped &shipped) {
    if (!db.hasTable(QStringLiteral("sys_shipped_rows")))
        return false;
    QSet<QString> present;
    for (const auto &r : db.query(QStringLiteral("select type, name from sqlite_master")).rows)
        present.insert(objectKey(r[0].toString(), r[1].toString()));
    for (const QString &o : shipped.objects)
        if (!present.contains(o))
            return false;
    if (db.hasTable(QStringLiteral("KD_业务_快递_开单_OK")) && !historysearch::isSetUp(db))
        return false;
    const QSet<QString> ledger = ledgerKeys(db);
    for (const ShippedRow &row : shipped.rows)
        if (!ledger.contains(row.key))
            return false;
    return true;
}

} // namespace

void apply(Database &db, const QString &dataDirectory) {
    const Shipped shipped = readShipped(dataDirectory);
    // The write lock only when something is missing: another program's long
    // write then never holds up a start that has nothing to add.
    if (holdsAll(db, shipped))
        return;
    platform::Transaction tx(db);
    db.exec(QStringLiteral("create table if not exists sys_shipped_rows (row_key TEXT PRIMARY KEY)"));
    for (const QString &script : shipped.scripts)
        db.execScript(script);
    // The history's keyword index: its tables and triggers only. The rows
    // already there wait for the start-up window, which shows its progress.
    if (db.hasTable(QStringLiteral("KD_业务_快递_开单_OK")))
        historysearch::ensure(db);
    // Read again inside the write lock: another program may have just added them.
    QSet<QString> ledger = ledgerKeys(db);
    for (const ShippedRow &row : shipped.rows) {
        if (ledger.contains(row.key))
            continue;
        QVariantList params = row.values;
        for (const QString &t : row.tokens)
            params << tokenValue(t, dataDirectory);
        db.exec(row.sql, params);
        db.exec(QStringLiteral("insert into sys_shipped_rows (row_key) values (?)"), {row.key});
        ledger.insert(row.key);
    }
    tx.commit();
}

void prepare(const QString &dbPath, const QString &key, const QString &dataDirectory) {
    Database db;
    if (QFileInfo::exists(dbPath))
        db.open(dbPath, key);
    else
        db.create(dbPath, key);
    apply(db, dataDirectory);
}

} // namespace core::dbsetup
