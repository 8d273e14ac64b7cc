/*
 * Turns typed text into a Length: a known unit suffix is cut off, and the rest, read as a number,
 * goes to that unit's factory.
 */
#include "platform/report/length.h"

#include <QtNumeric>

namespace platform::report {

bool Length::parse(const QString &text, Length *out) {
    QString t = text.trimmed().toLower();
    struct Unit { const char *suffix; Length (*make)(double); };
    static const Unit units[] = {{"cm", &Length::cm},   {"mm", &Length::mm},         {"tw", &Length::twips},
                                 {"px", &Length::pixels}, {"pt", &Length::points}, {"in", &Length::inches}};
    Length (*make)(double) = &Length::cm;
    for (const Unit &u : units) {
        if (t.endsWith(QLatin1String(u.suffix))) {
            t.chop(int(qstrlen(u.suffix)));
            make = u.make;
            break;
        }
    }
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(v))
        return false;
    *out = make(v);
    return true;
}

} // namespace platform::report
