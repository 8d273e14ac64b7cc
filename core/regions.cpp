#include "core/regions.h"

#include "core/mainmodule.h"
#include "platform/db.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <limits>

namespace my_mod {

namespace {

const std::vector<int> kNone;

// A text "contains" another the way the search has always tested it: nothing
// occurs in an empty text, and an empty text occurs in any other.
bool occurs(const QString &text, const QString &part) { return !text.isEmpty() && text.contains(part); }

quint32 pairKey(QChar a, QChar b) { return (quint32(a.unicode()) << 16) | b.unicode(); }

} // namespace

RegionSet::RegionSet(std::vector<Province> provinces, std::vector<City> cities, std::vector<District> districts)
    : m_provinces(std::move(provinces)), m_cities(std::move(cities)), m_districts(std::move(districts)) {
    buildIndex();
}

RegionSet RegionSet::load(platform::Database &db) {
    std::vector<Province> provinces;
    std::vector<City> cities;
    std::vector<District> districts;
    platform::RecordSet rs = db.query(QStringLiteral("select provinceID, 简称 from base_省份 order by rowid"));
    provinces.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        provinces.push_back({rs.text(i, QStringLiteral("provinceID")), rs.text(i, QStringLiteral("简称"))});
    rs = db.query(QStringLiteral("select cityID, 简称, father from base_城市 order by rowid"));
    cities.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        cities.push_back({rs.text(i, QStringLiteral("cityID")), rs.text(i, QStringLiteral("简称")),
                          rs.text(i, QStringLiteral("father"))});
    rs = db.query(QStringLiteral("select 简称, father from base_区县 order by rowid"));
    districts.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        districts.push_back({rs.text(i, QStringLiteral("简称")), rs.text(i, QStringLiteral("father"))});
    return RegionSet(std::move(provinces), std::move(cities), std::move(districts));
}

void RegionSet::buildIndex() {
    for (int i = 0; i < int(m_provinces.size()); ++i)
        if (!m_provinceById.contains(m_provinces[size_t(i)].id))
            m_provinceById.insert(m_provinces[size_t(i)].id, i);
    for (int i = 0; i < int(m_cities.size()); ++i) {
        const City &c = m_cities[size_t(i)];
        if (!m_cityById.contains(c.id))
            m_cityById.insert(c.id, i);
        m_citiesOf[c.father].push_back(i);
        if (c.name.size() < 2)
            m_shortCities.push_back(i);
        else
            m_cityByPair[pairKey(c.name[0], c.name[1])].push_back(i);
    }
    m_cleanDistricts.reserve(m_districts.size());
    for (int i = 0; i < int(m_districts.size()); ++i) {
        const District &d = m_districts[size_t(i)];
        QString clean = d.name;
        clean.remove(QChar(0x3000)).remove(QLatin1Char(' '));
        m_districtsOf[d.father].push_back(i);
        if (clean.size() < 2)
            m_shortDistricts.push_back(i);
        else
            m_districtByPair[pairKey(clean[0], clean[1])].push_back(i);
        m_cleanDistricts.push_back(std::move(clean));
    }
}

const std::vector<int> &RegionSet::citiesOf(const QString &provinceId) const {
    auto it = m_citiesOf.constFind(provinceId);
    return it == m_citiesOf.cend() ? kNone : *it;
}

const std::vector<int> &RegionSet::districtsOf(const QString &cityId) const {
    auto it = m_districtsOf.constFind(cityId);
    return it == m_districtsOf.cend() ? kNone : *it;
}

int RegionSet::cityById(const QString &id) const { return m_cityById.value(id, -1); }

int RegionSet::provinceById(const QString &id) const { return m_provinceById.value(id, -1); }

// Both searches below look a row up by the character pairs of the text
// instead of testing every row: the same first row in table order, found in
// a few hash lookups.
int RegionSet::firstCityIn(const QString &text) const {
    if (text.isEmpty())
        return -1;
    int best = std::numeric_limits<int>::max();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        auto it = m_cityByPair.constFind(pairKey(text[i], text[i + 1]));
        if (it != m_cityByPair.cend())
            best = std::min(best, it->front());
    }
    for (int i : m_shortCities) {
        if (i >= best)
            break;
        if (occurs(text, m_cities[size_t(i)].name.left(2))) {
            best = i;
            break;
        }
    }
    return best == std::numeric_limits<int>::max() ? -1 : best;
}

