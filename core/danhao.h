#pragma once
// The delivery-note number rule: a rule text whose tokens [CN], [YYYY], [YY],
// [MM], [DD], [LINK], [PRE], [POST] and [NUM] are replaced in that order (a
// value holding a later token is replaced again by the later step), and the
// running number that stands where "[NUM]" stands.
#include <QDate>
#include <QString>
#include <QStringList>

namespace core::danhao {

// 组合规则, 连接符, 前缀, 后缀 and 起始编号 as stored; a missing row is "".
struct Parts {
    QString rule, link, prefix, suffix, start;
};
// One read of DT_单据参数; of several rows of one name the last counts. A
// part that cannot be read stays "".
Parts readParts();

struct Composed {
    QString text;       // the number with the start number as its running number
    QString head, tail; // the text around the running number
    bool running = false; // false: the rule gives no running number (no "[NUM]" or no start number)
};
// The first "[NUM]" is the running number; a further one keeps the start
// number's text. customerCode goes in as given (cleaned by the caller).
Composed compose(const Parts &parts, const QDate &date, const QString &customerCode);

// The proposal for a new note: the start number, or one more than the
// largest running number of the series among the stored numbers added,
// whichever is larger, written with at least as many digits as the start
// number has characters. A stored number belongs to the series when it
// begins with the head and ends with the tail; its running number is the text
// between, of the start number's width (its leading digits count), or longer
// when all digits without a leading zero (999 → 1000 goes on counting; 0010
// does not count).
class Series {
public:
    Series(const Parts &parts, const Composed &composed);
    void add(const QString &stored);
    QString proposal() const;

private:
    const Parts &m_parts;
    const Composed &m_composed;
    qint64 m_next = 0;
};

// The proposal from the stored rule, the given date and customer code, and
// the numbers of T_开单_主信息 that can belong to the series (read through
// the number index). Reports nothing: an unreadable table counts as empty.
QString proposal(const QString &customerCode, const QDate &date);

} // namespace core::danhao
