// The routing mark (大头笔): province, city and district of an address,
// searched in the region tables and composed as the user chose.
#include "core/my_mod.h"

#include "core/mod_ini.h"

#include <algorithm>
#include <array>

namespace my_mod {

namespace {

const QString kBlank = QStringLiteral("空白");

using Level = RegionSet::Level;
using NameMatch = RegionSet::NameMatch;

// Nothing occurs in an empty text, an empty text occurs in any other.
bool occurs(const QString &text, const QString &part) { return !text.isEmpty() && text.contains(part); }

void removeName(QString &text, const QString &name) {
    if (!name.isEmpty())
        text.remove(name);
}

// What clerks and shop exports write between region names: blanks, commas,
// dashes, slashes, dots, bars and brackets, half and full width.
bool separator(QChar c) {
    switch (c.unicode()) {
    case u',': case u'，': case u'、':
    case u'-': case u'－': case u'‐': case u'–': case u'—': case u'―':
    case u'/': case u'／': case u'.': case u'．': case u'·': case u'・': case u'|': case u'｜':
    case u'(': case u')': case u'（': case u'）': case u'[': case u']': case u'［': case u'］': case u'【': case u'】':
        return true;
    default:
        return c.isSpace();
    }
}

qsizetype skipSeparators(const QString &text, qsizetype pos) {
    while (pos < text.size() && separator(text[pos]))
        ++pos;
    return pos;
}

// The grouping words of the statistical codes between a city and its
// districts (北京市 市辖区 东城区, 重庆市 县 城口县) are read past.
qsizetype skipGrouping(const QString &text, qsizetype pos) {
    if (QStringView(text).mid(pos).startsWith(u"市辖区"))
        return skipSeparators(text, pos + 3);
    if (pos + 1 < text.size() && text[pos] == u'县' && separator(text[pos + 1]))
        return skipSeparators(text, pos + 1);
    return pos;
}

// True when the city (the district) lies in the province (the city, or a
// city of the province); a level not known (-1) holds anything.
bool cityInProvince(const RegionSet &r, int city, int province) {
    return province < 0 || r.cities()[size_t(city)].father == r.provinces()[size_t(province)].id;
}

bool districtUnder(const RegionSet &r, int district, int city, int province) {
    const QString &father = r.districts()[size_t(district)].father;
    if (city >= 0)
        return father == r.cities()[size_t(city)].id;
    if (province >= 0) {
        const int c = r.cityById(father);
        return c >= 0 && cityInProvince(r, c, province);
    }
    return true;
}

// One reading of the region part of a text: the rows it names (-1: none at
// that level) and how well it reads.
struct Reading {
    int province = -1, city = -1, district = -1;
    int named = 0;      // levels named in the text
    int confirmed = 0;  // of them, written as regions (full name or with 省/市/区 …)
    int weight = 0;     // the levels named, the higher ones weighing more
    int shortened = 0;  // districts written by their first characters
    int own = 0;        // names written in full or with their own level word
    qsizetype end = 0;  // where the street begins
    bool strong = false;
    bool valid = false;

    // The levels it gives, the province of a city included.
    int levels() const { return (province >= 0 || city >= 0) + (city >= 0) + (district >= 0); }

    bool betterThan(const Reading &o) const {
        if (!valid || !o.valid)
            return valid;
        if (named != o.named)
            return named > o.named;
        if (end != o.end)
            return end > o.end;
        if (shortened != o.shortened)
            return shortened < o.shortened;
        if (confirmed != o.confirmed)
            return confirmed > o.confirmed;
        // 恩施市 is the county-level city, not the prefecture 恩施州.
        if (own != o.own)
            return own > o.own;
        // 承德市 is the city, not its county 承德县; 东莞市 the city, not its one district.
        return weight > o.weight;
    }
};

// The levels that fields or the caller have already settled.
struct Settled {
    int province = -1, city = -1; // rows; -1: not settled
};

class Search {
public:
    Search(const QString &text, const RegionSet &r, Settled settled) : m_text(text), m_r(r), m_settled(settled) {}

