#pragma once
// What a read table shows, as the hostile-file tests compare it: how many
// non-empty cells it holds and their first distinct texts, sorted.
#include "platform/sheet/reader.h"

#include <QJsonArray>
#include <QJsonObject>

namespace testenv {

inline QJsonObject tableSummary(const platform::sheet::Table &t, int maxTexts) {
    QStringList texts;
    int cells = 0;
    for (const QStringList &row : t.rows)
        for (const QString &c : row)
            if (!c.isEmpty()) {
                ++cells;
                if (texts.size() < maxTexts && !texts.contains(c))
                    texts << c;
            }
    texts.sort();
    return QJsonObject{{"cells", cells}, {"texts", QJsonArray::fromStringList(texts)}};
}

} // namespace testenv
