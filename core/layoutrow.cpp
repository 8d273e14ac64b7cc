/*
 * Reads a length field's text as a number of twips; storable() adds only the blank field to what
 * length() accepts.
 */
#include "core/layoutrow.h"

#include <cmath>

namespace layoutrow {

std::optional<double> length(const QString &field) {
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > kMaxTwips)
        return std::nullopt;
    return v;
}

bool storable(const QString &field) { return field.trimmed().isEmpty() || length(field).has_value(); }

QString badLengthText(const QString &field) {
    return QStringLiteral("位置或大小不是有效的数值：") + field.trimmed();
}

} // namespace layoutrow
