#pragma once
// The region tables (base_省份, base_城市, base_区县) held in memory, in table
// order, with the lookups the routing-mark search needs.
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace platform { class Database; }

namespace my_mod {

class RegionSet {
public:
    struct Province {
        Province(QString id_, QString name_, QString fullName_ = {})
            : id(std::move(id_)), name(std::move(name_)), fullName(std::move(fullName_)) {}
        QString id;       // provinceID
        QString name;     // 简称
        QString fullName; // 名称, may be empty
    };
    struct City {
        City(QString id_, QString name_, QString father_, QString fullName_ = {})
            : id(std::move(id_)), name(std::move(name_)), father(std::move(father_)), fullName(std::move(fullName_)) {}
        QString id;       // cityID
        QString name;     // 简称
        QString father;   // provinceID of its province
        QString fullName; // 名称, may be empty
    };
    struct District {
        District(QString name_, QString father_, QString fullName_ = {}, QString id_ = {})
            : name(std::move(name_)), father(std::move(father_)), fullName(std::move(fullName_)), id(std::move(id_)) {}
        QString name;     // 简称 as stored
        QString father;   // cityID of its city
        QString fullName; // 名称, may be empty
        QString id;       // districtID, may be empty
    };
    enum Level { ProvinceLevel, CityLevel, DistrictLevel };
    // A region name standing at a place of a text.
    struct NameMatch {
        Level level;
        int row;
        qsizetype start;
        qsizetype end; // after the name and a level word that follows a short name (省, 市, 区 …)
        // Written as a region: its full name, or its short name with a level word.
        bool confirmed;
        // A bare short name followed by a street word (路, 东路, 大道, 街 …): a street.
        bool streetLike;
        bool alias; // a county-level city's name without 市
        bool wordLeft; // a short name whose level word follows, not taken with it
        // A city's bare short name followed by a district's level word
        // (朝阳区, 中山区): a district of that name, not the city.
        bool districtWord = false;
        // A district's first characters with its level word (青龙县 for
        // 青龙满族自治县, 浦东区 for 浦东新区), or a forest district without
        // it (神农架), unique within its city.
        bool shortened = false;
        bool uniqueInProvince = false; // shortened: unique within the province too
        // Written as its row's full name, or with its row's own level word
        // (恩施州 for 恩施土家族苗族自治州; 恩施市 is the county-level city).
        bool ownWord = false;
    };
    // Who a district name written alone (朝阳区) belongs to: its city id
    // when one city has a district of that name, else "", and its province
    // id when the cities lie in one province, else "".
    struct Owner {
        QString city, province;
    };

    RegionSet() = default;
    RegionSet(std::vector<Province> provinces, std::vector<City> cities, std::vector<District> districts);
    // Reads the three tables in table order. Throws platform::DbError.
    static RegionSet load(platform::Database &db);

    const std::vector<Province> &provinces() const { return m_provinces; }
    const std::vector<City> &cities() const { return m_cities; }
    const std::vector<District> &districts() const { return m_districts; }

    // District name without blanks and full-width blanks.
    const QString &cleanDistrict(int i) const { return m_cleanDistricts[size_t(i)]; }
    // Cities whose father is the province id, in table order.
    const std::vector<int> &citiesOf(const QString &provinceId) const;
    // First row with that id, -1 when none.
    int cityById(const QString &id) const;
    // A province's group row (省直辖县级行政区划): the county-level places
    // under it stand for their city.
    bool isGroupCity(int city) const;
    int provinceById(const QString &id) const;
    // The region names of the level that start at pos in text, longest first;
    // a short name followed by its level word is given with and without it.
    void namesAt(const QString &text, qsizetype pos, Level level, std::vector<NameMatch> &out) const;
    // The owner of a district's name as written: of its full name where it
    // is written so (or with its own level word), else of its short name.
    const Owner &districtOwner(int district, bool ownWord) const;
    // Whether another city of the district's province has a district of its
    // name as written (桥西区 in 石家庄 and 张家口): under the province alone
    // the name names none of them.
    bool districtSharedInProvince(int district, bool ownWord) const;

private:
    void buildIndex();
    void addName(Level level, int row, const QString &text, bool full, QChar own, bool countyCity = false);
    void addShortenedNames(const std::vector<QString> &fullNames);
    std::vector<Province> m_provinces;
    std::vector<City> m_cities;
    std::vector<District> m_districts;
    std::vector<QString> m_cleanDistricts;
    QHash<QString, std::vector<int>> m_citiesOf;
    QHash<QString, int> m_cityById, m_provinceById;
    struct Name {
        Level level;
        int row;
        QString text;
        bool full; // the full name (or a short name equal to it): needs no level word
        bool countyCity; // a county-level city's name without 市: 市 is its only level word
        bool shortened = false;
        bool uniqueInProvince = false;
        QChar own; // the last character of the row's full name
        bool bare = false; // shortened without a level word (神农架): not written as a region
    };
    // Names by the two UTF-16 units they start with, per level; names shorter
    // than two units are kept apart and tested one by one.
    std::vector<Name> m_names;
    QHash<quint32, std::vector<int>> m_namesByPair[3];
    std::vector<int> m_singleNames[3];
    // Per district row: the owners of its short and of its full name, and
    // whether another city of its province shares either.
    struct RowOwners {
        Owner byShort, byFull;
        bool shortShared, fullShared;
    };
    std::vector<RowOwners> m_ownersOfRow;
};

// The region rows of the shared connection, read at the first use and again
// whenever they were changed through it or the connection was replaced;
// nullptr when they cannot be read.
std::shared_ptr<const RegionSet> sharedRegions();

} // namespace my_mod
