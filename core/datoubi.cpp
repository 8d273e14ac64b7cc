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
    // Returned as it stands when the search ends early.
    QString interim;

    // Provinces named in the address, at most three.
    int candidates[3];
    int nCandidates = 0;
    const auto &provinces = r.provinces();
    for (int i = 0; i < int(provinces.size()); ++i) {
        if (!occurs(address, provinces[size_t(i)].name))
            continue;
        if (nCandidates == 3)
            return interim;
        candidates[nCandidates++] = i;
    }
    int province = -1;
    if (nCandidates == 1) {
        province = candidates[0];
        interim = provinces[size_t(province)].name;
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
                if (interim.isEmpty())
                    interim = p.name;
                interim += QLatin1Char(' ') + c.name;
                break;
            }
            walkedCityIds.insert(c.id);
        }
    }

    // No province yet: any city named in the address.
    if (province < 0) {
        city = r.firstCityIn(address);
        if (city >= 0)
            interim += QLatin1Char(' ') + cities[size_t(city)].name;
    }

    QString cityName, cityId, district;
    if (city >= 0) {
        cityName = cities[size_t(city)].name;
        cityId = cities[size_t(city)].id;
        int found[3];
        int nFound = 0;
        for (int di : r.districtsOf(cityId)) {
            if (!occurs(address, r.cleanDistrict(di).left(2)))
                continue;
            if (nFound == 3)
                return interim;
            found[nFound++] = di;
        }
        if (nFound == 1)
            district = r.cleanDistrict(found[0]);
        else if (nFound == 2)
            // The first may only echo the city's own name (a district named
            // after its city): then the second is meant.
            district = occurs(cityName, r.cleanDistrict(found[0]).left(2)) ? r.cleanDistrict(found[1])
                                                                            : r.cleanDistrict(found[0]);
    } else if (!walkedCityIds.isEmpty()) {
        // No city named: a district of the cities walked gives the city.
        const int di = r.firstDistrictIn(address, walkedCityIds);
        if (di >= 0) {
            const QString name = r.cleanDistrict(di);
            if (name.contains(QChar(u'市')))
                cityName = name; // a county-level city
            else
                district = name;
            interim += QLatin1Char(' ') + name;
            // The city is the found row's own; another city may have a
            // district of the same name (鼓楼 of 南京 and of 福州).
            cityId = r.districts()[size_t(di)].father;
            if (cityName.isEmpty()) {
                const int ci = r.cityById(cityId);
                if (ci < 0)
                    return interim;
                cityName = cities[size_t(ci)].name;
                interim = cityName + QLatin1Char(' ') + interim;
            }
        }
    } else {
        return interim;
    }

    QString provinceName;
    if (province >= 0) {
        provinceName = provinces[size_t(province)].name;
    } else if (!cityId.isEmpty()) {
        const int ci = r.cityById(cityId);
        if (ci < 0)
            return interim;
        const int pi = r.provinceById(cities[size_t(ci)].father);
        if (pi < 0)
            return interim;
        provinceName = provinces[size_t(pi)].name;
    }

    QString text = provinceName + QLatin1Char(' ') + cityName + QLatin1Char(' ') + district;
    const bool withProvince = mode.contains(QChar(u'省'));
    const bool withCity = mode.contains(QChar(u'市'));
    const bool withDistrict = mode.contains(QChar(u'区'));
    if (withProvince || !occurs(cityName, provinceName)) {
        if (!withProvince)
            removeName(text, provinceName);
        if (!withCity)
            removeName(text, cityName);
        if (!withDistrict)
            removeName(text, district);
    } else {
        // A municipality (北京, 上海, 天津, 重庆): the city stands for the province.
        text = cityName + QLatin1Char(' ') + district;
        if (!withCity)
            removeName(text, cityName);
        if (!withDistrict)
            removeName(text, district);
    }
    return text;
}

QString get_DaTouBiCS() {
    QString value;
    mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), value);
    return value;
}

} // namespace my_mod
