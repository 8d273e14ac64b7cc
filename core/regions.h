#pragma once
// The region tables (base_省份, base_城市, base_区县) held in memory, in table
// order, with the lookups the routing-mark search needs.
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace platform { class Database; }

namespace my_mod {

class RegionSet {
public:
    struct Province {
        QString id;   // provinceID
        QString name; // 简称
    };
    struct City {
        QString id;     // cityID
        QString name;   // 简称
        QString father; // provinceID of its province
    };
    struct District {
        QString name;   // 简称 as stored
        QString father; // cityID of its city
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
    // Rows whose father is id, in table order.
    const std::vector<int> &citiesOf(const QString &provinceId) const;
    const std::vector<int> &districtsOf(const QString &cityId) const;
    // First row with that id, -1 when none.
    int cityById(const QString &id) const;
    int provinceById(const QString &id) const;
    // First city in table order whose first two name characters occur in text.
    int firstCityIn(const QString &text) const;
    // First district in table order whose father is one of cityIds and whose
    // cleaned name's first two characters occur in text; -1 when none.
    int firstDistrictIn(const QString &text, const QSet<QString> &cityIds) const;

private:
    void buildIndex();
    std::vector<Province> m_provinces;
    std::vector<City> m_cities;
    std::vector<District> m_districts;
    std::vector<QString> m_cleanDistricts;
    QHash<QString, std::vector<int>> m_citiesOf, m_districtsOf;
    QHash<QString, int> m_cityById, m_provinceById;
    // Rows by the two UTF-16 units their (cleaned) name starts with; names
    // shorter than two units are kept apart and tested one by one.
    QHash<quint32, std::vector<int>> m_cityByPair, m_districtByPair;
    std::vector<int> m_shortCities, m_shortDistricts;
};

// The region rows of the shared connection, read at the first use and again
// whenever they were changed through it or the connection was replaced;
// nullptr when they cannot be read.
std::shared_ptr<const RegionSet> sharedRegions();

} // namespace my_mod
