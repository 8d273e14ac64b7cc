#pragma once
// The pattern matcher of the address recognition. Patterns are written in the
// scripting dialect the recognition rules were made for: \d is [0-9], \s is
// [ \t\n\v\f\r], "." is any character but CR and LF, and with multi-line "^"
// and "$" also match after and before a bare CR or LF. A look-behind group
// "(?<=X)" is taken as the plain text X, consumed by the match and cut out of
// its value afterwards.
#include <QString>

#include <optional>
#include <vector>

namespace mRegExp {

struct Match {
    qint32 position = 0; // offset of the value in the searched text
    qint32 length = 0;   // length of the value before it is reduced to its first group
    QString value;
};

// Element 0 is always an empty record; the matches follow in text order, so a
// list of one element means nothing matched. With a replacement, every
// match's value region in text is replaced by it. Stops silently at the first
// failure (an invalid pattern, among others) with what it has gathered.
std::vector<Match> RegExp_Match(const QString &pattern, QString &text, const std::optional<QString> &replacement,
                                bool multiLine, bool global, bool ignoreCase);

// The first capture group of every match, joined by ","; "" when nothing
// matches or the pattern is invalid. Beeps once per call and yields to the
// message loop after a match, at most every 10 ms and not while yields are
// held.
QString RegExp_Get(const QString &pattern, const QString &text);

// While one lives, RegExp_Get does not yield (it still beeps): for a caller
// that keeps a transaction open across searches and yields between them
// itself, so that no event handled meanwhile writes into that transaction.
class HeldYields {
public:
    HeldYields();
    ~HeldYields();
    HeldYields(const HeldYields &) = delete;
    HeldYields &operator=(const HeldYields &) = delete;
};

} // namespace mRegExp