    // The first reading that starts a region part, from the start of the
    // text: names standing later are part of the street. A reading of one
    // bare short name (杭州 without 市) is kept only when no better-written
    // region part follows, or when what follows gives fewer levels (长沙湖南省
    // 人民医院: the province of an institution's name). A region name is
    // read only where it starts, never inside a longer one written as a
    // region (和县 in 永和县, 中区 in 市中区).
    Reading run() {
        Reading weak;
        const bool settled = m_settled.province >= 0 || m_settled.city >= 0;
        const qsizetype first = skipSeparators(m_text, 0);
        qsizetype covered = 0;
        for (qsizetype s = first; s < m_text.size(); ++s) {
            if (separator(m_text[s]) || s < covered)
                continue;
            m_cover = 0;
            const Reading best = readAt(s);
            covered = std::max(covered, m_cover);
            if (!best.valid)
                continue;
            if (best.strong)
                return weak.valid && weak.levels() > best.levels() ? weak : best;
            // Under regions the fields settled, the street box holds no name
            // or number before the region part: a bare name only at its start.
            if (!weak.valid && (!settled || s == first))
                weak = best;
        }
        return weak;
    }

private:
    // The best reading whose first named level starts at s. A level named
    // in the text follows the one before it, blanks between allowed; a city
    // written as one may also be followed by its province (杭州市浙江省西湖区)
    // and a district written as one by its city (西湖区杭州市).
    Reading readAt(qsizetype s) {
        Reading best;
        auto consider = [&best](const Reading &reading) {
            if (reading.betterThan(best))
                best = reading;
        };
        m_r.namesAt(m_text, s, Level::ProvinceLevel, m_p);
        cover(m_p);
        for (int pi = -1; pi < int(m_p.size()); ++pi) {
            const NameMatch *pm = pi < 0 ? nullptr : &m_p[size_t(pi)];
            if (pm && m_settled.province >= 0 && pm->row != m_settled.province)
                continue;
            const int province = pm ? pm->row : m_settled.province;
            const qsizetype q = pm ? skipSeparators(m_text, pm->end) : s;
            m_r.namesAt(m_text, q, Level::CityLevel, m_c);
            if (!pm)
                cover(m_c);
            for (int ci = -1; ci < int(m_c.size()); ++ci) {
                const NameMatch *cm = ci < 0 ? nullptr : &m_c[size_t(ci)];
                if (cm && ((m_settled.city >= 0 && cm->row != m_settled.city) || !cityInProvince(m_r, cm->row, province)))
                    continue;
                const int city = cm ? cm->row : m_settled.city;
                if (cm && !pm && cm->confirmed)
                    m_r.namesAt(m_text, skipSeparators(m_text, cm->end), Level::ProvinceLevel, m_pAfter);
                else
                    m_pAfter.clear();
                for (int ai = -1; ai < int(m_pAfter.size()); ++ai) {
                    const NameMatch *am = ai < 0 ? nullptr : &m_pAfter[size_t(ai)];
                    if (am && (!cityInProvince(m_r, cm->row, am->row) || (province >= 0 && am->row != province)))
                        continue;
                    const NameMatch *named = am ? am : cm;
                    const qsizetype d = named ? skipGrouping(m_text, skipSeparators(m_text, named->end)) : q;
                    m_r.namesAt(m_text, d, Level::DistrictLevel, m_d);
                    if (!pm && !cm)
                        cover(m_d);
                    for (int di = -1; di < int(m_d.size()); ++di) {
                        const NameMatch *dm = di < 0 ? nullptr : &m_d[size_t(di)];
                        // A district of another region, or no name at all here.
                        if (dm ? !districtUnder(m_r, dm->row, city, am ? am->row : province) : !pm && !cm)
                            continue;
                        consider(judge({am ? am : pm, cm, dm}, am ? am->row : province, city));
                        if (dm && dm->confirmed && !pm && !cm && m_settled.city < 0)
                            consider(cityAfter(*dm, province));
                    }
                }
            }
        }
        return best;
    }

    // A district written before its city: the best reading with one of the
    // cities that follow it and hold it.
    Reading cityAfter(const NameMatch &dm, int province) {
        Reading best;
        m_r.namesAt(m_text, skipSeparators(m_text, dm.end), Level::CityLevel, m_cAfter);
        for (const NameMatch &cm : m_cAfter) {
            if (!cityInProvince(m_r, cm.row, province) || !districtUnder(m_r, dm.row, cm.row, province))
                continue;
            const Reading reading = judge({nullptr, &cm, &dm}, province, cm.row);
            if (reading.betterThan(best))
                best = reading;
        }
        return best;
    }

    // Names written as regions at the place read cover the text they take.
    void cover(const std::vector<NameMatch> &names) {
        for (const NameMatch &m : names)
            if (m.confirmed)
                m_cover = std::max(m_cover, m.end);
    }

