#pragma once
// Addresses built from the region rows of a database, each with the
// province, city and district a reader of the address would name: every city
// row in full and short names, without its province, with blanks between the
// parts, without a district, and with streets named after other provinces,
// municipalities and cities; and the forms clerks and shop exports write:
// autonomous counties and new districts written short, the grouping word
// 市辖区 of the municipalities, other separators between the levels and every
// district written alone, a city before its province, a district before its
// city, a county or forest district without its level word.
#include <QString>
#include <vector>

namespace platform { class Database; }

namespace testenv {

struct RegionAddress {
    QString address;
    QString province, city, district; // short names; district "" when the address names none
    bool withProvince = true;
    bool regionStreet = false; // the street is named after another region
    // How it is written. The forms of the first table (full, short, …
    // without_district), and the levels written in another order or a
    // county without its level word, are the ones every reading must get
    // right.
    const char *form = "";
    bool exact() const;
};

std::vector<RegionAddress> regionAddresses(platform::Database &db);

} // namespace testenv
