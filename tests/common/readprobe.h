#pragma once
// A spreadsheet read in a child process of its own (its processor time and
// peak memory its own, a crash or a hang only its own), and what the read
// table shows as the hostile-file tests compare it.
#include "platform/sheet/reader.h"
#include "tests/common/childcost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace testenv {

struct ReadProbe {
    bool reported = false; // false: the child crashed or ran past the deadline
    bool ok = false;
    QString error;
    int rows = 0, cells = 0; // rows, and non-empty cells
    QStringList texts;       // the distinct texts of the non-empty cells, sorted (at most maxTexts)
    qint64 work = 0;         // the work units the read was charged
    double cpuSeconds = 0;   // the child's processor time
    double peakMB = 0;
    QJsonObject extra;       // what the read function added of its own
};

// Runs `read` in a child; it may put figures of its own into `extra`.
inline ReadProbe readInChild(const std::function<platform::sheet::Result(QJsonObject &extra)> &read, int maxTexts) {
    const ChildCost cost = runInChild(
        [&] {
            QJsonObject o;
            const platform::sheet::Result r = read(o);
            QStringList texts;
            int cells = 0;
            for (const QStringList &row : r.table.rows)
                for (const QString &c : row)
                    if (!c.isEmpty()) {
                        ++cells;
                        if (texts.size() < maxTexts && !texts.contains(c))
                            texts << c;
                    }
            texts.sort();
            const QJsonObject out{{"ok", r.ok},
                                  {"error", r.error},
                                  {"rows", int(r.table.rows.size())},
                                  {"cells", cells},
                                  {"texts", QJsonArray::fromStringList(texts)},
                                  {"work", QString::number(r.work)},
                                  {"extra", o}};
            return QJsonDocument(out).toJson(QJsonDocument::Compact);
        },
        60000);
    ReadProbe p;
    const QJsonObject o = QJsonDocument::fromJson(cost.output).object();
    if (!cost.finished || o.isEmpty())
        return p;
    p.reported = true;
    p.ok = o[QStringLiteral("ok")].toBool();
    p.error = o[QStringLiteral("error")].toString();
    p.rows = o[QStringLiteral("rows")].toInt();
    p.cells = o[QStringLiteral("cells")].toInt();
    for (const QJsonValue &t : o[QStringLiteral("texts")].toArray())
        p.texts << t.toString();
    p.work = o[QStringLiteral("work")].toString().toLongLong();
    p.cpuSeconds = cost.cpuSeconds;
    p.peakMB = cost.peakMB;
    p.extra = o[QStringLiteral("extra")].toObject();
    return p;
}

} // namespace testenv
