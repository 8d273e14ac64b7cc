#pragma once
// Dates as the delivery-note windows take and store them, and the clock that
// every "today" and "now" of those windows reads, so tests can fix it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace core::dates {

// A real calendar date typed as "yyyy-mm-dd", "yyyy-m-d" or "yyyy/m/d"
// (four-digit year, blanks around allowed); nothing for any other text or for
// a day that does not exist (2024-13-01, 2023-02-29).
std::optional<QDate> read(const QString &text);
// The date of read() written "yyyy-mm-dd"; "" when the text is no real date.
QString iso(const QString &text);
QString iso(const QDate &date);
// "yyyy-mm-dd hh:mm:ss", the form of creation and status-change times.
QString isoTime(const QDateTime &time);

// The local date and time, from the system clock unless a test fixed it.
QDateTime now();
QDate today();

// Fixes the clock while it lives (tests); advance() moves it on.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &at);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
    void advance(qint64 ms);

private:
    std::function<QDateTime()> m_previous;
    std::shared_ptr<QDateTime> m_at;
};

} // namespace core::dates
