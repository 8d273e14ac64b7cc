/*
 * Builds a list of Chinese addresses from the province, city and district tables, each with the
 * province, city and district a reader should find in it and a label for the way it is written. A
 * first pass over the cities writes the regular forms, a second the looser ones of clerks and
 * shops, and two passes over the districts write them alone and without their level word. Nothing
 * is random: streets and districts are picked by running counters over rows in table order, so the
 * same database gives the same list. The labels decide in exact() which addresses count as exact.
 */
#include "tests/common/regionaddresses.h"

#include "platform/db.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace testenv {

namespace {

// One region of any of the three tables. `father` is the id of the row one level up: a city's
// province, a district's city. Columns that were not asked for stay empty.
struct Row {
    QString id, shortName, fullName, father;
};

// For the cities the statement reads "select cityID as id, 简称, 名称, father from base_城市 order by
// rowid". The fixed order matters, since callers pick streets and districts by position.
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
        // Blanks, ideographic ones too, are taken out of the short name only; it is compared,
        // searched by prefix and expected as an answer, so padding would spoil all three.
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
// Put straight after the name of a province or city, so that a region's name stands in the address
// as part of a street.
const QStringList kStreetWords = {QStringLiteral("中路107号"), QStringLiteral("南路10号"), QStringLiteral("东路1号"),
                                  QStringLiteral("大道88号"),  QStringLiteral("街16号"),   QStringLiteral("巷165号"),
                                  QStringLiteral("里863号"),   QStringLiteral("路320号"),  QStringLiteral("西街5号")};

} // namespace

// The peoples as the names of autonomous regions write them, longest first
// where one ends another (蒙古族 before 古族 …); the short forms below leave
// them out of the names of the shipped rows.
const QStringList kPeoples = {
    QStringLiteral("蒙古"),   QStringLiteral("回"),     QStringLiteral("藏"),     QStringLiteral("维吾尔"),
    QStringLiteral("苗"),     QStringLiteral("彝"),     QStringLiteral("壮"),     QStringLiteral("布依"),
    QStringLiteral("朝鲜"),   QStringLiteral("满"),     QStringLiteral("侗"),     QStringLiteral("瑶"),
    QStringLiteral("白"),     QStringLiteral("土家"),   QStringLiteral("哈尼"),   QStringLiteral("哈萨克"),
    QStringLiteral("傣"),     QStringLiteral("黎"),     QStringLiteral("傈僳"),   QStringLiteral("佤"),
    QStringLiteral("畲"),     QStringLiteral("高山"),   QStringLiteral("拉祜"),   QStringLiteral("水"),
    QStringLiteral("东乡"),   QStringLiteral("纳西"),   QStringLiteral("景颇"),   QStringLiteral("柯尔克孜"),
    QStringLiteral("土"),     QStringLiteral("达斡尔"), QStringLiteral("仫佬"),   QStringLiteral("羌"),
    QStringLiteral("布朗"),   QStringLiteral("撒拉"),   QStringLiteral("毛南"),   QStringLiteral("仡佬"),
    QStringLiteral("锡伯"),   QStringLiteral("阿昌"),   QStringLiteral("普米"),   QStringLiteral("塔吉克"),
    QStringLiteral("怒"),     QStringLiteral("乌孜别克"), QStringLiteral("俄罗斯"), QStringLiteral("鄂温克"),
    QStringLiteral("德昂"),   QStringLiteral("保安"),   QStringLiteral("裕固"),   QStringLiteral("京"),
    QStringLiteral("塔塔尔"), QStringLiteral("独龙"),   QStringLiteral("鄂伦春"), QStringLiteral("赫哲"),
    QStringLiteral("门巴"),   QStringLiteral("珞巴"),   QStringLiteral("基诺"),   QStringLiteral("各"),
};