    // The names of the province, the city and the district (nullptr: not
    // named), in any order in the text.
    Reading judge(const std::array<const NameMatch *, 3> &levels, int province, int city) const {
        Reading r;
        const NameMatch *pm = levels[0], *cm = levels[1], *dm = levels[2];
        // As written, for what follows each name.
        std::array<const NameMatch *, 3> written{};
        size_t count = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const NameMatch *m = levels[i];
            if (!m)
                continue;
            // 朝阳区, 中山区: a district of that name, not the city.
            if (m->districtWord)
                return r;
            ++r.named;
            r.confirmed += m->confirmed;
            r.shortened += m->shortened;
            r.own += m->ownWord;
            r.weight += int(levels.size() - i);
            // Kept in the order they stand in the text.
            size_t at = count++;
            for (; at > 0 && written[at - 1]->start > m->start; --at)
                written[at] = written[at - 1];
            written[at] = m;
        }
        if (!count)
            return r;
        for (size_t i = 0; i < count; ++i) {
            const NameMatch *m = written[i];
            // A short name before a street word is a street, unless the next
            // level follows it at once (哈尔滨道里区).
            // A level word left to the next name only where that name is
            // written as a region (内江市中区, not 青岛市南昌路).
            if (m->streetLike || m->wordLeft) {
                const NameMatch *next = i + 1 < count ? written[i + 1] : nullptr;
                if (!next || next->start != m->end || (m->wordLeft && !next->confirmed))
                    return r;
            }
        }
        const NameMatch *last = written[count - 1];
        // A district written by its first characters only under its city, or
        // under its province where no other district there starts so.
        if (dm && dm->shortened && city < 0 && (province < 0 || !dm->uniqueInProvince))
            return r;
        const bool settledAbove = m_settled.province >= 0 || m_settled.city >= 0;
        int district = dm ? dm->row : -1;
        // A district alone names its city only when written as a district
        // and no other city has one of that name written so; a name shared
        // by the cities of one province names that province.
        if (dm && !pm && !cm && !settledAbove) {
            if (!dm->confirmed)
                return r;
            const RegionSet::Owner &owner = m_r.districtOwner(dm->row, dm->ownWord);
            if (owner.city.isEmpty()) {
                province = m_r.provinceById(owner.province);
                if (province < 0)
                    return r;
                district = -1;
            } else if (owner.city != m_r.districts()[size_t(dm->row)].father) {
                return r;
            }
        } else if (dm && city < 0 && !dm->shortened && m_r.districtSharedInProvince(dm->row, dm->ownWord)) {
            // Under its province alone, a name several of its cities share
            // (河北省桥西区) names none of them: the province only.
            district = -1;
        }
        r.province = province;
        r.city = city;
        r.district = district;
        r.end = last->end;
        r.strong = r.named >= 2 || r.confirmed > 0;
        r.valid = true;
        return r;
    }

    const QString &m_text;
    const RegionSet &m_r;
    Settled m_settled;
    // The names at the place each level is read; each is filled anew only
    // once the levels under it have been tried.
    std::vector<NameMatch> m_p, m_c, m_d;
    std::vector<NameMatch> m_pAfter, m_cAfter; // a province after its city, a city after its district
    qsizetype m_cover = 0; // the end of the names read at the place, as far as they cover
};

// The row a field names at its level (under the row above when that is
// known), -1 when none.
int fieldRow(const RegionSet &r, const QString &field, Level level, int province, int city) {
    const qsizetype start = skipSeparators(field, 0);
    static thread_local std::vector<NameMatch> matches;
    r.namesAt(field, start, level, matches);
    for (const NameMatch &m : matches) {
        bool fits = true;
        if (level == Level::CityLevel)
            fits = cityInProvince(r, m.row, province);
        else if (level == Level::DistrictLevel && city < 0 && province < 0)
            // A district alone names its city only when no other city has one of that name.
            fits = !m.shortened && r.districtOwner(m.row, m.ownWord).city == r.districts()[size_t(m.row)].father;
        else if (level == Level::DistrictLevel)
            fits = districtUnder(r, m.row, city, province) &&
                   (city >= 0 || (m.shortened ? m.uniqueInProvince : !r.districtSharedInProvince(m.row, m.ownWord)));
        if (fits)
            return m.row;
    }
    return -1;
}

} // namespace