int RegionSet::firstDistrictIn(const QString &text, const QSet<QString> &cityIds) const {
    if (text.isEmpty() || cityIds.isEmpty())
        return -1;
    int best = std::numeric_limits<int>::max();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        auto it = m_districtByPair.constFind(pairKey(text[i], text[i + 1]));
        if (it == m_districtByPair.cend())
            continue;
        for (int d : *it) {
            if (d >= best)
                break;
            if (cityIds.contains(m_districts[size_t(d)].father)) {
                best = d;
                break;
            }
        }
    }
    for (int i : m_shortDistricts) {
        if (i >= best)
            break;
        if (cityIds.contains(m_districts[size_t(i)].father) && occurs(text, m_cleanDistricts[size_t(i)])) {
            best = i;
            break;
        }
    }
    return best == std::numeric_limits<int>::max() ? -1 : best;
}

namespace {

// Region changes made through the program's connection: the temporary
// triggers below count them. A closed connection drops its triggers; the
// count of closed ones tells a new connection from an old one at the same
// address.
quint64 g_regionChanges = 0;
quint64 g_closedConnections = 0;

void regionChanged(sqlite3_context *, int, sqlite3_value **) { ++g_regionChanges; }
void connectionClosed(void *) { ++g_closedConnections; }

// Temporary triggers (they live in the connection, not in the file) count
// every change of the region tables made through the connection and stamp
// it with a new random value in a temporary table: a change rolled back, to
// a savepoint too, takes its stamp with it.
void watchRegions(platform::Database &db) {
    if (sqlite3_create_function_v2(db.handle(), "sys_region_changed", 0, SQLITE_UTF8, &g_regionChanges,
                                   &regionChanged, nullptr, nullptr, &connectionClosed) != SQLITE_OK)
        throw platform::DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    // All or nothing, also inside a caller's transaction.
    QString script = QStringLiteral("savepoint sys_region_stamp;"
                                    "create temp table if not exists sys_region_stamp (n integer);"
                                    "delete from temp.sys_region_stamp;"
                                    "insert into temp.sys_region_stamp values (0);");
    for (const char *t : {"base_省份", "base_城市", "base_区县"})
        for (const char *op : {"insert", "update", "delete"})
            script += QStringLiteral("create temp trigger if not exists \"sys_region_stamp_%1_%2\" after %2 "
                                     "on main.%1 begin update sys_region_stamp set n = random(); "
                                     "select sys_region_changed(); end;")
                          .arg(QString::fromUtf8(t), QString::fromUtf8(op));
    script += QStringLiteral("release sys_region_stamp;");
    try {
        db.execScript(script);
    } catch (const platform::DbError &) {
        try {
            db.execScript(QStringLiteral("rollback to sys_region_stamp; release sys_region_stamp;"));
        } catch (const platform::DbError &) {
        }
        throw;
    }
}

qint64 regionStamp(platform::Database &db) {
    return db.scalar(QStringLiteral("select n from temp.sys_region_stamp")).toLongLong();
}

} // namespace

// The region tables change only when rows are shipped or a database is
// restored, but the search runs on every change of an address: keep one copy
// and read it again only when the tables really changed. The check asks the
// database nothing in the common case: changes through this connection are
// counted by its triggers, another program's commits show in the data
// version, and a copy read inside a transaction is held against the stamp
// until the transaction has ended, for a rollback fires no trigger.
std::shared_ptr<const RegionSet> sharedRegions() {
    struct Cache {
        sqlite3 *handle = nullptr;
        quint64 closed = 0;
        quint64 changes = 0;
        qint64 version = 0;
        bool inTransaction = false;
        qint64 stamp = 0;
        std::shared_ptr<const RegionSet> set;
    };
    static Cache cache;
    try {
        platform::Database &db = MainModule::db();
        sqlite3 *handle = db.handle();
        bool reload = !cache.set || handle != cache.handle || g_closedConnections != cache.closed;
        if (reload) {
            cache.set.reset();
            watchRegions(db);
            cache.handle = handle;
            cache.closed = g_closedConnections;
        }
        reload = reload || g_regionChanges != cache.changes;
        if (!reload && cache.inTransaction) {
            reload = regionStamp(db) != cache.stamp;
            cache.inTransaction = db.inTransaction();
        }
        const qint64 version = db.dataVersion();
        if (reload || version != cache.version) {
            cache.changes = g_regionChanges;
            cache.version = version;
            cache.inTransaction = db.inTransaction();
            if (cache.inTransaction)
                cache.stamp = regionStamp(db);
            cache.set = std::make_shared<const RegionSet>(RegionSet::load(db));
        }
        return cache.set;
    } catch (const platform::DbError &) {
        cache.set.reset();
        return nullptr;
    }
}

} // namespace my_mod
