/*
 * Pulls a recipient's name and landline numbers out of free address text, strips that text of
 * labels, commas and blanks, and completes a province name. The functions share no changing state;
 * each returns a new string for the next step. The order of steps matters: QuanJiao_to_BanJiao
 * belongs before get_ZuoJi, whose patterns accept only the ASCII "-", and del_BiaoQian takes out
 * the name labels that get_XingMing looks for. get_XingMing itself ranks the results of the
 * narrower name searches.
 */
#include "core/addresstext.h"

#include "core/mregexp.h"
#include "core/sqltext.h"

#include <QStringList>

namespace my_mod {

namespace {

using mRegExp::RegExp_Get;

QString trimmed(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

QString found(const char16_t *pattern, const QString &text) { return RegExp_Get(QString::fromUtf16(pattern), text); }

QString foundTrimmed(const char16_t *pattern, const QString &text) { return trimmed(found(pattern, text)); }

// Replacing an empty text changes nothing (QString would insert everywhere).
void replaceAll(QString &text, const QString &what, const QString &by) {
    if (!what.isEmpty())
        text.replace(what, by);
}

QString removeAll(QString text, std::initializer_list<const char16_t *> words) {
    // Each word is taken out of what the previous one left, so the order of the list decides the
    // result.
    for (const char16_t *w : words)
        text.remove(QString::fromUtf16(w));
    return text;
}

// Every search runs (each beeps); the first that found something wins.
QString firstFound(std::initializer_list<const char16_t *> patterns, const QString &text) {
    QString first;
    // Results are tested after trimming, so a match of blanks alone counts as nothing and a later
    // pattern can still win.
    for (const char16_t *p : patterns) {
        const QString v = foundTrimmed(p, text);
        if (first.isEmpty())
            first = v;
    }
    return first;
}

} // namespace

QString get_XingMing(const QString &textIn) {
    // The blank serves the last resort as the separator before a word at the start.
    const QString text = QLatin1Char(' ') + textIn;
    // The array order is the ranking, and the first four searches run whatever the others find.
    // "张三丰收,杭州市" has no label, so the third entry wins with 张三丰.
    QString candidates[5] = {
        foundTrimmed(u"姓名[：:]|收货人[：:]|收件人[：:](.*?)[,|\\s|$]", text),
        get_XingMing_BQ(text),
        foundTrimmed(u"([^\\d\\s省市县区,]{2,3})收", text),
        get_XingMing_CH(text),
    };
    if (candidates[0].isEmpty() && candidates[1].isEmpty() && candidates[2].isEmpty() && candidates[3].isEmpty()) {
        if (text.contains(QLatin1Char(',')))
            candidates[4] = get_XingMing_DH(text);
        // Loosest rule, hence last: "李四 13800138000" gives 李四, framed by the added blank and the
        // one after it.
        if (candidates[4].isEmpty())
            candidates[4] = foundTrimmed(u"[,\\s]([^\\d\\s省市县区]{2,3})([,]|([\\s]|$|收))", text);
    }
    // The comma and last-resort patterns do not exclude commas from the name, so any caught inside
    // it are removed here.
    for (QString &c : candidates)
        if (!c.isEmpty())
            return c.remove(QLatin1Char(','));
    return QString();
}

QString get_XingMing_BQ(const QString &text) {
    // These labels need no colon, so they still match after del_BiaoQian2 has removed the colons.
    return firstFound({u"收件人\\s*(.*?)[,|\\s|$]", u"收货人\\s*(.*?)[,|\\s|$]", u"姓名\\s*(.*?)[,|\\s|$]"}, text);
}

QString get_XingMing_CH(const QString &text) {
    return firstFound({u"([^\\d\\s省市县区,]{1,3}先生)", u"([^\\d\\s省市县区,]{1,3}女士)",
                       u"([^\\d\\s省市县区,]{1,3}小姐)"},
                      text);
}

QString get_XingMing_DH(const QString &text) {
    // Tries a short word before the first comma, then one at the end, then one between commas:
    // "文三路1号,王五,138" gives 王五 by the third pattern.
    return firstFound({u"\\s([^\\d\\s省市县区]{1,3})收?\\s*?,", u",\\s*?([^\\d\\s省市县区]{1,3})收?\\s*?$",
                       u",\\s*?([^\\d\\s省市县区]{1,3})收?\\s*?,"},
                      text);
}

QString get_ZuoJi(const QString &text) {
    // The closing ([^0-9]|$) keeps a pattern from cutting a number out of a longer run of digits.
    QString result = found(u"(0([0-9]{2,3}|[0-9]{2,3}\\s*)-(\\s*\\d{7,8}|\\d{7,8}))([^0-9]|$)", text);
    for (const QString &more : {found(u"(0([0-9]{2,3}|[0-9]{2,3}\\s*)(\\s*\\d{7,8}|\\d{7,8}))([^0-9]|$)", text),
                                found(u"(\\(0([0-9]{2,3}|[0-9]{2,3}\\)\\s*)(\\s*\\d{7,8}|\\d{7,8}))([^0-9]|$)", text)}) {
        if (more.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QLatin1Char(',');
        result += more;
    }
    return result;
}

QString QuanJiao_to_BanJiao(const QString &textIn) {
    QString text = textIn;
    text.replace(QChar(u'－'), QLatin1Char('-'));
    // The ten full-width digits are consecutive code points, so one offset serves both ranges: d =
    // 5 turns "５" into "5".
    for (char16_t d = 0; d < 10; ++d)
        text.replace(QChar(char16_t(u'０' + d)), QChar(char16_t(u'0' + d)));
    return text;
}

QString del_DouHao(const QString &textIn) {
    QString text = textIn;
    // One final comma stays: removing "," would take every comma out.
    const QString trailing = found(u"(,+$)", text);
    if (trailing != QLatin1String(","))
        replaceAll(text, trailing, QString());
    // Runs after the trailing commas are gone: "a,,b,,," first becomes "a,,b", then "a,b".
    replaceAll(text, found(u"(,+[\\s$,])", text), QStringLiteral(","));
    return text;
}

QString DouHao_to_KongGe(const QString &text) {
    // The second trim drops the blanks that outer commas turned into: ",a,b," becomes " a b ",
    // then "a b".
    return trimmed(trimmed(text).replace(QLatin1Char(','), QLatin1Char(' ')));
}

QString del_MoDouHao(const QString &textIn) {
    QString text = trimmed(textIn);
    // Trimming first lets a comma followed by blanks count as final. Only one goes: "a,," keeps a
    // comma.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

// Longer labels before the shorter ones they contain.
QString del_BiaoQian(const QString &text) {
    // With 手机 ahead of 手机号, a stray 号 would stay in the text.
    return removeAll(text, {u"手机号", u"手机", u"座机", u"固话", u"联系电话", u"电话", u"邮政编码", u"邮编", u"姓名",
                            u"收货人", u"收件人", u"联系地址", u"联系地点", u"地址是", u"地点是", u"地址", u"：", u":",
                            u"；", u";"});
}

// The name labels stay for the name search that follows.
QString del_BiaoQian2(const QString &text) {
    QString out = removeAll(text, {u"手机号", u"手机", u"座机", u"固话", u"联系电话", u"电话", u"邮政编码", u"邮编",
                                   u"联系地址", u"地址", u"：", u":"});
    out.replace(QChar(u'。'), QLatin1Char(','));
    return removeAll(out, {u"；", u";"});
}

QString del_KongBai(const QString &text) { return removeAll(text, {u" ", u"\r\n", u"\t"}); }

QString del_CiZu(const QString &textIn, const QString &words, const QString &replacement) {
    QString text = textIn;
    // In list form replacement is ignored, and empty pieces, as in "a,,b", are skipped by
    // replaceAll.
    if (words.contains(QLatin1Char(','))) {
        for (const QString &w : words.split(QLatin1Char(',')))
            replaceAll(text, w, QString());
    } else {
        replaceAll(text, words, replacement);
    }
    return text;
}

} // namespace my_mod

namespace MainModule {

QString get_ShengFen(const QString &token) {
    static const QStringList names =
        QStringLiteral("河北省,山西省,内蒙古自治区,辽宁省,吉林省,黑龙江省,北京市,上海市,江苏省,浙江省,安徽省,福建省,"
                       "江西省,山东省,河南省,湖北省,湖南省,广东省,广西壮族自治区,海南省,重庆市,四川省,贵州省,云南省,"
                       "西藏自治区,陕西省,甘肃省,青海省,宁夏回族自治区,新疆维吾尔自治区,香港特别行政区,澳门特别行政区,"
                       "台湾省")
            .split(QLatin1Char(','));
    // List order settles ambiguous tokens: "海" gives 上海市, not 海南省. A token longer than the name,
    // such as "浙江省杭州", finds nothing.
    for (const QString &name : names)
        if (name.contains(token))
            return name;
    return QString();
}

} // namespace MainModule
