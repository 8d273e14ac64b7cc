#include "tests/common/regionaddresses.h"

#include "platform/db.h"

#include <QHash>
#include <QStringList>

namespace testenv {

namespace {

struct Row {
    QString id, shortName, fullName, father;
};

std::vector<Row> rows(platform::Database &db, const QString &table, bool withId, bool withFather) {
    const QString sql = QStringLiteral("select %1 简称, 名称%2 from %3 order by rowid")
                            .arg(withId ? (table == QStringLiteral("base_省份") ? QStringLiteral("provinceID as id,")
                                                                                 : QStringLiteral("cityID as id,"))
                                        : QString(),
                                 withFather ? QStringLiteral(", father") : QString(), table);
    platform::RecordSet rs = db.query(sql);
    std::vector<Row> out;
    for (int i = 0; i < rs.size(); ++i) {
        Row r{withId ? rs.text(i, QStringLiteral("id")) : QString(), rs.text(i, QStringLiteral("简称")),
              rs.text(i, QStringLiteral("名称")), withFather ? rs.text(i, QStringLiteral("father")) : QString()};
        r.shortName.remove(QChar(0x3000)).remove(QLatin1Char(' '));
        out.push_back(r);
    }
    return out;
}

// Everyday streets; 和平, 光明 and 朝阳 are districts somewhere, followed
// here by a street word.
const QStringList kPlainStreets = {QStringLiteral("文化路12号"), QStringLiteral("幸福小区3栋201室"),
                                   QStringLiteral("和平里863号"), QStringLiteral("光明巷165号"),
                                   QStringLiteral("建设大道200号"), QStringLiteral("朝阳北街7号")};
const QStringList kStreetWords = {QStringLiteral("中路107号"), QStringLiteral("南路10号"), QStringLiteral("东路1号"),
                                  QStringLiteral("大道88号"),  QStringLiteral("街16号"),   QStringLiteral("巷165号"),
                                  QStringLiteral("里863号"),   QStringLiteral("路320号"),  QStringLiteral("西街5号")};

} // namespace

// A district's short name after a city's: 市中 after 内江 reads as 内江市 and
// a street 中…, so such a district is written in full (内江市中区).
QString shortDistrict(const Row &d) {
    return QStringLiteral("市州盟").contains(d.shortName.left(1)) ? d.fullName : d.shortName;
}

std::vector<RegionAddress> regionAddresses(platform::Database &db) {
    const std::vector<Row> provinces = rows(db, QStringLiteral("base_省份"), true, false);
    const std::vector<Row> cities = rows(db, QStringLiteral("base_城市"), true, true);
    const std::vector<Row> districts = rows(db, QStringLiteral("base_区县"), false, true);
    QHash<QString, const Row *> provinceById;
    for (const Row &p : provinces)
        provinceById.insert(p.id, &p);
    QHash<QString, int> citiesOf;
    for (const Row &c : cities)
        ++citiesOf[c.father];
    QHash<QString, std::vector<const Row *>> districtsOf;
    for (const Row &d : districts)
        districtsOf[d.father].push_back(&d);

    // Streets named after provinces (the municipalities among them) and cities.
    QStringList regionNames;
    for (const Row &p : provinces)
        regionNames << p.shortName;
    for (const Row &c : cities)
        if (!c.fullName.contains(QStringLiteral("直辖")))
            regionNames << c.shortName;

    std::vector<RegionAddress> out;
    int turn = 0;
    auto regionStreet = [&](const Row &p, const Row &c) {
        for (;;) {
            const QString name = regionNames[turn % regionNames.size()];
            const QString word = kStreetWords[turn % kStreetWords.size()];
            ++turn;
            if (name != p.shortName && name != c.shortName)
                return name + word;
        }
    };
    auto add = [&out](const QString &address, const Row &p, const QString &city, const QString &district,
                      bool withProvince, bool regionStreet) {
        out.push_back({address, p.shortName, city, district, withProvince, regionStreet});
    };

    for (size_t ci = 0; ci < cities.size(); ++ci) {
        const Row &c = cities[ci];
        const Row *pp = provinceById.value(c.father);
        if (!pp)
            continue;
        const Row &p = *pp;
        const std::vector<const Row *> &own = districtsOf[c.id];
        if (c.fullName.contains(QStringLiteral("直辖"))) {
            // A county-level city directly under its province stands for the city.
            for (size_t k = 0; k < own.size(); ++k) {
                const Row &d = *own[k];
                for (bool region : {false, true}) {
                    const QString street = region ? regionStreet(p, c) : kPlainStreets[k % kPlainStreets.size()];
                    add(p.fullName + d.fullName + street, p, d.shortName, QString(), true, region);
                    add(p.shortName + d.shortName + street, p, d.shortName, QString(), true, region);
                    add(d.fullName + street, p, d.shortName, QString(), false, region);
                }
            }
            continue;
        }
        // A district that only repeats the city's name is no district of its own.
        std::vector<const Row *> named;
        for (const Row *d : own)
            if (d->fullName != c.fullName)
                named.push_back(d);
        const bool municipality = c.shortName == p.shortName && citiesOf[p.id] == 1;
        // The municipality is written once where its province is written.
        const QString cityFull = municipality ? QString() : c.fullName;
        const QString cityShort = municipality ? QString() : c.shortName;
        for (bool region : {false, true}) {
            int form = 0;
            auto street = [&] {
                return region ? regionStreet(p, c) : kPlainStreets[(ci + size_t(form)) % size_t(kPlainStreets.size())];
            };
            auto district = [&]() -> const Row * {
                return named.empty() ? nullptr : named[(ci + size_t(form++)) % named.size()];
            };
            if (const Row *d = district())
                add(p.fullName + cityFull + d->fullName + street(), p, c.shortName, d->shortName, true, region);
            if (const Row *d = district())
                add(p.shortName + cityShort + shortDistrict(*d) + street(), p, c.shortName, d->shortName, true, region);
            if (const Row *d = district())
                add(c.fullName + d->fullName + street(), p, c.shortName, d->shortName, false, region);
            if (const Row *d = district())
                add(c.shortName + shortDistrict(*d) + street(), p, c.shortName, d->shortName, false, region);
            if (const Row *d = district())
                add(p.fullName + QLatin1Char(' ') + c.fullName + QStringLiteral("  ") + d->fullName +
                        QLatin1Char(' ') + street(),
                    p, c.shortName, d->shortName, true, region);
            add(p.fullName + cityFull + street(), p, c.shortName, QString(), true, region);
            add(c.fullName + street(), p, c.shortName, QString(), false, region);
        }
    }
    return out;
}

} // namespace testenv
