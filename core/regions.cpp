#include "core/regions.h"

#include "core/mainmodule.h"
#include "platform/db.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <optional>

namespace my_mod {

namespace {

const std::vector<int> kNone;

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
    platform::RecordSet rs =
        db.query(QStringLiteral("select provinceID, 简称, 名称 from base_省份 order by rowid"));
    provinces.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        provinces.push_back({rs.text(i, QStringLiteral("provinceID")), rs.text(i, QStringLiteral("简称")),
                             rs.text(i, QStringLiteral("名称"))});
    rs = db.query(QStringLiteral("select cityID, 简称, 名称, father from base_城市 order by rowid"));
    cities.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        cities.push_back({rs.text(i, QStringLiteral("cityID")), rs.text(i, QStringLiteral("简称")),
                          rs.text(i, QStringLiteral("father")), rs.text(i, QStringLiteral("名称"))});
    rs = db.query(QStringLiteral("select districtID, 简称, 名称, father from base_区县 order by rowid"));
    districts.reserve(size_t(rs.size()));
    for (int i = 0; i < rs.size(); ++i)
        districts.push_back({rs.text(i, QStringLiteral("简称")), rs.text(i, QStringLiteral("father")),
                             rs.text(i, QStringLiteral("名称")), rs.text(i, QStringLiteral("districtID"))});
    return RegionSet(std::move(provinces), std::move(cities), std::move(districts));
}

void RegionSet::addName(Level level, int row, const QString &text, bool full, QChar own, bool countyCity) {
    if (text.isEmpty())
        return;
    const int i = int(m_names.size());
    m_names.push_back({level, row, text, full, countyCity, false, false, own, false});
    if (text.size() < 2)
        m_singleNames[level].push_back(i);
    else
        m_namesByPair[level][pairKey(text[0], text[1])].push_back(i);
}

void RegionSet::buildIndex() {
    // A short name equal to the full name is written as a region already.
    auto addBoth = [this](Level level, int row, const QString &shortName, const QString &fullName) {
        QString full = fullName;
        full.remove(QChar(0x3000)).remove(QLatin1Char(' '));
        const QChar own = full.isEmpty() ? QChar() : full.back();
        addName(level, row, shortName, shortName == full, own);
        if (full != shortName)
            addName(level, row, full, true, own);
    };
    for (int i = 0; i < int(m_provinces.size()); ++i) {
        const Province &p = m_provinces[size_t(i)];
        if (!m_provinceById.contains(p.id))
            m_provinceById.insert(p.id, i);
        addBoth(ProvinceLevel, i, p.name, p.fullName);
    }
    for (int i = 0; i < int(m_cities.size()); ++i) {
        const City &c = m_cities[size_t(i)];
        if (!m_cityById.contains(c.id))
            m_cityById.insert(c.id, i);
        m_citiesOf[c.father].push_back(i);
        addBoth(CityLevel, i, c.name, c.fullName);
    }
    m_cleanDistricts.reserve(m_districts.size());
    for (int i = 0; i < int(m_districts.size()); ++i) {
        const District &d = m_districts[size_t(i)];
        QString clean = d.name;
        clean.remove(QChar(0x3000)).remove(QLatin1Char(' '));
        addBoth(DistrictLevel, i, clean, d.fullName);
        // A county-level city keeps 市 in its short name; it is written without too.
        if (clean.size() > 2 && clean.endsWith(QChar(u'市')))
            addName(DistrictLevel, i, clean.chopped(1), false, QChar(u'市'), true);
        m_cleanDistricts.push_back(std::move(clean));
    }
    // Who each name belongs to: one city, or the cities of one province;
    // and within each province.
    QHash<QString, Owner> shortOwners, fullOwners, shortInProvince, fullInProvince;
    std::vector<QString> full(m_districts.size());
    auto own = [](QHash<QString, Owner> &owners, const QString &key, const Owner &owner) {
        auto it = owners.find(key);
        if (it == owners.end()) {
            owners.insert(key, owner);
            return;
        }
        if (it->city != owner.city)
            it->city.clear();
        if (it->province != owner.province)
            it->province.clear();
    };
    std::vector<QString> inProvince(m_districts.size()); // the province's id and a separator, to key a name by
    for (size_t i = 0; i < m_districts.size(); ++i) {
        const District &d = m_districts[i];
        const int city = cityById(d.father);
        const Owner owner{d.father, city < 0 ? QString() : m_cities[size_t(city)].father};
        full[i] = d.fullName;
        full[i].remove(QChar(0x3000)).remove(QLatin1Char(' '));
        inProvince[i] = owner.province + QChar();
        own(shortOwners, m_cleanDistricts[i], owner);
        own(shortInProvince, inProvince[i] + m_cleanDistricts[i], owner);
        if (!full[i].isEmpty()) {
            own(fullOwners, full[i], owner);
            own(fullInProvince, inProvince[i] + full[i], owner);
        }
    }
    m_ownersOfRow.reserve(m_districts.size());
    for (size_t i = 0; i < m_districts.size(); ++i) {
        const Owner &byShort = shortOwners[m_cleanDistricts[i]];
        const bool shortShared = shortInProvince[inProvince[i] + m_cleanDistricts[i]].city.isEmpty();
        if (full[i].isEmpty())
            m_ownersOfRow.push_back({byShort, byShort, shortShared, shortShared});
        else
            m_ownersOfRow.push_back(
                {byShort, fullOwners[full[i]], shortShared, fullInProvince[inProvince[i] + full[i]].city.isEmpty()});
    }
    addShortenedNames(full);
}

// Clerks write an autonomous county, a district of peoples or a new district
// by its first characters and its level word (青龙县 for 青龙满族自治县,
// 梅里斯区, 浦东区 for 浦东新区), and the forest district without its level
// word (神农架). Such a form stands for the row where no other district of its
// city starts with those characters or is written that way; the search takes
// it only under the city, or under the province where it is unique there too.
void RegionSet::addShortenedNames(const std::vector<QString> &full) {
    QHash<QString, std::vector<int>> ofCity, ofProvince;
    for (int i = 0; i < int(m_districts.size()); ++i) {
        const District &d = m_districts[size_t(i)];
        ofCity[d.father].push_back(i);
        const int city = cityById(d.father);
        if (city >= 0)
            ofProvince[m_cities[size_t(city)].father].push_back(i);
    }
    for (int i = 0; i < int(m_districts.size()); ++i) {
        const QString &clean = m_cleanDistricts[size_t(i)];
        const QString &name = full[size_t(i)];
        if (clean.size() < 3 || name.isEmpty())
            continue;
        const QChar word = name.back();
        if (word != u'区' && word != u'县' && word != u'旗')
            continue;
        const int city = cityById(m_districts[size_t(i)].father);
        const std::vector<int> &siblings = ofCity[m_districts[size_t(i)].father];
        const std::vector<int> &province =
            city < 0 ? siblings : ofProvince[m_cities[size_t(city)].father];
        // A form no other district of the city starts with or is written
        // as; whether none of the province does either is kept with it.
        auto add = [&](const QString &written, QStringView first, bool bare) {
            auto clashes = [&](int o) {
                return o != i && (m_cleanDistricts[size_t(o)].startsWith(first) || full[size_t(o)] == written);
            };
            if (std::any_of(siblings.begin(), siblings.end(), clashes))
                return;
            const bool inProvince = std::none_of(province.begin(), province.end(), clashes);
            const int n = int(m_names.size());
            m_names.push_back({DistrictLevel, i, written, !bare, false, true, inProvince, word, bare});
            m_namesByPair[DistrictLevel][pairKey(written[0], written[1])].push_back(n);
        };
        for (qsizetype k = 2; k < clean.size(); ++k) {
            const QString written = clean.left(k) + word;
            if (written != name)
                add(written, QStringView(clean).left(k), false);
        }
        // A forest district, kept under its province's group row, is also
        // written without its level word 林区 (神农架 for 神农架林区), where
        // no city of the province starts so either.
        if (city >= 0 && isGroupCity(city) && name.endsWith(QStringLiteral("林区")) && name.size() >= 4) {
            const QString bare = name.chopped(2);
            const std::vector<int> &cities = citiesOf(m_cities[size_t(city)].father);
            if (std::none_of(cities.begin(), cities.end(),
                             [&](int c) { return m_cities[size_t(c)].name.startsWith(bare); }))
                add(bare, bare, true);
        }
    }
}

const std::vector<int> &RegionSet::citiesOf(const QString &provinceId) const {
    auto it = m_citiesOf.constFind(provinceId);
    return it == m_citiesOf.cend() ? kNone : *it;
}

int RegionSet::cityById(const QString &id) const { return m_cityById.value(id, -1); }

bool RegionSet::isGroupCity(int city) const { return m_cities[size_t(city)].name.contains(QStringLiteral("直辖")); }

int RegionSet::provinceById(const QString &id) const { return m_provinceById.value(id, -1); }

const RegionSet::Owner &RegionSet::districtOwner(int district, bool ownWord) const {
    const RowOwners &owners = m_ownersOfRow[size_t(district)];
    return ownWord ? owners.byFull : owners.byShort;
}

bool RegionSet::districtSharedInProvince(int district, bool ownWord) const {
    const RowOwners &owners = m_ownersOfRow[size_t(district)];
    return ownWord ? owners.fullShared : owners.shortShared;
}

namespace {

// The words that say a short name is written as a region of that level.
bool levelWord(RegionSet::Level level, bool countyCity, QChar c) {
    if (countyCity)
        return c == u'市';
    switch (level) {
    case RegionSet::ProvinceLevel: return c == u'省';
    case RegionSet::CityLevel: return c == u'市' || c == u'州' || c == u'盟';
    case RegionSet::DistrictLevel: return c == u'区' || c == u'县' || c == u'旗';
    }
    return false;
}

// A street word at pos, with or without a direction before it: 路, 中路,
// 大道, 东大街 …
bool streetWordAt(const QString &text, qsizetype pos) {
    static const QString directions = QStringLiteral("东西南北中");
    if (pos < text.size() && directions.contains(text[pos]))
        ++pos;
    if (pos >= text.size())
        return false;
    const QChar c = text[pos];
    if (c == u'路' || c == u'街' || c == u'道' || c == u'巷' || c == u'里' || c == u'弄')
        return true;
    return c == u'大' && pos + 1 < text.size() && (text[pos + 1] == u'道' || text[pos + 1] == u'街');
}

} // namespace

void RegionSet::namesAt(const QString &text, qsizetype pos, Level level, std::vector<NameMatch> &out) const {
    out.clear();
    if (pos >= text.size())
        return;
    auto consider = [&](int i) {
        const Name &n = m_names[size_t(i)];
        if (!QStringView(text).mid(pos).startsWith(n.text))
            return;
        const qsizetype end = pos + n.text.size();
        const bool word = !n.full && !n.bare && end < text.size() && levelWord(level, n.countyCity, text[end]);
        if (word)
            out.push_back({level, n.row, pos, end + 1, true, false, n.countyCity, false, false, false, false,
                           text[end] == n.own});
        const bool districtWord = level == CityLevel && !n.full && end < text.size() &&
                                  levelWord(DistrictLevel, false, text[end]);
        // Without the level word too: 内江市中区 is 内江 and its district 市中.
        out.push_back({level, n.row, pos, end, n.full, !n.full && streetWordAt(text, end), n.countyCity, word,
                       districtWord, n.shortened, n.uniqueInProvince, n.full});
    };
    if (pos + 1 < text.size()) {
        auto it = m_namesByPair[level].constFind(pairKey(text[pos], text[pos + 1]));
        if (it != m_namesByPair[level].cend())
            for (int i : *it)
                consider(i);
    }
    for (int i : m_singleNames[level])
        consider(i);
    // Longest first, then table order.
    std::sort(out.begin(), out.end(), [](const NameMatch &a, const NameMatch &b) {
        if (a.end != b.end)
            return a.end > b.end;
        if (a.alias != b.alias)
            return b.alias;
        if (a.row != b.row)
            return a.row < b.row;
        return a.confirmed > b.confirmed;
    });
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
            // A watch set up inside that transaction went with its rollback:
            // set it up again.
            std::optional<qint64> stamp;
            try {
                stamp = regionStamp(db);
            } catch (const platform::DbError &) {
            }
            if (!stamp) {
                watchRegions(db);
                reload = true;
            } else {
                reload = *stamp != cache.stamp;
            }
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
