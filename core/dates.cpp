#include "core/dates.h"

#include "core/sqltext.h"

#include <QRegularExpression>

namespace core::dates {

namespace {

std::function<QDateTime()> g_clock;

} // namespace

std::optional<QDate> read(const QString &text) {
    // One separator throughout: 2024-3-5 and 2024/3/5, not 2024-3/5. Blanks
    // around are trimmed; anything else (a tab, a line break) must not be
    // there, so the whole rest has to match ("$" alone would pass a final
    // line break).
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})")));
    const QRegularExpressionMatch m = form.match(MainModule::trimBlanks(text));
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString iso(const QString &text) {
    const std::optional<QDate> d = read(text);
    return d ? iso(*d) : QString();
}

QString iso(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString isoTime(const QDateTime &time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

QDate today() { return now().date(); }

FixedClock::FixedClock(const QDateTime &at) : m_previous(g_clock), m_at(std::make_shared<QDateTime>(at)) {
    g_clock = [held = m_at] { return *held; };
}

void FixedClock::advance(qint64 ms) { *m_at = m_at->addMSecs(ms); }

FixedClock::~FixedClock() { g_clock = m_previous; }

} // namespace core::dates
