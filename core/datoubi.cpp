// The routing mark (大头笔): province, city and district of a free-text
// address, searched in the region tables and composed as the user chose.
#include "core/my_mod.h"

#include "core/mod_ini.h"

#include <QSet>

namespace my_mod {

namespace {

const QString kBlank = QStringLiteral("空白");

// Plain substring test on the address as passed: nothing occurs in an empty
// text, an empty text occurs in any other.
bool occurs(const QString &text, const QString &part) { return !text.isEmpty() && text.contains(part); }

void removeName(QString &text, const QString &name) {
    if (!name.isEmpty())
        text.remove(name);
}

// What the region search found in an address.
struct RegionMatch {
    // False when the search ended early: a fourth province or district
    // candidate, or no city to search districts in.
    bool complete = true;
    // A climb to the city or the province found no row; the routing mark
    // then ends with what it had, the separate names keep what was found.
    bool climbMissed = false;
    QString province, city, district;
    // The names found so far, in the order found: the routing mark of a
    // search that ended early.
    QString interim;
};

RegionMatch searchRegions(const QString &address, const RegionSet &r) {
    RegionMatch m;
    auto endEarly = [&m] {
        m.complete = false;
        return m;
    };

    // Provinces named in the address, at most three.
    int candidates[3];
    int nCandidates = 0;
    const auto &provinces = r.provinces();
    for (int i = 0; i < int(provinces.size()); ++i) {
        if (!occurs(address, provinces[size_t(i)].name))
            continue;
        if (nCandidates == 3)
            return endEarly();
        candidates[nCandidates++] = i;
    }
    int province = -1;
    if (nCandidates == 1) {
        province = candidates[0];
        m.interim = provinces[size_t(province)].name;
    }

    // A city of a candidate province; "中山" inside "中山路" is a street, not a city.
    const auto &cities = r.cities();
    int city = -1;
    QSet<QString> walkedCityIds;
    for (int slot = 0; slot < nCandidates; ++slot) {
        const RegionSet::Province &p = provinces[size_t(candidates[slot])];
        for (int ci : r.citiesOf(p.id)) {
            const RegionSet::City &c = cities[size_t(ci)];
            const QString two = c.name.left(2);
            if (occurs(address, two) && !occurs(address, two + QChar(u'路'))) {
                city = ci;
                province = candidates[slot];
                if (m.interim.isEmpty())
                    m.interim = p.name;
                m.interim += QLatin1Char(' ') + c.name;
                break;
            }
            walkedCityIds.insert(c.id);
        }
    }

    // No province yet: any city named in the address.
    if (province < 0) {
        city = r.firstCityIn(address);
        if (city >= 0)
            m.interim += QLatin1Char(' ') + cities[size_t(city)].name;
    }

    QString cityId;
    if (city >= 0) {
        m.city = cities[size_t(city)].name;
        cityId = cities[size_t(city)].id;
        int found[3];
        int nFound = 0;
        for (int di : r.districtsOf(cityId)) {
            if (!occurs(address, r.cleanDistrict(di).left(2)))
                continue;
            if (nFound == 3)
                return endEarly();
            found[nFound++] = di;
        }
        if (nFound == 1)
            m.district = r.cleanDistrict(found[0]);
        else if (nFound == 2)
            // The first may only echo the city's own name (a district named
            // after its city): then the second is meant.
            m.district = occurs(m.city, r.cleanDistrict(found[0]).left(2)) ? r.cleanDistrict(found[1])
                                                                            : r.cleanDistrict(found[0]);
    } else if (!walkedCityIds.isEmpty()) {
        // No city named: a district of the cities walked gives the city.
        const int di = r.firstDistrictIn(address, walkedCityIds);
        if (di >= 0) {
            const QString name = r.cleanDistrict(di);
            if (name.contains(QChar(u'市')))
                m.city = name; // a county-level city
            else
                m.district = name;
            m.interim += QLatin1Char(' ') + name;
            // The city is the found row's own; another city may have a
            // district of the same name (鼓楼 of 南京 and of 福州).
            cityId = r.districts()[size_t(di)].father;
            if (m.city.isEmpty()) {
                const int ci = r.cityById(cityId);
                if (ci < 0) {
                    m.climbMissed = true;
                } else {
                    m.city = cities[size_t(ci)].name;
                    m.interim = m.city + QLatin1Char(' ') + m.interim;
                }
            }
        }
    } else {
        return endEarly();
    }

    if (province >= 0) {
        m.province = provinces[size_t(province)].name;
    } else if (!cityId.isEmpty()) {
        const int ci = r.cityById(cityId);
        const int pi = ci < 0 ? -1 : r.provinceById(cities[size_t(ci)].father);
        if (pi < 0)
            m.climbMissed = true;
        else
            m.province = provinces[size_t(pi)].name;
    }
    return m;
}

} // namespace

QString get_DaTouBi(const QString &address, const QString &mode) {
    if (mode == kBlank)
        return QString();
    std::shared_ptr<const RegionSet> regions = sharedRegions();
    if (!regions)
        return QString(); // the region tables cannot be read: the search ends before it found anything
    return get_DaTouBi(address, mode, *regions);
}

QString get_DaTouBi(const QString &address, const QString &modeIn, const RegionSet &r) {
    if (modeIn == kBlank)
        return QString();
    const QString mode = modeIn.isEmpty() ? QStringLiteral("省市") : modeIn;
    const RegionMatch m = searchRegions(address, r);
    if (!m.complete || m.climbMissed)
        return m.interim;

    QString text = m.province + QLatin1Char(' ') + m.city + QLatin1Char(' ') + m.district;
    const bool withProvince = mode.contains(QChar(u'省'));
    const bool withCity = mode.contains(QChar(u'市'));
    const bool withDistrict = mode.contains(QChar(u'区'));
    if (withProvince || !occurs(m.city, m.province)) {
        if (!withProvince)
            removeName(text, m.province);
        if (!withCity)
            removeName(text, m.city);
        if (!withDistrict)
            removeName(text, m.district);
    } else {
        // A municipality (北京, 上海, 天津, 重庆): the city stands for the province.
        text = m.city + QLatin1Char(' ') + m.district;
        if (!withCity)
            removeName(text, m.city);
        if (!withDistrict)
            removeName(text, m.district);
    }
    return text;
}

void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district) {
    std::shared_ptr<const RegionSet> regions = sharedRegions();
    if (regions)
        get_ShengShiQu(address, province, city, district, *regions);
}

void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district,
                    const RegionSet &r) {
    const RegionMatch m = searchRegions(address, r);
    if (!m.complete)
        return;
    province = m.province;
    city = m.city;
    district = m.district;
}

QString get_DaTouBiCS() {
    QString value;
    mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), value);
    return value;
}

} // namespace my_mod
