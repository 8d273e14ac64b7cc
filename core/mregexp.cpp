#include "core/mregexp.h"

#include "platform/seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace mRegExp {

namespace {

const QString kSpaces = QStringLiteral(" \\t\\n\\x{0B}\\f\\r");

bool isHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// p[i] begins a class escape (\d, \s, \w or one of their negations): a set
// of characters, which cannot end a range.
bool isClassEscape(const QString &p, qsizetype i) {
    return i + 1 < p.size() && p[i] == QLatin1Char('\\') && QStringLiteral("dDsSwW").contains(p[i + 1]);
}

// Length of a counted repetition "{n}", "{n,}" or "{n,m}" at p[i]; 0 when
// the "{" starts none and is a plain character.
qsizetype countLength(const QString &p, qsizetype i) {
    qsizetype j = i + 1;
    const auto digits = [&] {
        const qsizetype from = j;
        while (j < p.size() && p[j].isDigit() && p[j].unicode() < 128)
            ++j;
        return j > from;
    };
    if (!digits())
        return 0;
    if (j < p.size() && p[j] == QLatin1Char(',')) {
        ++j;
        digits();
    }
    return j < p.size() && p[j] == QLatin1Char('}') ? j + 1 - i : 0;
}

// The pattern in QRegularExpression's syntax, or nothing when the dialect
// rejects it. Only what differs is rewritten; everything else is the same in
// both.
std::optional<QString> translate(const QString &p, bool multiLine) {
    QString out;
    out.reserve(p.size() * 2);
    // What stands before a repetition: it repeats an atom only. A second
    // repetition ("a*+", "a{1}+") would be possessive in the engine and is
    // an error of the dialect; only one "?" may follow, making it lazy.
    enum class Before { Nothing, Atom, Anchor, Repeat, LazyRepeat } before = Before::Nothing;
    const auto repeat = [&](QChar c) {
        if (before == Before::Repeat && c == QLatin1Char('?')) {
            before = Before::LazyRepeat;
            return true;
        }
        if (before != Before::Atom)
            return false;
        before = Before::Repeat;
        return true;
    };
    bool inClass = false;
    // Inside a class: the last item was one character that may begin a
    // range, and whether a "-" has just opened one.
    bool rangeStart = false, rangeOpen = false;
    const auto classItem = [&](bool single) {
        rangeStart = single && !rangeOpen;
        rangeOpen = false;
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= p.size())
                return std::nullopt;
            const QChar e = p[++i];
            bool single = true;
            switch (e.unicode()) {
            case 'd':
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
                single = false;
                break;
            case 'D':
                out += inClass ? QStringLiteral("\\D") : QStringLiteral("[^0-9]");
                single = false;
                break;
            case 's':
                out += inClass ? kSpaces : QLatin1Char('[') + kSpaces + QLatin1Char(']');
                single = false;
                break;
            case 'S':
                out += inClass ? QStringLiteral("\\S") : QStringLiteral("[^") + kSpaces + QLatin1Char(']');
                single = false;
                break;
            case 'w':
            case 'W':
                out += QLatin1Char('\\') + e;
                single = false;
                break;
            case 'v': out += QStringLiteral("\\x{0B}"); break;
            case 'u':
            case 'x': {
                // Exactly four (two) hex digits, or the letter itself.
                const qsizetype n = e == QLatin1Char('u') ? 4 : 2;
                const QString hex = p.mid(i + 1, n);
                if (hex.size() == n && std::all_of(hex.cbegin(), hex.cend(), isHex)) {
                    out += QStringLiteral("\\x{") + hex + QLatin1Char('}');
                    i += n;
                } else {
                    out += e;
                }
                break;
            }
            case 'b':
            case 'B':
                out += QLatin1Char('\\') + e;
                if (!inClass)
                    before = Before::Anchor;
                break;
            default:
                // Letters the dialect gives no meaning stand for themselves.
                if (e.isLetter() && !QStringLiteral("tnfrc").contains(e))
                    out += e;
                else
                    out += QLatin1Char('\\') + e;
            }
            if (inClass)
                classItem(single);
            else if (e != QLatin1Char('b') && e != QLatin1Char('B'))
                before = Before::Atom;
            continue;
        }
        if (inClass) {
            switch (c.unicode()) {
            case ']':
                inClass = false;
                before = Before::Atom;
                out += c;
                break;
            case '-':
                // A range only between two single characters; beside a
                // class escape, at either end or after a range it is a "-".
                if (rangeStart && i + 1 < p.size() && p[i + 1] != QLatin1Char(']') && !isClassEscape(p, i + 1)) {
                    out += c;
                    rangeStart = false;
                    rangeOpen = true;
                } else {
                    out += QStringLiteral("\\-");
                    classItem(true);
                }
                break;
            case '[':
                // Plain here; the engine would read "[:alpha:]".
                out += QStringLiteral("\\[");
                classItem(true);
                break;
            default:
                out += c;
                classItem(true);
            }
            continue;
        }
        switch (c.unicode()) {
        case '[':
            before = Before::Atom;
            if (p.mid(i, 2) == QLatin1String("[]")) {
                out += QStringLiteral("(?!)"); // matches nothing
                ++i;
            } else if (p.mid(i, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("[\\s\\S]"); // any character
                i += 2;
            } else {
                inClass = true;
                rangeStart = rangeOpen = false;
                out += c;
                if (i + 1 < p.size() && p[i + 1] == QLatin1Char('^'))
                    out += p[++i];
            }
            break;
        case '.':
            out += QStringLiteral("[^\\r\\n]");
            before = Before::Atom;
            break;
        case '^':
            out += multiLine ? QStringLiteral("(?<![^\\r\\n])") : QStringLiteral("(?<![\\s\\S])");
            before = Before::Anchor;
            break;
        case '$':
            out += multiLine ? QStringLiteral("(?![^\\r\\n])") : QStringLiteral("(?![\\s\\S])");
            before = Before::Anchor;
            break;
        case '(':
            out += c;
            before = Before::Nothing;
            // Only (?: (?= and (?! are groups of the dialect.
            if (i + 1 < p.size() && p[i + 1] == QLatin1Char('?')) {
                if (i + 2 >= p.size() || !QStringLiteral(":=!").contains(p[i + 2]))
                    return std::nullopt;
                out += p.mid(i + 1, 2);
                i += 2;
            }
            break;
        case '|':
            out += c;
            before = Before::Nothing;
            break;
        case ')':
            out += c;
            before = Before::Atom;
            break;
        case '*':
        case '+':
        case '?':
            if (!repeat(c))
                return std::nullopt;
            out += c;
            break;
        case '{': {
            const qsizetype n = countLength(p, i);
            if (n == 0) {
                out += QStringLiteral("\\{"); // a plain "{"
                before = Before::Atom;
                break;
            }
            if (!repeat(c))
                return std::nullopt;
            out += p.mid(i, n);
            i += n - 1;
            break;
        }
        case '}':
            out += QStringLiteral("\\}");
            before = Before::Atom;
            break;
        default:
            out += c;
            before = Before::Atom;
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

// A pattern made ready for matching: its look-behind contents and the
// engine's compiled form (invalid when the dialect or the engine rejects it).
struct Compiled {
    QStringList behind;
    QRegularExpression re;
    bool valid = false;
};

Compiled compile(const QString &pattern, bool multiLine, bool ignoreCase) {
    Compiled c;
    // Look-behind groups become plain text of the working pattern; their
    // contents are cut out of each value.
    const QStringList pieces = pattern.split(QStringLiteral("(?<="));
    QString working = pieces[0];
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
        c.behind << piece.left(close);
    }
    const std::optional<QString> translated = translate(working, multiLine);
    if (!translated)
        return c;
    c.re = QRegularExpression(*translated, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                      : QRegularExpression::NoPatternOption);
    c.re.optimize();
    c.valid = c.re.isValid();
    return c;
}

// The recognition passes a few dozen fixed patterns, each many times per
// text: building and compiling one costs far more than matching it, so each
// is compiled once. Kept per thread: a compiled pattern is matched by the
// thread that holds it.
Compiled compiled(const QString &pattern, bool multiLine, bool ignoreCase) {
    thread_local QHash<QString, Compiled> cache;
    const QString key = QChar(u'0' + (multiLine ? 2 : 0) + (ignoreCase ? 1 : 0)) + pattern;
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    // Patterns come from the program, not from users; the bound only keeps
    // an unforeseen caller from growing it without end.
    if (cache.size() >= 512)
        cache.clear();
    return *cache.insert(key, compile(pattern, multiLine, ignoreCase));
}

} // namespace

std::vector<Match> RegExp_Match(const QString &pattern, QString &text, const std::optional<QString> &replacement,
                                bool multiLine, bool global, bool ignoreCase) {
    std::vector<Match> list(1);
    const Compiled c = compiled(pattern, multiLine, ignoreCase);
    if (!c.valid)
        return list;
    const QRegularExpression &re = c.re;
    const QStringList &behind = c.behind;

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

namespace {

thread_local int g_heldYields = 0;

// A search takes microseconds and a yield more than that: the window
// answers just as well when the yields come a few milliseconds apart.
bool yieldDue() {
    thread_local QElapsedTimer since;
    if (g_heldYields > 0 || (since.isValid() && since.elapsed() < 10))
        return false;
    since.start();
    return true;
}

} // namespace

HeldYields::HeldYields() { ++g_heldYields; }
HeldYields::~HeldYields() { --g_heldYields; }

QString RegExp_Get(const QString &pattern, const QString &text) {
    platform::beep();
    QString searched = text;
    const std::vector<Match> list = RegExp_Match(pattern, searched, std::nullopt, true, true, true);
    QStringList values;
    for (size_t i = 1; i < list.size(); ++i) {
        if (yieldDue())
            QCoreApplication::processEvents();
        values << list[i].value;
    }
    return values.join(QLatin1Char(','));
}

} // namespace mRegExp
