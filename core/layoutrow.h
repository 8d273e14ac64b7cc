#pragma once
// The four lengths of a layout row (宽度, 高度, 左部, 顶部) are twips stored as
// text. A file or a row from elsewhere may hold anything there; only finite
// numbers within ±1,000,000 twips (about 17 m) are positions at all.
#include <QString>

#include <optional>

namespace layoutrow {

inline constexpr double kMaxTwips = 1000000.0;

// The length a field holds, or nothing when it is not a finite number in range.
std::optional<double> length(const QString &field);

// What a layout file may store: a length, or nothing at all (an empty field).
bool storable(const QString &field);

// The text a refused field is reported with.
QString badLengthText(const QString &field);

} // namespace layoutrow
