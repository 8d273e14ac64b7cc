#pragma once
// Address book rows for the tests, written straight into the tables.
#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "tests/common/testenv.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <thread>

namespace booktest {

inline platform::Database &db() { return MainModule::db(); }

// Column → value from {{"姓名", "张三"}, …}.
inline QMap<QString, QVariant> f(std::initializer_list<std::pair<const char *, QVariant>> l) {
    QMap<QString, QVariant> m;
    for (const auto &p : l)
        m.insert(QString::fromUtf8(p.first), p.second);
    return m;
}

struct Person {
    qint64 id;
    QMap<QString, QVariant> fields; // column → value; missing columns stay Null
};

// Inserts a row; 拼音码 follows 姓名 unless given.
inline void addRow(const QString &table, const Person &p) {
    QStringList cols{QStringLiteral("编号")};
    QVariantList vals{p.id};
    for (auto it = p.fields.cbegin(); it != p.fields.cend(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    if (p.fields.contains(QStringLiteral("姓名")) && !p.fields.contains(QStringLiteral("拼音码"))) {
        cols << QStringLiteral("拼音码");
        vals << MainModule::get_PinYinMa(p.fields.value(QStringLiteral("姓名")).toString());
    }
    QStringList marks(cols.size(), QStringLiteral("?"));
    db().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              vals);
}

// Another program on the same folder, in the middle of adding a row: its
// insert is written but not committed until 0.3 s later, so this
// program's own add runs while the other holds the write lock.
class OtherProgramAdding {
public:
    OtherProgramAdding(const QString &dbPath, const QString &insert) : m_db(testenv::openDb(dbPath)) {
        m_db->begin();
        m_db->exec(insert);
        m_commit = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            m_db->commit();
        });
    }
    ~OtherProgramAdding() { m_commit.join(); }

private:
    std::unique_ptr<platform::Database> m_db;
    std::thread m_commit;
};

// 姓名 of each row of a record set, in order.
inline QStringList names(const platform::RecordSet &rs) {
    QStringList out;
    for (int r = 0; r < rs.size(); ++r)
        out << rs.text(r, QStringLiteral("姓名"));
    return out;
}

// Every value of every row as text ("<NULL>" for Null), to compare record sets.
inline QStringList dump(const platform::RecordSet &rs) {
    QStringList out{rs.columns.join(QLatin1Char('|'))};
    for (const auto &row : rs.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<NULL>") : QStringLiteral("%1:%2").arg(v.typeName(), v.toString()));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace booktest