// The name of an autonomous county or banner, or of a district of peoples,
// without its peoples (青龙满族自治县 → 青龙县, 鄂温克族自治旗 → 鄂温克旗);
// a new district without 新 (浦东新区 → 浦东区); "" for other names.
QString shortForm(const QString &fullName) {
    if (fullName.size() < 3)
        return QString();
    const QChar level = fullName.back();
    QString base = fullName.chopped(1);
    // 浦东新区: the base 浦东新 loses 新 and gives 浦东区. The base must have more than two characters, so at
    // least two are left of the name.
    if (level == u'区' && base.size() > 2 && base.endsWith(QChar(u'新')) && !base.contains(QChar(u'族')))
        return base.chopped(1) + level;
    // A district of peoples has no 自治 but goes through the same loop: 管城回族区 becomes 管城区.
    const bool autonomous = base.endsWith(QStringLiteral("自治"));
    if (autonomous)
        base.chop(2);
    QString last;
    // Each pass takes one people off the end and starts the list again, as a name may hold
    // several: 双江拉祜族佤族布朗族傣族自治县 loses 傣族, 布朗族, 佤族 and 拉祜族 in turn and becomes 双江县. It ends when a
    // pass finds nothing.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const QString &people : kPeoples) {
            for (const QString &written : {people + QChar(u'族'), people}) {
                // A people without 族 only right before 自治 (木垒哈萨克自治县).
                if (written == people && (!autonomous || !last.isEmpty() || people.size() < 2))
                    continue;
                if (base.endsWith(written) && (written.size() > 1 || base.size() > 1)) {
                    last = people;
                    base.chop(written.size());
                    stripped = true;
                    break;
                }
            }
            if (stripped)
                break;
        }
    }
    // No people was found, so there is no shorter form, even if 自治 was cut off above.
    if (last.isEmpty())
        return QString();
    // The people is the whole name: 鄂伦春自治旗 → 鄂伦春旗.
    return (base.isEmpty() ? last : base) + level;
}

// A district's short name after a city's: 市中 after 内江 reads as 内江市 and
// a street 中…, so such a district is written in full (内江市中区).
QString shortDistrict(const Row &d) {
    // An empty short name also gives the full name, because every string contains the empty one.
    return QStringLiteral("市州盟").contains(d.shortName.left(1)) ? d.fullName : d.shortName;
}