FoundRegions findRegions(const QString &address, const RegionSet &r, const RegionFields &fields) {
    FoundRegions f;
    const QString given[3] = {fields.province.trimmed(), fields.city.trimmed(), fields.district.trimmed()};
    // Rows the fields name; a field naming no row stands as written.
    int province = given[0].isEmpty() ? -1 : fieldRow(r, given[0], Level::ProvinceLevel, -1, -1);
    int city = given[1].isEmpty() ? -1 : fieldRow(r, given[1], Level::CityLevel, province, -1);
    int district = given[2].isEmpty() ? -1 : fieldRow(r, given[2], Level::DistrictLevel, province, city);
    const bool unknownField = (!given[0].isEmpty() && province < 0) || (!given[1].isEmpty() && city < 0) ||
                              (!given[2].isEmpty() && district < 0);

    // The address fills the levels the fields leave empty, under the rows
    // they name.
    if (given[2].isEmpty() && !unknownField) {
        const Reading reading = Search(address, r, {province, city}).run();
        if (reading.valid) {
            if (province < 0)
                province = reading.province;
            if (city < 0)
                city = reading.city;
            district = reading.district;
        }
    }

    // Climb from what was found to the levels above it.
    bool climbMissed = false;
    if (district >= 0 && city < 0 && given[1].isEmpty()) {
        city = r.cityById(r.districts()[size_t(district)].father);
        climbMissed = city < 0;
    }
    if (city >= 0 && province < 0 && given[0].isEmpty()) {
        province = r.provinceById(r.cities()[size_t(city)].father);
        climbMissed = climbMissed || province < 0;
    }
    // A province with a single city (北京, 上海 …) names that city.
    if (province >= 0 && city < 0 && given[1].isEmpty()) {
        const std::vector<int> &own = r.citiesOf(r.provinces()[size_t(province)].id);
        if (own.size() == 1)
            city = own.front();
    }

    f.provinceRow = province;
    f.cityRow = city;
    f.districtRow = district;
    if (province >= 0) {
        f.provinceId = r.provinces()[size_t(province)].id;
        f.province = r.provinces()[size_t(province)].name;
    } else {
        f.province = given[0];
    }
    if (city >= 0) {
        f.cityId = r.cities()[size_t(city)].id;
        f.city = r.cities()[size_t(city)].name;
    } else {
        f.city = given[1];
    }
    if (district >= 0) {
        f.districtId = r.districts()[size_t(district)].id;
        f.district = r.cleanDistrict(district);
        // The place kept under a province's group row stands for the city.
        if (city >= 0 && r.isGroupCity(city) && given[1].isEmpty()) {
            f.city = f.district;
            f.district.clear();
        }
    } else {
        f.district = given[2];
    }
    f.found = !f.province.isEmpty() || !f.city.isEmpty() || !f.district.isEmpty();
    f.climbMissed = climbMissed;
    return f;
}

QString composeDaTouBi(const FoundRegions &f, const QString &modeIn) {
    if (modeIn == kBlank || !f.found)
        return QString();
    // A city whose province row is missing: the city alone, as found.
    if (f.climbMissed)
        return f.province.isEmpty() ? QLatin1Char(' ') + f.city : f.province + QLatin1Char(' ') + f.city;
    const QString mode = modeIn.isEmpty() ? QStringLiteral("省市") : modeIn;
    QString text = f.province + QLatin1Char(' ') + f.city + QLatin1Char(' ') + f.district;
    const bool withProvince = mode.contains(QChar(u'省'));
    const bool withCity = mode.contains(QChar(u'市'));
    const bool withDistrict = mode.contains(QChar(u'区'));
    if (withProvince || !occurs(f.city, f.province)) {
        if (!withProvince)
            removeName(text, f.province);
        if (!withCity)
            removeName(text, f.city);
        if (!withDistrict)
            removeName(text, f.district);
    } else {
        // A municipality (北京, 上海, 天津, 重庆): the city stands for the province.
        text = f.city + QLatin1Char(' ') + f.district;
        if (!withCity)
            removeName(text, f.city);
        if (!withDistrict)
            removeName(text, f.district);
    }
    return text;
}

QString get_DaTouBi(const QString &address, const QString &mode) {
    return get_DaTouBi(address, mode, RegionFields{});
}

QString get_DaTouBi(const QString &address, const QString &mode, const RegionFields &fields) {
    if (mode == kBlank)
        return QString();
    std::shared_ptr<const RegionSet> regions = sharedRegions();
    if (!regions)
        return QString(); // the region tables cannot be read: the search ends before it found anything
    return composeDaTouBi(findRegions(address, *regions, fields), mode);
}

QString get_DaTouBi(const QString &address, const QString &mode, const RegionSet &r) {
    if (mode == kBlank)
        return QString();
    return composeDaTouBi(findRegions(address, r), mode);
}

void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district) {
    std::shared_ptr<const RegionSet> regions = sharedRegions();
    if (regions)
        get_ShengShiQu(address, province, city, district, *regions);
}

void get_ShengShiQu(const QString &address, QString &province, QString &city, QString &district,
                    const RegionSet &r) {
    const FoundRegions f = findRegions(address, r);
    if (!f.found)
        return;
    province = f.province;
    city = f.city;
    district = f.district;
}

QString get_DaTouBiCS() {
    QString value;
    mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), value);
    return value;
}

} // namespace my_mod
