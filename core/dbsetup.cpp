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

class Ledger {
public:
    explicit Ledger(Database &db) : m_db(db) {
        for (auto &r : db.query(QStringLiteral("select row_key from sys_shipped_rows")).rows)
            m_keys.insert(r[0].toString());
    }
    bool has(const QString &key) const { return m_keys.contains(key); }
    void add(const QString &key) {
        m_db.exec(QStringLiteral("insert into sys_shipped_rows (row_key) values (?)"), {key});
        m_keys.insert(key);
    }

private:
    Database &m_db;
    QSet<QString> m_keys;
};

void applyCsv(Database &db, Ledger &ledger, const QString &path) {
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
        const QString key = table + QLatin1Char('/') + f[0];
        if (ledger.has(key))
            continue;
        QVariantList params;
        for (const QString &v : f)
            params << v;
        db.exec(sql, params);
        ledger.add(key);
    }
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

void applySqlRows(Database &db, Ledger &ledger, const QString &path, const QString &dataDirectory) {
    const QString marker = QStringLiteral("-- row:");
    static const QRegularExpression token(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    QString key, body;
    auto flush = [&]() {
        if (key.isEmpty() || body.trimmed().isEmpty() || ledger.has(key)) {
            body.clear();
            return;
        }
        QString sql = body.trimmed();
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        QVariantList params;
        for (auto m = token.match(sql); m.hasMatch(); m = token.match(sql, m.capturedStart())) {
            params << tokenValue(m.captured(1), dataDirectory);
            sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("?"));
        }
        db.exec(sql, params);
        ledger.add(key);
        body.clear();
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

} // namespace

void apply(Database &db, const QString &dataDirectory) {
    QDir dir(dataDirectory);
    if (!dir.exists(QStringLiteral("schema")))
        throw DbError(QStringLiteral("找不到数据目录 %1").arg(dataDirectory));
    platform::Transaction tx(db);
    db.exec(QStringLiteral("create table if not exists sys_shipped_rows (row_key TEXT PRIMARY KEY)"));
    QDir schema(dir.filePath(QStringLiteral("schema")));
    for (const QString &f : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        db.execScript(readText(schema.filePath(f)));
    // The history's keyword index: its tables and triggers only. The rows
    // already there wait for the start-up window, which shows its progress.
    if (db.hasTable(QStringLiteral("KD_业务_快递_开单_OK")))
        historysearch::ensure(db);
    Ledger ledger(db);
    QDir rows(dir.filePath(QStringLiteral("rows")));
    for (const QString &f : rows.entryList({QStringLiteral("*.csv"), QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        if (f.endsWith(QLatin1String(".csv")))
            applyCsv(db, ledger, rows.filePath(f));
        else
            applySqlRows(db, ledger, rows.filePath(f), dataDirectory);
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
