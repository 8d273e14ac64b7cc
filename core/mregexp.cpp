#include "core/mregexp.h"

#include "platform/seams.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace mRegExp {

namespace {

const QString kSpaces = QStringLiteral(" \\t\\n\\x{0B}\\f\\r");

// The pattern in QRegularExpression's syntax, or nothing when the dialect
// rejects it. Only what differs is rewritten; everything else is the same in
// both.
std::optional<QString> translate(const QString &p, bool multiLine) {
    QString out;
    out.reserve(p.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= p.size())
                return std::nullopt;
            const QChar e = p[++i];
            switch (e.unicode()) {
            case 'd': out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]"); break;
            case 'D': out += inClass ? QStringLiteral("\\D") : QStringLiteral("[^0-9]"); break;
            case 's': out += inClass ? kSpaces : QLatin1Char('[') + kSpaces + QLatin1Char(']'); break;
            case 'S': out += inClass ? QStringLiteral("\\S") : QStringLiteral("[^") + kSpaces + QLatin1Char(']'); break;
            case 'v': out += QStringLiteral("\\x{0B}"); break;
            case 'u': {
                const QString hex = p.mid(i + 1, 4);
                bool ok = false;
                if (hex.size() == 4) {
                    hex.toUInt(&ok, 16);
                }
                if (ok) {
                    out += QStringLiteral("\\x{") + hex + QLatin1Char('}');
                    i += 4;
                } else {
                    out += QLatin1Char('u');
                }
                break;
            }
            default:
                // Letters the dialect gives no meaning stand for themselves.
                if (e.isLetter() && !QStringLiteral("wWbBtnfrxc").contains(e))
                    out += e;
                else
                    out += QLatin1Char('\\') + e;
            }
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            // "[" inside a class is plain; here it could open "[:alpha:]".
            out += c == QLatin1Char('[') ? QStringLiteral("\\[") : QString(c);
            continue;
        }
        switch (c.unicode()) {
        case '[':
            if (p.mid(i, 2) == QLatin1String("[]")) {
                out += QStringLiteral("(?!)"); // matches nothing
                ++i;
            } else if (p.mid(i, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("[\\s\\S]"); // any character
                i += 2;
            } else {
                inClass = true;
                out += c;
                if (i + 1 < p.size() && p[i + 1] == QLatin1Char('^'))
                    out += p[++i];
            }
            break;
        case '.': out += QStringLiteral("[^\\r\\n]"); break;
        case '^': out += multiLine ? QStringLiteral("(?<![^\\r\\n])") : QStringLiteral("(?<![\\s\\S])"); break;
        case '$': out += multiLine ? QStringLiteral("(?![^\\r\\n])") : QStringLiteral("(?![\\s\\S])"); break;
        case '(':
            // Only (?: (?= and (?! are groups of the dialect.
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char('?')
                && (i + 2 >= p.size() || !QStringLiteral(":=!").contains(p[i + 2])))
                return std::nullopt;
            out += c;
            break;
        default: out += c;
        }
    }
    if (inClass)
        return std::nullopt;
    return out;
}

// "$1" of a replacement: the first group, empty when it took no part; a
// pattern without groups leaves "$1" as it stands.
QString replaceByFirstGroup(const QRegularExpression &re, const QString &value, bool global) {
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(value).mid(last, m.capturedStart() - last);
        out += re.captureCount() >= 1 ? m.captured(1) : QStringLiteral("$1");
        last = m.capturedEnd();
        if (!global)
            break;
    }
    out += QStringView(value).mid(last);
    return out;
}

} // namespace

std::vector<Match> RegExp_Match(const QString &pattern, QString &text, const std::optional<QString> &replacement,
                                bool multiLine, bool global, bool ignoreCase) {
    std::vector<Match> list(1);

    // Look-behind groups become plain text of the working pattern; their
    // contents are cut out of each value below.
    const QStringList pieces = pattern.split(QStringLiteral("(?<="));
    QString working = pieces[0];
    QStringList behind;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        if (pieces[i - 1].endsWith(QLatin1Char('\\'))) {
            working += QStringLiteral("(?<=") + piece; // an escaped "(" : plain text
            continue;
        }
        const qsizetype close = piece.indexOf(QLatin1Char(')'));
        if (close < 0)
            continue;
        if (close == 0) {
            // An empty group: its ")" stays alone and the pattern is rejected.
            working += piece;
            continue;
        }
        working += piece.left(close) + piece.mid(close + 1);
        behind << piece.left(close);
    }

    const std::optional<QString> translated = translate(working, multiLine);
    if (!translated)
        return list;
    const QRegularExpression re(*translated, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                        : QRegularExpression::NoPatternOption);
    if (!re.isValid())
        return list;

    const QString original = text;
    qint32 offset = 0;
    auto it = re.globalMatch(original);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        list.push_back({});
        Match &rec = list.back();
        rec.value = m.captured(0);
        for (const QString &x : behind)
            RegExp_Match(x, rec.value, QString(), true, true, true);
        rec.position = qint32(m.capturedStart() + m.capturedLength() - rec.value.size());
        rec.length = qint32(rec.value.size());
        if (replacement) {
            const qint32 left = rec.position - offset;
            const qint32 right = qint32(text.size()) - left - rec.length;
            if (left < 0 || right < 0)
                return list;
            text = text.left(left) + *replacement + text.right(right);
            offset += rec.length - qint32(replacement->size());
        }
        rec.value = replaceByFirstGroup(re, rec.value, global);
        if (!global)
            break;
    }
    return list;
}

QString RegExp_Get(const QString &pattern, const QString &text) {
    platform::beep();
    QString searched = text;
    const std::vector<Match> list = RegExp_Match(pattern, searched, std::nullopt, true, true, true);
    QStringList values;
    for (size_t i = 1; i < list.size(); ++i) {
        QCoreApplication::processEvents();
        values << list[i].value;
    }
    return values.join(QLatin1Char(','));
}

} // namespace mRegExp
