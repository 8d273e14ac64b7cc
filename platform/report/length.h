#pragma once
// A length on paper. Layouts and printer settings speak centimetres, screen
// layouts twips (15 twips = 1 pixel), fonts points: every conversion is here.
#include <QString>
#include <compare>

namespace platform::report {

class Length {
public:
    static constexpr double kCmPerInch = 2.54;
    static constexpr double kTwipsPerInch = 1440.0;
    static constexpr double kPixelsPerInch = 96.0; // 15 twips per pixel
    static constexpr double kPointsPerInch = 72.0;

    constexpr Length() = default;
    static constexpr Length cm(double v) { return Length(v); }
    static constexpr Length mm(double v) { return Length(v / 10.0); }
    static constexpr Length inches(double v) { return Length(v * kCmPerInch); }
    static constexpr Length twips(double v) { return Length(v / kTwipsPerInch * kCmPerInch); }
    static constexpr Length pixels(double v) { return Length(v / kPixelsPerInch * kCmPerInch); }
    static constexpr Length points(double v) { return Length(v / kPointsPerInch * kCmPerInch); }

    constexpr double toCm() const { return m_cm; }
    constexpr double toMm() const { return m_cm * 10.0; }
    constexpr double toInches() const { return m_cm / kCmPerInch; }
    constexpr double toTwips() const { return m_cm / kCmPerInch * kTwipsPerInch; }
    constexpr double toPixels() const { return m_cm / kCmPerInch * kPixelsPerInch; }
    constexpr double toPoints() const { return m_cm / kCmPerInch * kPointsPerInch; }
    // Device units of a paint device with the given resolution.
    constexpr double toDots(double dpi) const { return m_cm / kCmPerInch * dpi; }

    // "2.5", "2.5cm", "25mm", "1440tw", "96px", "72pt", "1in"; a bare number
    // is centimetres. Returns false (and leaves *out alone) for anything else.
    static bool parse(const QString &text, Length *out);

    constexpr Length operator+(Length o) const { return Length(m_cm + o.m_cm); }
    constexpr Length operator-(Length o) const { return Length(m_cm - o.m_cm); }
    constexpr Length operator*(double f) const { return Length(m_cm * f); }
    constexpr Length operator/(double f) const { return Length(m_cm / f); }
    constexpr Length &operator+=(Length o) { m_cm += o.m_cm; return *this; }
    constexpr Length &operator-=(Length o) { m_cm -= o.m_cm; return *this; }
    constexpr Length operator-() const { return Length(-m_cm); }
    constexpr auto operator<=>(const Length &) const = default;

private:
    constexpr explicit Length(double cm) : m_cm(cm) {}
    double m_cm = 0.0;
};

} // namespace platform::report