std::vector<RegionAddress> regionAddresses(platform::Database &db) {
    const std::vector<Row> provinces = rows(db, QStringLiteral("base_省份"), true, false);
    const std::vector<Row> cities = rows(db, QStringLiteral("base_城市"), true, true);
    const std::vector<Row> districts = rows(db, QStringLiteral("base_区县"), false, true);
    // This and the later lookups hold pointers into the three row vectors, which are const so that
    // no row can move while the list is built.
    QHash<QString, const Row *> provinceById;
    for (const Row &p : provinces)
        provinceById.insert(p.id, &p);
    // How many cities each province has; a municipality is recognised by having just one, named
    // like itself.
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
    // Goes through names and street words side by side with one counter that runs on through the
    // whole list, so the pairs keep changing. The address's own province and city are passed over:
    // the street should name a foreign region. The loop ends only if some name differs from both.
    auto regionStreet = [&](const Row &p, const Row &c) {
        for (;;) {
            const QString name = regionNames[turn % regionNames.size()];
            const QString word = kStreetWords[turn % kStreetWords.size()];
            ++turn;
            if (name != p.shortName && name != c.shortName)
                return name + word;
        }
    };
    // `add` holds this by reference and stamps its current value on each address, so the label has
    // to be set before the calls it is meant for.
    const char *writtenAs = "";
    auto add = [&out, &writtenAs](const QString &address, const Row &p, const QString &city, const QString &district,
                             bool withProvince, bool regionStreet) {
        out.push_back({address, p.shortName, city, district, withProvince, regionStreet, writtenAs});
    };

    for (size_t ci = 0; ci < cities.size(); ++ci) {
        const Row &c = cities[ci];
        const Row *pp = provinceById.value(c.father);
        if (!pp)
            continue;
        const Row &p = *pp;
        // The reference stays good through this turn of the loop because nothing else is inserted
        // into the hash meanwhile; a city without districts gets an empty list.
        const std::vector<const Row *> &own = districtsOf[c.id];
        if (c.fullName.contains(QStringLiteral("直辖"))) {
            // A county-level city directly under its province stands for the city.
            for (size_t k = 0; k < own.size(); ++k) {
                // The district is therefore expected as the city, with no district below it, in
                // all three spellings.
                const Row &d = *own[k];
                for (bool region : {false, true}) {
                    const QString street = region ? regionStreet(p, c) : kPlainStreets[k % kPlainStreets.size()];
                    writtenAs = "group_full";
                    add(p.fullName + d.fullName + street, p, d.shortName, QString(), true, region);
                    writtenAs = "group_short";
                    add(p.shortName + d.shortName + street, p, d.shortName, QString(), true, region);
                    writtenAs = "group_without_province";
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
        // The name alone would not do: 吉林市 shares its short name with 吉林省, but that province has
        // other cities, so both levels must be written there.
        const bool municipality = c.shortName == p.shortName && citiesOf[p.id] == 1;
        // The municipality is written once where its province is written.
        const QString cityFull = municipality ? QString() : c.fullName;
        const QString cityShort = municipality ? QString() : c.shortName;
        for (bool region : {false, true}) {
            int form = 0;
            auto street = [&] {
                // district() has already moved `form` on when the street is picked. For the city
                // at index 2 the first form takes district 2 and plain street 3, 光明巷165号, the next
                // one district 3 and street 4; lists shorter than that wrap round.
                return region ? regionStreet(p, c) : kPlainStreets[(ci + size_t(form)) % size_t(kPlainStreets.size())];
            };
            auto district = [&]() -> const Row * {
                // Without districts this returns null and leaves `form` alone; the forms that need
                // a district are skipped and the two without one are still written.
                return named.empty() ? nullptr : named[(ci + size_t(form++)) % named.size()];
            };
            writtenAs = "full";
            if (const Row *d = district())
                add(p.fullName + cityFull + d->fullName + street(), p, c.shortName, d->shortName, true, region);
            writtenAs = "short";
            if (const Row *d = district())
                add(p.shortName + cityShort + shortDistrict(*d) + street(), p, c.shortName, d->shortName, true, region);
            writtenAs = "without_province";
            // The city's own full name and not `cityFull`, which is empty for a municipality and
            // would leave the address without any city.
            if (const Row *d = district())
                add(c.fullName + d->fullName + street(), p, c.shortName, d->shortName, false, region);
            writtenAs = "without_province_short";
            if (const Row *d = district())
                add(c.shortName + shortDistrict(*d) + street(), p, c.shortName, d->shortName, false, region);
            writtenAs = "blanks_between";
            // A municipality is written twice here, as province and as city, with one blank after
            // the province and two after the city.
            if (const Row *d = district())
                add(p.fullName + QLatin1Char(' ') + c.fullName + QStringLiteral("  ") + d->fullName +
                        QLatin1Char(' ') + street(),
                    p, c.shortName, d->shortName, true, region);
            writtenAs = "without_district";
            // This form and the next do not move `form`, so with a plain street both end in the
            // same one.
            add(p.fullName + cityFull + street(), p, c.shortName, QString(), true, region);
            writtenAs = "without_district_without_province";
            add(c.fullName + street(), p, c.shortName, QString(), false, region);
        }
    }
    // --- the forms clerks and shop exports write ---
    QHash<QString, const Row *> cityById;
    for (const Row &c : cities)
        cityById.insert(c.id, &c);
    QHash<QString, std::vector<const Row *>> districtsOfProvince;
    QHash<QString, QStringList> fullNameProvinces; // a district's full name -> the provinces of its rows
    QHash<QString, int> fullNameRows;
    for (const Row &d : districts)
        if (const Row *c = cityById.value(d.father)) {
            districtsOfProvince[c->father].push_back(&d);
            // Rows and provinces are counted apart: a name with two rows in one province still
            // tells the province, one with rows in two provinces tells nothing.
            ++fullNameRows[d.fullName];
            if (!fullNameProvinces[d.fullName].contains(c->father))
                fullNameProvinces[d.fullName] << c->father;
        }
    // A short form names its row among the districts of a scope when no
    // other district there starts with its name or is written that way.
    auto answerable = [](const QString &written, const Row &d, const std::vector<const Row *> &scope) {
        // For 青龙县 the name is 青龙: another district whose short name starts with 青龙, or whose full
        // name is 青龙县, makes the form ambiguous and it is left out.
        const QString name = written.chopped(1);
        for (const Row *o : scope)
            if (o != &d && (o->shortName.startsWith(name) || o->fullName == written))
                return false;
        return true;
    };
    // Counts the addresses written from here on and picks their streets. Where a district is taken
    // from `named` by it too, that happens before plainStreet() moves it on.
    int k = 0;
    auto plainStreet = [&k] { return kPlainStreets[k++ % kPlainStreets.size()]; };
    for (const Row &c : cities) {
        const Row *pp = provinceById.value(c.father);
        if (!pp || c.fullName.contains(QStringLiteral("直辖")))
            continue;
        const Row &p = *pp;
        const bool municipality = c.shortName == p.shortName && citiesOf[p.id] == 1;
        const std::vector<const Row *> &own = districtsOf[c.id];
        for (const Row *d : own) {
            const QString written = shortForm(d->fullName);
            if (written.isEmpty())
                continue;
            // The scope is what the address has already narrowed down. With the city written, only
            // that city's districts can be confused; with the province alone, further down, those
            // of the whole province can. So a short form may be fit for the first and not for the
            // second.
            if (answerable(written, *d, own)) {
                writtenAs = "short_county_after_province_city";
                add(p.fullName + (municipality ? QString() : c.fullName) + written + plainStreet(), p, c.shortName,
                    d->shortName, true, false);
                if (!municipality) {
                    writtenAs = "short_county_after_city";
                    add(c.fullName + written + plainStreet(), p, c.shortName, d->shortName, false, false);
                }
            }
            if (!municipality && answerable(written, *d, districtsOfProvince[p.id])) {
                writtenAs = "short_county_after_province";
                add(p.fullName + written + plainStreet(), p, c.shortName, d->shortName, true, false);
            }
        }
        if (municipality) {
            // The grouping words of the statistical codes between city and district.
            for (const Row *d : own) {
                writtenAs = "municipality_grouping";
                add(p.fullName + QStringLiteral("市辖区") + d->fullName + plainStreet(), p, c.shortName, d->shortName,
                    true, false);
                add(p.fullName + QStringLiteral(" 市辖区 ") + d->fullName + QLatin1Char(' ') + plainStreet(), p,
                    c.shortName, d->shortName, true, false);
                // The word 县 groups counties only, so the third spelling is kept to districts
                // whose name ends in it.
                if (d->fullName.endsWith(QChar(u'县')))
                    add(p.fullName + QStringLiteral(" 县 ") + d->fullName + plainStreet(), p, c.shortName,
                        d->shortName, true, false);
            }
        }
        // The three levels joined by other separators, in brackets too.
        std::vector<const Row *> named;
        for (const Row *d : own)
            if (d->fullName != c.fullName)
                named.push_back(d);
        if (named.empty())
            continue;
        static const QStringList separators = {
            QStringLiteral("-"), QStringLiteral("—"), QStringLiteral("/"), QStringLiteral("."),
            QStringLiteral("·"), QStringLiteral("|"), QStringLiteral("－"), QStringLiteral("／"),
            QStringLiteral("．"), QStringLiteral("｜"), QStringLiteral(" - "), QStringLiteral("、"),
        };
        const QString cityPart = municipality ? QString() : c.fullName;
        writtenAs = "separators";
        for (const QString &sep : separators) {
            // Each address moves `k` by one, so successive separators meet successive districts
            // and streets. A municipality has no city part and gets two separators instead of
            // three.
            const Row &d = *named[size_t(k) % named.size()];
            add(p.fullName + sep + (cityPart.isEmpty() ? QString() : cityPart + sep) + d.fullName + sep +
                    plainStreet(),
                p, c.shortName, d.shortName, true, false);
        }
        writtenAs = "brackets";
        for (const auto &[open, close] : {std::pair{QStringLiteral("（"), QStringLiteral("）")},
                                          std::pair{QStringLiteral("("), QStringLiteral(")")},
                                          std::pair{QStringLiteral("【"), QStringLiteral("】")}}) {
            const Row &d = *named[size_t(k) % named.size()];
            // Normally the city is in brackets with the district bare behind it, 河北省（石家庄市）长安区; in
            // a municipality, where no city is written, the district is put in brackets instead.
            const QString middle = cityPart.isEmpty() ? open + d.fullName + close : open + cityPart + close + d.fullName;
            add(p.fullName + middle + plainStreet(), p, c.shortName, d.shortName, true, false);
        }
        // In another order: the city before its province, a district before its city.
        if (!municipality) {
            writtenAs = "city_before_province";
            const Row &d = *named[size_t(k) % named.size()];
            add(c.fullName + p.fullName + d.fullName + plainStreet(), p, c.shortName, d.shortName, true, false);
        }
        writtenAs = "district_before_city";
        for (const Row *d : named)
            add(d->fullName + c.fullName + plainStreet(), p, c.shortName, d->shortName, false, false);
    }
    // Every district written alone before a street: a name no other
    // district shares gives its city and province, a shared name no city
    // and no province it is not in.
    writtenAs = "district_alone";
    for (const Row &d : districts) {
        const Row *c = cityById.value(d.father);
        const Row *p = c ? provinceById.value(c->father) : nullptr;
        if (!p)
            continue;
        const QStringList &in = fullNameProvinces[d.fullName];
        // For a shared name neither city nor district is expected. The province is, if all rows
        // lie in one; otherwise the empty row stands in and no province is expected either.
        if (fullNameRows[d.fullName] > 1) {
            static const Row none;
            add(d.fullName + plainStreet(), in.size() == 1 ? *p : none, QString(), QString(), false, false);
        } else if (c->fullName.contains(QStringLiteral("直辖"))) {
            // As in the group forms, a place directly under its province is expected as the city.
            add(d.fullName + plainStreet(), *p, d.shortName, QString(), false, false);
        } else {
            // A district with the same full name as its city is expected as the city alone.
            add(d.fullName + plainStreet(), *p, c->shortName, d.fullName == c->fullName ? QString() : d.shortName,
                false, false);
        }
    }
    // A county or a forest district without its level word (和林格尔 for
    // 和林格尔县, 神农架 for 神农架林区) right after its province, where no
    // other district or city of the province starts so (抚顺 is the city,
    // not its county 抚顺县).
    QHash<QString, QStringList> cityNamesOf;
    for (const Row &c : cities)
        cityNamesOf[c.father] << c.shortName;
    writtenAs = "county_without_word_after_province";
    for (const Row &d : districts) {
        const Row *c = cityById.value(d.father);
        const Row *p = c ? provinceById.value(c->father) : nullptr;
        if (!p || (c->shortName == p->shortName && citiesOf[p->id] == 1))
            continue;
        // The number of characters to cut: two for 林区 directly under a province, one for 县, none
        // for the rest, which are skipped below.
        const qsizetype word = d.fullName.endsWith(QStringLiteral("林区")) && c->fullName.contains(QStringLiteral("直辖"))
                                   ? 2
                                   : d.fullName.endsWith(QChar(u'县')) ? 1 : 0;
        const QString bare = d.fullName.chopped(word);
        // At least two characters must remain: 易县 would leave only 易, too little to know a county
        // by.
        if (!word || bare.size() < 2)
            continue;
        const std::vector<const Row *> &scope = districtsOfProvince[p->id];
        const QStringList &cityNames = cityNamesOf[p->id];
        // Both levels are searched, because right after a province the bare name could be read as
        // the start of a city as well as of another district.
        if (std::any_of(scope.begin(), scope.end(), [&](const Row *o) { return o != &d && o->shortName.startsWith(bare); }) ||
            std::any_of(cityNames.begin(), cityNames.end(), [&](const QString &n) { return n.startsWith(bare); }))
            continue;
        if (c->fullName.contains(QStringLiteral("直辖")))
            add(p->fullName + bare + plainStreet(), *p, d.shortName, QString(), true, false);
        else
            add(p->fullName + bare + plainStreet(), *p, c->shortName, d.shortName, true, false);
    }
    return out;
}

// True for the forms listed here, compared by label. The labels are repeated as text, so one
// renamed in regionAddresses() must be renamed here too, and a new one counts as not exact until
// it is added. Short counties, grouping words, separators, brackets and districts alone are not in
// the list.
bool RegionAddress::exact() const {
    static const QStringList forms = {
        QStringLiteral("group_full"),       QStringLiteral("group_short"),
        QStringLiteral("group_without_province"), QStringLiteral("full"),
        QStringLiteral("short"),            QStringLiteral("without_province"),
        QStringLiteral("without_province_short"), QStringLiteral("blanks_between"),
        QStringLiteral("without_district"), QStringLiteral("without_district_without_province"),
        QStringLiteral("city_before_province"), QStringLiteral("district_before_city"),
        QStringLiteral("county_without_word_after_province"),
    };
    return forms.contains(QLatin1String(form));
}

} // namespace testenv
